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
set(QUORVEX_MAN_PAGES quorvex.6 quorvex-server.6 quorvex-sim.6)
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
add_custom_target(install-files ALL DEPENDS ${CMAKE_BINARY_DIR}/icons.stamp ${QUORVEX_MAN_OUTPUTS})

# cmake --install build [--prefix DIR]: the programs in bin/, what they read
# in share/quorvex/ (the installed game finds it from bin/ as ../share/quorvex),
# the desktop entry, icons, metadata and manual pages where the desktop and
# man look for them.
install(TARGETS quorvex quorvex-server quorvex-sim quorvex-bot RUNTIME DESTINATION bin)
install(DIRECTORY ${QUORVEX_GAME_DIR}/pic ${QUORVEX_GAME_DIR}/sound ${QUORVEX_GAME_DIR}/map DESTINATION share/quorvex)
install(FILES packaging/org.quorvex.Quorvex.desktop DESTINATION share/applications)
install(FILES packaging/org.quorvex.Quorvex.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor)
install(FILES ${QUORVEX_MAN_OUTPUTS} DESTINATION share/man/man6)
# Dedicated servers under systemd: the template unit, an instance's settings
# as an example, and the operator's guide.
install(FILES "packaging/quorvex-server@.service" DESTINATION lib/systemd/system)
install(FILES packaging/quorvex-server.env DESTINATION share/doc/quorvex/examples)
install(FILES docs/operations.md DESTINATION share/doc/quorvex)

# The Debian package: scripts/make-deb.sh (or cpack -G DEB in a build folder).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex")
set(CPACK_PACKAGE_CONTACT "Quorvex maintainers <maintainers@users.noreply.c-seed-a1374d56.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-down tile-based action game for 1 to 16 players")
set(CPACK_PACKAGE_DESCRIPTION "Players walk the levels of hand-written campaigns, pick up ammunition,
mana, gold, keys and armour, open doors, push boxes, throw switches, use
teleports and fight monsters and each other, alone or in lockstep network
games of up to 16 players. One program is the game, the host, the client
and the dedicated server; quorvex-server is that server without windows
or display, and quorvex-sim runs campaigns without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system plugins are only recommended by Qt; a window needs them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
