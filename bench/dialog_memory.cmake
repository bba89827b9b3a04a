# What a dialog costs the calling process: its resident size before and after message boxes shown by the
# companion program on a private Xvfb and answered at once. Needs the X test helpers of the test tree.
if(TARGET tavrel_test_support)
  add_executable(dialog_memory_bench
    ${CMAKE_CURRENT_LIST_DIR}/dialog_memory_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/dialogs/x_tools.cpp
  )
  target_link_libraries(dialog_memory_bench PRIVATE tavrel_platform_process tavrel_test_support benchmark::benchmark)
  add_dependencies(dialog_memory_bench tavrel-dialog)
endif()
