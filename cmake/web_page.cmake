# The page: fistline.js and fistline.wasm beside web/'s page, manifest, icon and offline cache, and
# the content packed as fistline.data, all in ${CMAKE_BINARY_DIR}/site, which any static server serves.
set(site ${CMAKE_BINARY_DIR}/site)
file(WRITE ${CMAKE_BINARY_DIR}/web_library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set_target_properties(fistline PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site})
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET fistline APPEND PROPERTY LINK_DEPENDS ${web_content} ${CMAKE_SOURCE_DIR}/web/pre.js)
target_link_options(fistline PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728 -sFORCE_FILESYSTEM=1 -lidbfs.js
  # SDL's sound starts on the first touch or key through these (from a file: the names hold a $).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web_library_funcs.json
  "SHELL:-sEXPORTED_FUNCTIONS=['_main','_fistline_back']"
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS']"
  --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  # The one font, at the path the desktop finds it (DejaVu: free to ship, Bitstream Vera licence).
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
file(GLOB web_page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.webmanifest
  ${CMAKE_SOURCE_DIR}/web/*.png ${CMAKE_SOURCE_DIR}/web/sw.js)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_page} ${site}
  DEPENDS ${web_page})
