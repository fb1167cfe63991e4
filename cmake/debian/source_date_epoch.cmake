# SOURCE_DATE_EPOCH, the time every file of the package carries: the value
# from the environment when it is set, otherwise the time of the source
# tree's commit (git), otherwise none (then CPack uses the current time).
#   fire_source_date_epoch(RESULT)
function(fire_source_date_epoch result)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${result} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  find_package(Git QUIET)
  set(epoch "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed OR NOT epoch MATCHES "^[0-9]+$")
      set(epoch "")
    endif()
  endif()
  set(${result} "${epoch}" PARENT_SCOPE)
endfunction()
