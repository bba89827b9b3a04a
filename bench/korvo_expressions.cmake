# Tokenizer throughput and expression evaluation of the Korvo engine.
add_executable(korvo_expressions_bench ${CMAKE_CURRENT_LIST_DIR}/korvo_expressions.cpp)
target_link_libraries(korvo_expressions_bench PRIVATE korvo benchmark::benchmark_main)
