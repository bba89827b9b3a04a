# Tests of a Windows build. Under Wine every process start costs seconds, so each GoogleTest program runs
# whole as one test instead of one process per test case; its output names every case that failed. The
# build needs no Wine: nothing is run to list the cases.
function(gtest_discover_tests target)
  cmake_parse_arguments(arg "NO_PRETTY_VALUES" "DISCOVERY_MODE;DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  set(properties TIMEOUT 900)
  # DISCOVERY_TIMEOUT ends the PROPERTIES list where a caller writes it among them; what follows it
  # (RUN_SERIAL TRUE, say) comes back unparsed and still counts.
  set(pairs ${arg_PROPERTIES} ${arg_UNPARSED_ARGUMENTS})
  list(LENGTH pairs count)
  set(i 0)
  while(i LESS count)
    list(GET pairs ${i} key)
    math(EXPR next "${i} + 1")
    list(GET pairs ${next} value)
    # A time limit meant for one case does not fit the whole program.
    if(NOT key MATCHES "^(DISCOVERY_TIMEOUT|TIMEOUT)$")
      list(APPEND properties ${key} ${value})
    endif()
    math(EXPR i "${i} + 2")
  endwhile()
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES ${properties})
endfunction()
