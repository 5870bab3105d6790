# brisko_windows_resources(<target>): links the Windows program's resources (app/brisko.rc: the
# "MAINICON" icon group, the manifest, the version information, the window layouts of
# ui/win32/WindowLayouts.rc and the pictures) into <target>.
function(brisko_windows_resources target)
  set(rc "${PROJECT_SOURCE_DIR}/app/brisko.rc")
  target_sources(${target} PRIVATE "${rc}")
  set_property(SOURCE "${rc}" APPEND PROPERTY INCLUDE_DIRECTORIES
    "${PROJECT_SOURCE_DIR}/app" "${PROJECT_SOURCE_DIR}/ui/win32" "${PROJECT_SOURCE_DIR}/ui/pictures"
    "${PROJECT_SOURCE_DIR}/engine/resources")
  file(GLOB pictures "${PROJECT_SOURCE_DIR}/ui/pictures/*.png")
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS
    "${PROJECT_SOURCE_DIR}/app/brisko.manifest" "${PROJECT_SOURCE_DIR}/engine/resources/brisko.ico"
    "${PROJECT_SOURCE_DIR}/ui/win32/ResourceIds.h" "${PROJECT_SOURCE_DIR}/ui/win32/WindowLayouts.rc" ${pictures})
  if(MSVC)
    # The manifest comes from the resources; the linker must not add one of its own.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
