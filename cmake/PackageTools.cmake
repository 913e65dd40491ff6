# Read by cpack before it makes a package: the Debian package needs the tools that find the
# libraries the program links.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(FILE_UTILITY file)
  if(NOT DPKG_SHLIBDEPS OR NOT FILE_UTILITY)
    message(FATAL_ERROR
      "пакет не собран: нет программ dpkg-shlibdeps (пакет dpkg-dev) или file (пакет file), "
      "а без них в зависимостях пакета не будет библиотек, с которыми программа собрана, и на "
      "другой машине она не запустится. Установите их: sudo apt-get install dpkg-dev file "
      "(или bash tools/install-deps run)")
  endif()
endif()
