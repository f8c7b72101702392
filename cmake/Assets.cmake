# Lays the read-only asset folder beside the binary: the checked-in assets (language files,
# templates, manifests) copied, and the artwork rendered from art/ by the artbuild tool.
file(GLOB_RECURSE STATIC_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set(STATIC_STAMP ${CMAKE_BINARY_DIR}/assets.static.stamp)
add_custom_command(
  OUTPUT ${STATIC_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${ASSET_OUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${STATIC_STAMP}
  DEPENDS ${STATIC_ASSETS}
  COMMENT "Copying assets")
set(ASSET_STAMPS ${STATIC_STAMP})

if(TARGET artbuild)
  file(GLOB_RECURSE ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/art/*)
  set(ART_STAMP ${CMAKE_BINARY_DIR}/assets.art.stamp)
  add_custom_command(
    OUTPUT ${ART_STAMP}
    COMMAND artbuild ${CMAKE_SOURCE_DIR}/art ${ASSET_OUT}/Bundle
    COMMAND ${CMAKE_COMMAND} -E touch ${ART_STAMP}
    DEPENDS artbuild ${ART_SOURCES} ${STATIC_STAMP}
    COMMENT "Rendering artwork")
  list(APPEND ASSET_STAMPS ${ART_STAMP})
endif()

add_custom_target(marrowfin_assets ALL DEPENDS ${ASSET_STAMPS})
