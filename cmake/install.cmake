# Installing the game like any desktop game: `cmake --install BUILD --prefix P`
# puts the program in P/bin, its menu entry in P/share/applications, its
# icon (rendered at build time from the game's own car model) in the hicolor
# theme at several sizes, and its AppStream metainfo in P/share/metainfo.
include(GNUInstallDirs)

set(MIVREL_APP_ID com.mivrel.game)
set(MIVREL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(MIVREL_ICON_SIZES 48 64 128 256)

add_executable(mivrel_icon tools/render_icon.cpp)
target_compile_options(mivrel_icon PRIVATE ${MIVREL_WARNINGS})
target_link_libraries(mivrel_icon PRIVATE mivrel_game)
mivrel_program(mivrel_icon)  # the sanitizers' options, in a sanitized build

set(icon_files "")
foreach(size ${MIVREL_ICON_SIZES})
  list(APPEND icon_files ${MIVREL_ICON_DIR}/${size}x${size}/mivrel.png)
endforeach()
# In a sanitized build the icon is still rendered by the sanitized tool, but
# without the leak check at its exit: LeakSanitizer's thread walk there can
# crash on the dynamic TLS of the GL driver's libraries (a fault of the
# sanitizer, not of the tool), and a build step is not where leaks are
# looked for (the tests are).
if(MIVREL_SANITIZE)
  set(icon_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
else()
  set(icon_env "")
endif()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${icon_env} $<TARGET_FILE:mivrel_icon> ${MIVREL_ICON_DIR}
  DEPENDS mivrel_icon
  COMMENT "Rendering the game's icon")
add_custom_target(mivrel_icons ALL DEPENDS ${icon_files})

install(TARGETS mivrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MIVREL_CITY_NAVMESH} DESTINATION ${CMAKE_INSTALL_DATADIR}/mivrel)
install(FILES packaging/${MIVREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${MIVREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${MIVREL_ICON_SIZES})
  install(FILES ${MIVREL_ICON_DIR}/${size}x${size}/mivrel.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
