# The browser build (emcmake, the "web" preset): the same engine, game, renderer and sound
# compiled to WebAssembly, with src/backends/web in place of the SDL window (both stand on
# src/backends/screen). Writes hoofshot.js, hoofshot.wasm and our own page, index.html, into the
# build folder, with what makes it an installable game that plays offline: its manifest and its
# service worker (cmake/webfinish.cmake stamps the worker and compresses the files).

# Debian's headers the build borrows, each in a folder of its own so the browser build never sees
# the host's C library headers.
set(WEB_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${WEB_HOST_HEADERS})
file(CREATE_LINK /usr/include/glm ${WEB_HOST_HEADERS}/glm SYMBOLIC)
file(CREATE_LINK /usr/include/nlohmann ${WEB_HOST_HEADERS}/nlohmann SYMBOLIC)

# SQLite's amalgamation from npm (tests/web/package.json): Debian ships SQLite only as a library
# for the host.
enable_language(C)
set(WEB_SQLITE_DIR ${CMAKE_SOURCE_DIR}/tests/web/node_modules/better-sqlite3/deps/sqlite3)
if(NOT EXISTS ${WEB_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "no SQLite amalgamation in ${WEB_SQLITE_DIR}: run scripts/web (it installs it)")
endif()
add_library(web_sqlite STATIC ${WEB_SQLITE_DIR}/sqlite3.c)
target_include_directories(web_sqlite SYSTEM PUBLIC ${WEB_SQLITE_DIR})
target_compile_options(web_sqlite PRIVATE -w)
target_compile_definitions(web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_DEPRECATED
  SQLITE_DEFAULT_MEMSTATUS=0)

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS
  src/engine/*.cpp src/backends/headless/*.cpp src/sdk/*.cpp
  src/core/*.cpp src/run/*.cpp src/actors/*.cpp src/menu/*.cpp src/ads/*.cpp src/services/*.cpp src/promo/*.cpp
  src/scenes/*.cpp src/render/*.cpp src/sound/*.cpp src/backends/screen/*.cpp src/backends/web/*.cpp src/replay/*.cpp)
# The shared leaderboard's native client speaks HTTP through a library the browser does not have.
list(FILTER WEB_SOURCES EXCLUDE REGEX "/src/sdk/onlineboard.cpp$")
list(APPEND WEB_SOURCES src/app/autopilot.cpp src/app/runsummary.cpp src/app/game.cpp src/app/streetahead.cpp src/app/shownwidgets.cpp src/app/webmain.cpp src/app/options.cpp)

add_executable(hoofshot ${WEB_SOURCES} ${CONTENT_SOURCES})
target_include_directories(hoofshot PRIVATE src)
# EM_ASM blocks name their arguments $0, $1...; this libc++ has only the experimental coroutines.
target_compile_options(hoofshot PRIVATE -Wno-dollar-in-identifier-extension -Wno-gnu-zero-variadic-macro-arguments
  -Wno-deprecated-experimental-coroutine)
target_include_directories(hoofshot SYSTEM PRIVATE ${WEB_HOST_HEADERS} /usr/include/stb)
target_link_libraries(hoofshot PRIVATE web_sqlite)
target_compile_definitions(hoofshot PRIVATE HOOFSHOT_VERSION="${PROJECT_VERSION}" HOOFSHOT_FONT="/font.ttf")
set(WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
target_link_options(hoofshot PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web,node
  -sEXPORTED_FUNCTIONS=_main,_hoofshot_dump,_hoofshot_clock,_hoofshot_command,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  -lopenal --embed-file ${WEB_FONT}@/font.ttf)
set_property(TARGET hoofshot APPEND PROPERTY LINK_DEPENDS ${WEB_FONT})
configure_file(src/backends/web/page/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
configure_file(src/backends/web/page/headless.cjs ${CMAKE_BINARY_DIR}/headless.cjs COPYONLY)
# The icons the page's manifest names, drawn like the desktop's.
include(cmake/icons.cmake)
hoofshot_web_icons()
configure_file(src/backends/web/page/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
set(WEB_PAGE ${CMAKE_SOURCE_DIR}/src/backends/web/page)
# The icons are drawn before the version is stamped, which covers them too.
add_dependencies(hoofshot hoofshot_web_icons)
add_custom_command(TARGET hoofshot POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR} -DPAGE=${WEB_PAGE} -P ${CMAKE_SOURCE_DIR}/cmake/webfinish.cmake
  VERBATIM)
set_property(TARGET hoofshot APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE}/sw.js.in ${WEB_PAGE}/index.html
  ${WEB_PAGE}/manifest.webmanifest)
