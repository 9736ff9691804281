# What an install lays out and how the Debian package is made: the desktop's
# icons and manual pages, the install rules and CPack. Included by the top
# CMakeLists.txt after the programs are defined.

# The desktop's icons, drawn at every size the hicolor theme has.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/icons.stamp
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:quorvex-artgen> --icons ${CMAKE_BINARY_DIR}/icons
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/icons.stamp
  DEPENDS quorvex-artgen
  COMMENT "Drawing the desktop icons")
# Manual pages go compressed, as Debian keeps them.
set(QUORVEX_MAN_PAGES quorvex.6 quorvex-sim.6 quorvex-bot.6 quorvex-server.6)
set(QUORVEX_MAN_OUTPUTS)
foreach(page ${QUORVEX_MAN_PAGES})
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${page}
    VERBATIM)
  list(APPEND QUORVEX_MAN_OUTPUTS ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
# The packages' history, compressed without a time stamp.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(install-files ALL
  DEPENDS ${CMAKE_BINARY_DIR}/icons.stamp ${QUORVEX_MAN_OUTPUTS} ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)

# cmake --install build [--prefix DIR] lays the game out as Debian lays out
# games: the programs in games/, what they read in share/games/quorvex/ (the
# installed game finds it from games/ as ../share/games/quorvex), the desktop
# entry, icons, metadata and manual pages where the desktop and man look for
# them. Three parts, one Debian package each:
#   game    quorvex: the game with its editor, the simulator, the bots
#   data    quorvex-data: pictures, sounds, campaigns (the same on every machine)
#   server  quorvex-server: the dedicated server and its systemd unit
set(QUORVEX_PROGRAM_DIR games)
set(QUORVEX_SHARE_DIR share/games/quorvex)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS quorvex quorvex-sim quorvex-bot RUNTIME DESTINATION ${QUORVEX_PROGRAM_DIR} COMPONENT game)
install(TARGETS quorvex-server RUNTIME DESTINATION ${QUORVEX_PROGRAM_DIR} COMPONENT server)
install(DIRECTORY ${QUORVEX_GAME_DIR}/pic ${QUORVEX_GAME_DIR}/sound ${QUORVEX_GAME_DIR}/map
        DESTINATION ${QUORVEX_SHARE_DIR} COMPONENT data)
install(FILES packaging/org.quorvex.Quorvex.desktop DESTINATION share/applications COMPONENT game)
install(FILES packaging/org.quorvex.Quorvex.metainfo.xml DESTINATION share/metainfo COMPONENT game)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor COMPONENT game)
foreach(page ${QUORVEX_MAN_PAGES})
  if(page STREQUAL "quorvex-server.6")
    set(component server)
  else()
    set(component game)
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION share/man/man6 COMPONENT ${component})
endforeach()
# Dedicated servers under systemd: the template unit, an instance's settings
# as an example, and the operator's guide.
install(FILES "packaging/quorvex-server@.service" DESTINATION lib/systemd/system COMPONENT server)
install(FILES packaging/quorvex-server.env DESTINATION share/doc/quorvex-server/examples COMPONENT server)
install(FILES docs/operations.md DESTINATION share/doc/quorvex-server COMPONENT server)
# Every package carries the licence and the history, in its own doc folder.
foreach(component game data server)
  set(package quorvex)
  if(NOT component STREQUAL "game")
    set(package quorvex-${component})
  endif()
  install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
          DESTINATION share/doc/${package} COMPONENT ${component})
endforeach()
# What lintian is told, and why, in each package: campaign scripts
# (*.mmc.txt) and the catalogue (pic/objects.txt) are the game's data, not
# documentation, though their names end in .txt; a first changelog entry
# closes no bug, as no package of the game was ever filed with Debian.
install(FILES packaging/lintian/quorvex DESTINATION share/lintian/overrides COMPONENT game)
install(FILES packaging/lintian/quorvex-data DESTINATION share/lintian/overrides COMPONENT data)
install(FILES packaging/lintian/quorvex-server DESTINATION share/lintian/overrides COMPONENT server)
# As Debian strips its programs: without the compilers' .comment notes too
# (an install with --strip, as CPack's, takes the symbols away before this).
if(CMAKE_OBJCOPY)
  foreach(program quorvex quorvex-sim quorvex-bot quorvex-server)
    set(component game)
    if(program STREQUAL "quorvex-server")
      set(component server)
    endif()
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUORVEX_PROGRAM_DIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT ${component})
  endforeach()
endif()

# The Debian packages: scripts/make-deb.sh (or cpack -G DEB in a build folder).
# No summary of the whole: each package's description begins with its own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_CONTACT "Quorvex maintainers <maintainers@users.noreply.c-seed-a1374d56.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The version of the game and the revision of its packaging: 0.15-1.
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(QUORVEX_DEB_VERSION ${CPACK_DEBIAN_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME quorvex)
# The window system plugins are only recommended by Qt; a window needs them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "quorvex-data (= ${QUORVEX_DEB_VERSION}), fonts-dejavu-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "quorvex-server")
set(CPACK_DEBIAN_GAME_DESCRIPTION "top-down tile-based action game for 1 to 16 players
Players walk the levels of hand-written campaigns, pick up ammunition,
mana, gold, keys and armour, open doors, push boxes, throw switches, use
teleports and fight monsters and each other, alone or in lockstep network
games of up to 16 players. One program is the game, the campaign editor,
the host and the client; quorvex-sim runs campaigns and checks recordings
without a window, and quorvex-bot plays on a server to test it.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME quorvex-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DATA_DESCRIPTION "top-down tile-based action game - pictures, sounds and campaigns
The catalogue of objects with their pictures, the sound effects and the
campaigns (a tutorial, an adventure of three maps and arenas for network
matches) of Quorvex, a top-down tile-based action game for 1 to 16
players.
.
This package holds the files that are the same on every architecture.")

# A server announces the digest of the quorvex program beside it, which the
# players' programs check: the server needs the game installed.
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quorvex-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "quorvex (= ${QUORVEX_DEB_VERSION}), quorvex-data (= ${QUORVEX_DEB_VERSION})")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "top-down tile-based action game - dedicated server
The dedicated server of Quorvex, a top-down tile-based action game for 1
to 16 players: it needs no display and links no window system, restarts
its game at the end of every match so that waiting players join, and
takes an operator's commands on its console or a local socket.
.
A systemd template unit runs one server per campaign and port as a user
of its own, with its ban list, logs and recordings in /var/lib/quorvex.")
include(CPack)
