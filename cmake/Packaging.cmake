# `cpack -G DEB` in the build folder: diffraction_<version>_<arch>.deb, installing under /usr.
set(CPACK_PACKAGE_NAME diffraction)
set(CPACK_PACKAGE_CONTACT "Seed 4f4a77f7 maintainers <maintainers@users.noreply.c-seed-4f4a77f7.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interference of coherent point sources, for optics lessons")
set(CPACK_PACKAGE_DESCRIPTION "\
Up to 30 coherent point sources lie at random on a source plane; a screen lies
parallel to it at an adjustable height. The program paints the intensity of
their summed waves on the screen for one frequency, or adds the patterns of 59
frequencies with the weights of the eye's colour matching functions to show the
coloured pattern of white light. Its window speaks Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links are found by dpkg-shlibdeps; what Qt loads at run time is not:
# the X11 platform plugin, the SVG icon reader and Qt's own Russian texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n")
# Without dpkg-shlibdeps CPack quietly leaves the linked libraries out of Depends: a package that
# installs elsewhere and does not start. The check stops `cpack -G DEB` first.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageTools.cmake)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()

include(CPack)
