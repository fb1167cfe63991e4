# Manual pages, installed compressed as Debian wants them: gzip -9n, so the
# file holds neither a name nor a time stamp and every build gives the same
# bytes.
#   fire_install_manual(TARGET PAGE SECTION)
# PAGE (a roff source beside the calling CMakeLists.txt) is compressed when
# TARGET is built and installed into man/manSECTION.
find_program(FIRE_GZIP gzip REQUIRED)

function(fire_compress_file source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${FIRE_GZIP} -9n --stdout ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

function(fire_install_manual target page section)
  get_filename_component(name ${page} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  fire_compress_file(${CMAKE_CURRENT_SOURCE_DIR}/${page} ${compressed})
  add_custom_target(${target}_manual ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
