# What `cmake --install` puts where: the game as one folder (the program and
# its data files side by side), and the desktop's launcher, icons and
# AppStream metadata. Nothing here touches SCORE.TXT.
#
# Two layouts. A player's own install (the default) is one folder the player
# can write to, which keeps SCORE.TXT beside the program. A system's install
# (TESSAVOND_SYSTEM_INSTALL, the Debian package) lays the game out as Debian
# lays out games: the folder under lib/games, a link in games/ on the PATH, a
# manual page and the package's documents; each player's scores then live in
# the player's own data folder.
option(TESSAVOND_SYSTEM_INSTALL "Lay the install out as a system's games are (the Debian package)" OFF)

# One name for the launcher, the icon and the metadata: the desktop matches
# them by it. AppStream wants it in reverse-DNS form, from the project's home.
set(TESSAVOND_APP_ID "io.github.malbreck.tessavond")
if(TESSAVOND_SYSTEM_INSTALL)
  set(TESSAVOND_PROGRAM_FOLDER lib/games/tessavond)
else()
  set(TESSAVOND_PROGRAM_FOLDER share/tessavond)
endif()
# The running window names its launcher, so that Wayland desktops show its icon.
target_compile_definitions(tessavond PRIVATE TESSAVOND_APP_ID="${TESSAVOND_APP_ID}")

install(TARGETS tessavond RUNTIME DESTINATION ${TESSAVOND_PROGRAM_FOLDER})
# The player modules lie beside the program, where the game looks for them.
install(TARGETS tessavond_sdl_cues tessavond_pulse_cues LIBRARY DESTINATION ${TESSAVOND_PROGRAM_FOLDER}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${data_files} DESTINATION ${TESSAVOND_PROGRAM_FOLDER})  # all of data/

# The icon at 32 x 32 as drawn, and larger by whole factors.
add_executable(tessavond-enlarge-icon desktop/enlarge_icon.cpp)
target_link_libraries(tessavond-enlarge-icon PRIVATE Qt6::Gui)
set_target_properties(tessavond-enlarge-icon PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/desktop)
set(icon ${PROJECT_SOURCE_DIR}/data/tessavond.png)
install(FILES ${icon} DESTINATION share/icons/hicolor/32x32/apps
  RENAME ${TESSAVOND_APP_ID}.png)
set(enlarged_icons)
foreach(factor 2 4 8)
  math(EXPR side "32 * ${factor}")
  set(enlarged ${PROJECT_BINARY_DIR}/desktop/icons/${side}x${side}/${TESSAVOND_APP_ID}.png)
  add_custom_command(OUTPUT ${enlarged}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/desktop/icons/${side}x${side}
    COMMAND tessavond-enlarge-icon ${icon} ${factor} ${enlarged}
    DEPENDS tessavond-enlarge-icon ${icon}
    COMMENT "Enlarging the icon to ${side} x ${side}"
    VERBATIM)
  list(APPEND enlarged_icons ${enlarged})
  install(FILES ${enlarged} DESTINATION share/icons/hicolor/${side}x${side}/apps)
endforeach()
# The sizes menus ask for first are drawn afresh at their side: halving or
# enlarging by half would blur the pixels.
set(drawn_icons)
foreach(side 16 48)
  set(drawn ${PROJECT_BINARY_DIR}/desktop/icons/${side}x${side}/${TESSAVOND_APP_ID}.png)
  add_custom_command(OUTPUT ${drawn}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/desktop/icons/${side}x${side}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:make_icon> ${drawn} ${side}
    DEPENDS make_icon
    COMMENT "Drawing the icon at ${side} x ${side}"
    VERBATIM)
  list(APPEND drawn_icons ${drawn})
  install(FILES ${drawn} DESTINATION share/icons/hicolor/${side}x${side}/apps)
endforeach()
add_custom_target(tessavond_icons ALL DEPENDS ${enlarged_icons} ${drawn_icons})

configure_file(desktop/metainfo.xml.in
  ${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.metainfo.xml
  DESTINATION share/metainfo)

# The launcher names the installed program by its absolute path, which is
# known only when installing: --prefix may differ from the configured one. A
# system's install names the link on the PATH, as Debian's games do.
install(CODE "
  set(TESSAVOND_APP_ID \"${TESSAVOND_APP_ID}\")
  set(TESSAVOND_ON_PATH \"${TESSAVOND_SYSTEM_INSTALL}\")
  set(TESSAVOND_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${TESSAVOND_PROGRAM_FOLDER}/tessavond\")
  set(TESSAVOND_LAUNCHER_TEMPLATE \"${PROJECT_SOURCE_DIR}/desktop/launcher.desktop.in\")
  set(TESSAVOND_LAUNCHER \"${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.desktop\")")
install(SCRIPT desktop/install_launcher.cmake)

if(TESSAVOND_SYSTEM_INSTALL)
  include(cmake/system_install.cmake)
endif()
