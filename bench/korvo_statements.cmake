# Statement execution of the Korvo engine: a caption script per run, and a long FOR loop timed beside
# the same loop in Python 3 (python_ms and ratio counters).
add_executable(korvo_statements_bench ${CMAKE_CURRENT_LIST_DIR}/korvo_statements.cpp)
target_link_libraries(korvo_statements_bench PRIVATE korvo benchmark::benchmark_main)
