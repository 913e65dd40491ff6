# The teacher's guide, docs/guide.md, is the one source of the help: the window shows it as it is
# (ui/, a resource), and here, at configure time, cmark-gfm (GitHub's CommonMark with its tables)
# makes it HTML: DIFFRACTION_GUIDE_HTML, the body the page's overlay holds, and guide.html in the
# build folder, a document of its own for /usr/share/doc/diffraction/ and dist/. A change of
# the guide configures again.
set(DIFFRACTION_GUIDE ${PROJECT_SOURCE_DIR}/docs/guide.md)
find_program(CMARK_GFM cmark-gfm NO_CMAKE_FIND_ROOT_PATH)
if(NOT CMARK_GFM)
  message(FATAL_ERROR "cmark-gfm is missing: tools/install-deps installs it")
endif()
execute_process(COMMAND ${CMARK_GFM} --extension table ${DIFFRACTION_GUIDE}
                OUTPUT_VARIABLE DIFFRACTION_GUIDE_HTML COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DIFFRACTION_GUIDE})
set(DIFFRACTION_GUIDE_DOCUMENT ${PROJECT_BINARY_DIR}/guide.html)
file(CONFIGURE OUTPUT ${DIFFRACTION_GUIDE_DOCUMENT} @ONLY CONTENT [=[<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Справка — дифракция</title>
<style>
  body { max-width: 50em; margin: 1em auto; padding: 0 1em; font: 16px/1.45 "DejaVu Sans", Arial, sans-serif; }
  table { border-collapse: collapse; }
  th, td { border: 1px solid #a0a0a0; padding: 0.3em 0.5em; vertical-align: top; text-align: left; }
</style>
</head>
<body>
<h1>дифракция: справка</h1>
@DIFFRACTION_GUIDE_HTML@</body>
</html>
]=])
