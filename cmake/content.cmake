# The content files (content/*) embedded in the program: CONTENT_SOURCES is the game's content
# layer plus the generated table of the files, rewritten whenever one of them changes.
file(GLOB CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set(CONTENT_TABLE ${CMAKE_BINARY_DIR}/generated/embeddedfiles.cpp)
add_custom_command(OUTPUT ${CONTENT_TABLE}
  COMMAND ${CMAKE_COMMAND} -DCONTENT_DIR=${CMAKE_SOURCE_DIR}/content -DOUT=${CONTENT_TABLE}
    -P ${CMAKE_SOURCE_DIR}/cmake/embedcontent.cmake
  DEPENDS ${CONTENT_FILES} ${CMAKE_SOURCE_DIR}/cmake/embedcontent.cmake
  COMMENT "Embedding the content files")
file(GLOB CONTENT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/content/*.cpp)
list(APPEND CONTENT_SOURCES ${CONTENT_TABLE})
# A scene file may be longer than the 65,536 characters the standard asks a compiler to take in one
# literal (the Menu's is); g++, clang and the browser's compiler all take any length.
set_source_files_properties(${CONTENT_TABLE} PROPERTIES COMPILE_OPTIONS -Wno-overlength-strings)
