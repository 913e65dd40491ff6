# Debian's usual build flags, from dpkg-buildflags with all of its hardening: fortified C library
# calls, the strong stack protector, and (for the program, in ui/) relocations read-only before
# it starts. They come before the build type's own flags, so that Release keeps its -O3 over
# Debian's -O2; the bits of the numbers do not depend on either, since nothing may contract or
# reorder floating-point operations (-ffp-contract=off, never -ffast-math).
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT DIFFRACTION_SANITIZE AND NOT EMSCRIPTEN)
  set(debian_flags_default ON)
else()
  # The sanitizers replace the C library's checked calls with their own, and WebAssembly is no
  # Debian binary.
  set(debian_flags_default OFF)
endif()
option(DIFFRACTION_DEBIAN_FLAGS "Build with Debian's flags from dpkg-buildflags"
       ${debian_flags_default})

set(DIFFRACTION_DEBIAN_LINK_OPTIONS "")
if(DIFFRACTION_DEBIAN_FLAGS)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "DIFFRACTION_DEBIAN_FLAGS: нет программы dpkg-buildflags (пакет dpkg-dev)")
  endif()
  set(debian_env DEB_BUILD_MAINT_OPTIONS=hardening=+all)
  if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    list(APPEND debian_env DEB_HOST_ARCH=arm64)
  endif()
  foreach(flags CPPFLAGS CXXFLAGS LDFLAGS)
    # From the source folder, whose path -ffile-prefix-map then turns into ".".
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${debian_env} ${DPKG_BUILDFLAGS} --get ${flags}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE debian_${flags}
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(PREPEND CMAKE_CXX_FLAGS "${debian_CPPFLAGS} ${debian_CXXFLAGS} ")
  separate_arguments(DIFFRACTION_DEBIAN_LINK_OPTIONS UNIX_COMMAND "${debian_LDFLAGS}")
endif()
