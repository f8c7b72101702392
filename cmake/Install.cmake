# What `cmake --install` lays out: the program, its asset folder (where the program looks for it,
# <prefix>/share/marrowfin/assets), and the desktop integration: the menu entry, the icon in the
# hicolor theme (the drawing and the rendered sizes) and the AppStream description.
include(GNUInstallDirs)
# MARROWFIN_APP_ID: set with the game library, which answers it as its package name.

install(TARGETS marrowfin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${ASSET_OUT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/marrowfin/assets)
install(FILES dist/${MARROWFIN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${MARROWFIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES art/icon/marrowfin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${MARROWFIN_APP_ID}.svg)
foreach(size 16 32 48 64 128 256 512)
  install(FILES ${ASSET_OUT}/Bundle/icon/icon${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${MARROWFIN_APP_ID}.png)
endforeach()
