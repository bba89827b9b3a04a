# Cross-build for 32-bit Windows with Debian's mingw-w64 (posix threads). Its programs need a 32-bit
# Wine, which not every build machine can run: scripts/test-windows.sh finds out before running them.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAVREL_MINGW_TRIPLE i686-w64-mingw32)

include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

# Reals are IEEE doubles, as on every other target: SSE2 arithmetic instead of the x87's 80-bit registers, in
# which a value compared straight from a register differs from the same value stored. Every processor that
# runs Windows 8 or later has SSE2; GCC realigns the stack where Windows calls in with 4-byte alignment.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

find_program(TAVREL_WINE NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(TAVREL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVREL_WINE})
endif()
