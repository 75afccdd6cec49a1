# Configures one file with the prefix that `cmake --install` installs to
# (which --prefix may change after the build was configured) and installs
# it like install(FILES), DESTDIR and the install manifest included.
# Call from install(CODE): set VURNA_IN, VURNA_DESTINATION (absolute, or
# relative to the install prefix), VURNA_NAME, and the @-variables the
# template uses relative to the prefix; VURNA_PREFIX is set here.
set(VURNA_PREFIX "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${VURNA_DESTINATION}")
  set(VURNA_DESTINATION "${CMAKE_INSTALL_PREFIX}/${VURNA_DESTINATION}")
endif()
set(vurna_configured "${VURNA_WORK_DIR}/install-time/${VURNA_NAME}")
configure_file("${VURNA_IN}" "${vurna_configured}" @ONLY)
file(INSTALL DESTINATION "${VURNA_DESTINATION}" TYPE FILE FILES "${vurna_configured}")
