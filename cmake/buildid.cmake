# The rules' revision a replay is bound to: one hash of every source file of the game, by its
# path in the repository, the same for the desktop and the browser build of one tree. The
# content files are hashed by the game itself, as it reads them (replay/buildid.cpp).
file(GLOB_RECURSE RULES_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
set(RULES_REVISION ${CMAKE_BINARY_DIR}/generated/rulesrevision.cpp)
add_custom_command(OUTPUT ${RULES_REVISION}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUT=${RULES_REVISION}
    -P ${CMAKE_SOURCE_DIR}/cmake/rulesrevision.cmake
  DEPENDS ${RULES_FILES} ${CMAKE_SOURCE_DIR}/cmake/rulesrevision.cmake
  COMMENT "Hashing the rules' sources")
list(APPEND CONTENT_SOURCES ${RULES_REVISION})
