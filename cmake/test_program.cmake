# One GoogleTest program and its cases as ctest tests:
#   tavrel_test_program(NAME LABEL unit|e2e [TIMEOUT seconds] SOURCES file... LIBRARIES lib...)
# Cases keep the names their suites give them (NO_PRETTY_VALUES: no printed value after the name).
function(tavrel_test_program name)
  cmake_parse_arguments(arg "" "LABEL;TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  set(limit)
  if(arg_TIMEOUT)
    set(limit TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${name} NO_PRETTY_VALUES PROPERTIES LABELS ${arg_LABEL} ${limit} DISCOVERY_TIMEOUT 60)
endfunction()
