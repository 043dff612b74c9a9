# The leaderboard server installs as a package of its own, hoofshot-server, beside the game's:
# every rule here belongs to the "server" component, which cmake/install.cmake's CPack set-up
# packs as a second .deb. The server verifies with the installed game (games/hoofshot), so its
# package depends on the game's of the same version: a server verifies the builds it is given.
include(GNUInstallDirs)
install(TARGETS hoofshot-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
list(APPEND CPACK_COMPONENTS_ALL server)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME hoofshot-server)
set(CPACK_DEBIAN_SERVER_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "The leaderboard server of Hoofshot: players' installs register, post their best runs
with the run's replay, and read the top and their own rank. A score counts only once the
server has ridden the replay again with the game's own rules and found the same score.
Scores live in SQLite or PostgreSQL.")
# dpkg-shlibdeps names libpqxx, OpenSSL, SQLite and the C++ runtime.
set(CPACK_DEBIAN_SERVER_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "hoofshot (= ${PROJECT_VERSION})")
