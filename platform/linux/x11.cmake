# Windows and the message pump over XCB.
pkg_check_modules(TAVREL_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
add_library(tavrel_platform_x11 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/x11_window_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_property_cache.cpp
)
target_link_libraries(tavrel_platform_x11 PUBLIC tavrel_platform_api PRIVATE PkgConfig::TAVREL_XCB tavrel_messages)
