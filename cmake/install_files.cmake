# Every file that `make install` puts under the prefix is declared through
# these functions, which also note its path under the prefix. `make
# uninstall` removes exactly the noted paths, so it does not depend on what
# was installed or packaged last from this build tree.

function(zendula_install_program target destination)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZENDULA_INSTALLED "${destination}/${name}")
endfunction()

# zendula_install_file(<source> <destination> [RENAME <name>])
function(zendula_install_file source destination)
  cmake_parse_arguments(arg "" "RENAME" "" ${ARGN})
  if(arg_RENAME)
    set(name ${arg_RENAME})
  else()
    cmake_path(GET source FILENAME name)
  endif()
  install(FILES ${source} DESTINATION ${destination} RENAME ${name})
  set_property(GLOBAL APPEND PROPERTY ZENDULA_INSTALLED "${destination}/${name}")
endfunction()

# Writes <build>/uninstall.cmake with the noted paths; call it once, after
# every install rule has been declared.
function(zendula_write_uninstall_script)
  get_property(installed GLOBAL PROPERTY ZENDULA_INSTALLED)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/uninstall.cmake.in
                 ${CMAKE_BINARY_DIR}/uninstall.cmake @ONLY)
endfunction()
