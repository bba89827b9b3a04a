# Program start, document open, dialogs through the tavrel-dialog companion, and the error box.
add_library(tavrel_platform_process STATIC
  ${CMAKE_CURRENT_LIST_DIR}/child_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_process_launcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_box.cpp
)
target_link_libraries(tavrel_platform_process PUBLIC tavrel_platform_api)
