# What `cmake --install` puts where: the game as one folder the player can
# write to (the program, its data files and the place of SCORE.TXT, which the
# program creates beside itself), and the desktop's launcher, icons and
# AppStream metadata. Nothing here touches SCORE.TXT.

# One name for the launcher, the icon and the metadata: the desktop matches
# them by it. AppStream wants it in reverse-DNS form, from the project's home.
set(TESSAVOND_APP_ID "io.github.malbreck.tessavond")
set(TESSAVOND_PROGRAM_FOLDER share/tessavond)
# The running window names its launcher, so that Wayland desktops show its icon.
target_compile_definitions(tessavond PRIVATE TESSAVOND_APP_ID="${TESSAVOND_APP_ID}")

install(TARGETS tessavond RUNTIME DESTINATION ${TESSAVOND_PROGRAM_FOLDER})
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
add_custom_target(tessavond_icons ALL DEPENDS ${enlarged_icons})

configure_file(desktop/metainfo.xml.in
  ${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.metainfo.xml
  DESTINATION share/metainfo)

# The launcher names the installed program by its absolute path, which is
# known only when installing: --prefix may differ from the configured one.
install(CODE "
  set(TESSAVOND_APP_ID \"${TESSAVOND_APP_ID}\")
  set(TESSAVOND_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${TESSAVOND_PROGRAM_FOLDER}/tessavond\")
  set(TESSAVOND_LAUNCHER_TEMPLATE \"${PROJECT_SOURCE_DIR}/desktop/launcher.desktop.in\")
  set(TESSAVOND_LAUNCHER \"${PROJECT_BINARY_DIR}/desktop/${TESSAVOND_APP_ID}.desktop\")")
install(SCRIPT desktop/install_launcher.cmake)
