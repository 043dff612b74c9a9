# How the desktop game installs and packs, in Debian's places: the program in games/, its data in
# share/hoofshot/, the menu entry, the icons, the AppStream metainfo and the manual page. Every
# install rule belongs to the "game" component, and the .deb packs that component only, so the
# leaderboard server can be a package of its own.
include(GNUInstallDirs)
include(cmake/icons.cmake)

set(HOOFSHOT_INSTALL_GAMESDIR games CACHE STRING "where the game's program goes, under the prefix")
set(HOOFSHOT_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/hoofshot)
set(HOOFSHOT_APP_ID com.hoofshot.game)

# The installed program finds its data from its own place, so the installed tree can be moved.
cmake_path(RELATIVE_PATH HOOFSHOT_INSTALL_DATADIR BASE_DIRECTORY ${HOOFSHOT_INSTALL_GAMESDIR}
  OUTPUT_VARIABLE data_from_program)
target_sources(hoofshot_app PRIVATE src/app/installeddata.cpp)
target_compile_definitions(hoofshot_app PRIVATE HOOFSHOT_DATA_FROM_PROGRAM="${data_from_program}")

add_executable(hoofshot_emblem tools/emblem/emblem.cpp tools/emblem/main.cpp)
set_target_properties(hoofshot_emblem PROPERTIES OUTPUT_NAME hoofshot-emblem)
target_include_directories(hoofshot_emblem PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(hoofshot_emblem PRIVATE PkgConfig::STB)

set(HOOFSHOT_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(icon_files)
foreach(size IN LISTS HOOFSHOT_ICON_SIZES)
  set(icon ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${HOOFSHOT_APP_ID}.png)
  hoofshot_emblem_png($<TARGET_FILE:hoofshot_emblem> ${icon} ${size} "")
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()

# The manual page, section 6, from --help and the sections it lacks (desktop/hoofshot.h2m).
find_program(HELP2MAN help2man REQUIRED)
set(manual ${CMAKE_BINARY_DIR}/man/hoofshot.6)
add_custom_command(OUTPUT ${manual}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${HELP2MAN} --no-info --section 6 --name "a mounted archer rides an endless street"
    --include ${CMAKE_SOURCE_DIR}/desktop/hoofshot.h2m --output ${manual} $<TARGET_FILE:hoofshot>
  COMMAND gzip -9nf ${manual}
  DEPENDS hoofshot ${CMAKE_SOURCE_DIR}/desktop/hoofshot.h2m
  COMMENT "Writing the manual page from --help"
  VERBATIM)
add_custom_target(hoofshot_desktop_files ALL DEPENDS ${icon_files} ${manual}.gz)

install(TARGETS hoofshot RUNTIME DESTINATION ${HOOFSHOT_INSTALL_GAMESDIR} COMPONENT game)
install(FILES ${CONTENT_FILES} DESTINATION ${HOOFSHOT_INSTALL_DATADIR}/content COMPONENT game)
install(FILES desktop/${HOOFSHOT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES desktop/${HOOFSHOT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

# The .deb: what the game needs at run time comes from Debian. dpkg-shlibdeps names the
# libraries the program links (SDL2, libepoxy, OpenAL Soft, SQLite and the C++ runtime); the
# font is read from Debian's own place and the OpenGL library is opened by libepoxy at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoofshot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Hoofshot developers <maintainers@hoofshot.invalid>" CACHE STRING
  "the package's maintainer, name and address")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "a mounted archer rides an endless three-lane street")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The game's own package; the leaderboard server will add a component and a package of its own.
list(APPEND CPACK_COMPONENTS_ALL game)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME hoofshot)
set(CPACK_DEBIAN_GAME_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_DESCRIPTION "Change lane, jump and shoot: pick up coins, gems, magnets and boosts, shoot the
enemies before their swords reach you, and revive with a gem when you crash. Coins
buy horses, bows, arrows and upgrades in the menu's shops.")
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
cpack_add_component(game DISPLAY_NAME "Hoofshot" DESCRIPTION "the desktop game")

# The tests install the game and pack it, from this build, and check the emblem's drawing.
if(TARGET hoofshot_tests)
  target_sources(hoofshot_tests PRIVATE tools/emblem/emblem.cpp)
  target_include_directories(hoofshot_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(hoofshot_tests PRIVATE HOOFSHOT_BUILD_DIR="${CMAKE_BINARY_DIR}"
    HOOFSHOT_CMAKE="${CMAKE_COMMAND}" HOOFSHOT_CPACK="${CMAKE_CPACK_COMMAND}")
  add_dependencies(hoofshot_tests hoofshot_desktop_files)
endif()
