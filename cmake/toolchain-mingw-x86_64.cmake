# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix threads); tests run through wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAVREL_MINGW_TRIPLE x86_64-w64-mingw32)

include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

# ctest (and gtest_discover_tests at test time) start the programs through Wine.
find_program(TAVREL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT TAVREL_WINE64)
  find_program(TAVREL_WINE64 NAMES wine64 wine)
endif()
if(TAVREL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVREL_WINE64})
endif()
