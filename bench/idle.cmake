# What the running program costs while it idles: CPU seconds per hour and resident memory of tavrel
# at the default interval under a private Xvfb with openbox. Run by hand:
#   build/idle_cost_bench   (60 s; TAVREL_IDLE_SECONDS=N for another length, TAVREL_IDLE_ARGUMENT=1000 for
#                            another interval)
if(TARGET tavrel)
  add_executable(idle_cost_bench
    ${CMAKE_CURRENT_LIST_DIR}/idle_cost_bench.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/private_x_server.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/x_test_client.cpp
  )
  target_include_directories(idle_cost_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(idle_cost_bench PRIVATE PkgConfig::TAVREL_XCB benchmark::benchmark)
  target_compile_definitions(idle_cost_bench PRIVATE TAVREL_PROGRAM="$<TARGET_FILE:tavrel>")
  add_dependencies(idle_cost_bench tavrel)
endif()
