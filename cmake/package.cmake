# `make package`: a Debian package made by CPack from the same install rules
# as `make install`, with every file under /usr. Its Depends are what
# dpkg-shlibdeps finds for the executable's libraries (libsndfile1 among them), plus the GStreamer
# plugins through which the web view's Web Audio plays.

set(ZENDULA_MAINTAINER "Quillbrook <zendula@quillbrook.com>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zendula)
set(CPACK_PACKAGE_VENDOR Quillbrook)
set(CPACK_PACKAGE_CONTACT "${ZENDULA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "metronome of swinging pendulums")
set(CPACK_PACKAGE_DESCRIPTION "\
Zendula is a desktop metronome in which every metronome is a pendulum.
Pull a ball on its thread: the length of the thread chooses its tone, the
angle of the pull its tempo. Let go and it swings, and every end of its
swing is a beat struck on its instrument.
.
Up to twelve pendulums play polyrhythms and chords together, on twelve
instruments, with built-in sets, saved scenes, tap tempo and a classic
musical metronome mode, in English and Spanish.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")

# Debian asks every package for a copyright file and a changelog; they go
# into the package only, through a script CPack runs while it stages.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${ZENDULA_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE ZENDULA_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
               ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/package-docs.cmake.in
               ${CMAKE_BINARY_DIR}/debian/package-docs.cmake @ONLY)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_BINARY_DIR}/debian/package-docs.cmake)

include(CPack)
