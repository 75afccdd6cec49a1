# Run by cpack on the staged package trees before it packs them: strips
# every ELF file as Debian's packaging does (debug symbols out, and the
# .comment and .note sections the toolchain leaves), shared libraries down
# to their exported symbols.
find_program(VURNA_STRIP NAMES strip REQUIRED)
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  message(FATAL_ERROR "cpack gave no staging folder to strip (CPACK_TEMPORARY_INSTALL_DIRECTORY: '${CPACK_TEMPORARY_INSTALL_DIRECTORY}')")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(how "")
  if(file MATCHES "\\.so(\\.[0-9]+)*$")
    set(how --strip-unneeded)
  endif()
  execute_process(COMMAND "${VURNA_STRIP}" --remove-section=.comment --remove-section=.note
                          ${how} "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${file}")
  endif()
endforeach()
