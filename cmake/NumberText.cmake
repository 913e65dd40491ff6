# diffraction_number_text: fmt writes numbers as text, fast_float reads them back, the same on
# every target (the C++ library of Emscripten has no floating-point std::to_chars/from_chars).
# Both are used header-only, so the program needs no library of theirs at run time.
add_library(diffraction_number_text INTERFACE)
if(EMSCRIPTEN)
  # Emscripten finds packages only in its own system root, and /usr/include as a whole would put
  # the system's C headers before its own; a folder that links to the two libraries alone serves.
  set(headers ${CMAKE_BINARY_DIR}/header-only)
  file(MAKE_DIRECTORY ${headers})
  foreach(library fmt fast_float)
    if(NOT EXISTS /usr/include/${library})
      message(FATAL_ERROR "/usr/include/${library} is missing: tools/install-deps installs "
                          "libfmt-dev and libfast-float-dev")
    endif()
    file(CREATE_LINK /usr/include/${library} ${headers}/${library} SYMBOLIC)
  endforeach()
  target_include_directories(diffraction_number_text SYSTEM INTERFACE ${headers})
  target_compile_definitions(diffraction_number_text INTERFACE FMT_HEADER_ONLY)
else()
  find_package(fmt REQUIRED)
  find_package(FastFloat REQUIRED)
  target_link_libraries(diffraction_number_text INTERFACE fmt::fmt-header-only
                                                          FastFloat::fast_float)
endif()
