# diffraction_window_layout(TABLE HEADER SCRIPT): turns the window's layout table (its format
# stands in its first lines, core/window_layout.txt) into a C++ header for the window and a
# script for the page and its tests, at configure time; a change of the table configures again.
function(diffraction_window_layout table header script)
  file(STRINGS ${table} lines ENCODING UTF-8)
  set(names "")
  set(cxx "")
  set(js "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 7)
      message(FATAL_ERROR "${table}:${number}: 7 fields expected, ${count} found")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 parent)
    list(SUBLIST fields 2 4 box)
    list(GET fields 6 where)
    if(NOT name MATCHES "^[A-Za-z][A-Za-z0-9]*$" OR name IN_LIST names)
      message(FATAL_ERROR "${table}:${number}: the name «${name}» is not a new identifier")
    endif()
    if(parent STREQUAL "-")
      set(parent "")
    elseif(NOT parent IN_LIST names)
      message(FATAL_ERROR "${table}:${number}: the parent «${parent}» stands on no line above")
    endif()
    foreach(twips IN LISTS box)
      if(NOT twips MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${table}:${number}: «${twips}» is not a number of twips")
      endif()
      math(EXPR rest "${twips} % 15")
      if(NOT rest EQUAL 0)
        message(FATAL_ERROR "${table}:${number}: ${twips} twips are no whole number of pixels")
      endif()
    endforeach()
    if(NOT where MATCHES "^(both|window)$")
      message(FATAL_ERROR "${table}:${number}: «${where}» is neither «both» nor «window»")
    endif()
    list(JOIN box ", " numbers)
    if(name STREQUAL "window")
      if(names OR NOT parent STREQUAL "" OR NOT where STREQUAL "both")
        message(FATAL_ERROR "${table}:${number}: the client area comes first, in both front ends")
      endif()
      list(GET box 2 width)
      list(GET box 3 height)
    else()
      if(where STREQUAL "both")
        set(page true)
      else()
        set(page false)
      endif()
      string(APPEND cxx "    {\"${name}\", \"${parent}\", ${numbers}, ${page}},\n")
      string(APPEND js "    {name: '${name}', parent: '${parent}', twips: [${numbers}], page: ${page}},\n")
    endif()
    list(APPEND names ${name})
  endforeach()
  if(NOT DEFINED width)
    message(FATAL_ERROR "${table}: no line for the client area, «window»")
  endif()
  set(source "core/window_layout.txt by cmake/WindowLayout.cmake: edit the table")
  file(CONFIGURE OUTPUT ${header} @ONLY CONTENT "\
// The window's layout, made from ${source}.
#pragma once

namespace diffraction::window_layout {

// A control's place in twips (15 make one pixel at factor 1), relative to the client area or,
// when parent names a control, to that control; and whether the page has it too.
struct Place {
    const char* name;
    const char* parent;
    int left, top, width, height;
    bool inPage;
};

inline constexpr int kWidth = ${width}, kHeight = ${height};  // the client area

// clang-format off
inline constexpr Place kPlaces[] = {
${cxx}};
// clang-format on

}  // namespace diffraction::window_layout
")
  file(CONFIGURE OUTPUT ${script} @ONLY CONTENT "\
// The window's layout, made from ${source}.
// The page's script finds it as Module.windowLayout; node's require() as the module's value.
(function (layout) {
  'use strict';
  if (typeof module === 'object' && module.exports) module.exports = layout;
  else Module.windowLayout = layout;
})({
  width: ${width},
  height: ${height},
  // Left, top, width and height in twips relative to the parent ('': the client area); page:
  // whether the page has the control too.
  places: [
${js}  ],
});
")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
endfunction()
