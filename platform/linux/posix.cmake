# sysfs power, shared memory, clock, termination signals and files.
add_library(tavrel_platform_posix STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sysfs_power_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stop_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
)
target_link_libraries(tavrel_platform_posix PUBLIC tavrel_platform_api PRIVATE rt tavrel_messages)
