# What a dialog costs the calling process: its resident size before and after message boxes shown by the
# companion program on a private Xvfb and answered at once.
add_executable(dialog_memory_bench
  ${CMAKE_CURRENT_LIST_DIR}/dialog_memory_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/dialogs/private_x_server.cpp
)
target_link_libraries(dialog_memory_bench PRIVATE tavrel_platform_process benchmark::benchmark)
add_dependencies(dialog_memory_bench tavrel-dialog)
