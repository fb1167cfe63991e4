# Run by cpack on the staging tree before it makes the package (after the
# install and its strip): removes what dh_strip removes from every ELF file
# as well, the compiler's .comment and the .note section, whatever directory
# the file is installed in.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(SORT files)
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_FIRE_OBJCOPY}" --remove-section=.comment --remove-section=.note "${file}"
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "objcopy could not tidy ${file}")
    endif()
  endif()
endforeach()
