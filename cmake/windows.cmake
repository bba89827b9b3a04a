# Settings of a Windows (mingw-w64) build, included before anything is compiled.
if(TAVREL_SANITIZE OR TAVREL_FUZZ)
  message(FATAL_ERROR "AddressSanitizer and libFuzzer builds are Linux builds; configure them without a mingw toolchain")
endif()

# The resource compiler for the version resources of the programs.
enable_language(RC)

# No compiler DLL has to travel with the programs: libgcc, libstdc++ and winpthread are linked in. The
# programs are stripped: debug information would multiply their size, and Wine reads it at every start.
add_link_options(-static -s)
# Windows 7 API level; no min/max macros; the lean windows.h.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)

# The ZIP holds the programs at its top level.
set(CMAKE_INSTALL_BINDIR "." CACHE PATH "Where the programs go inside the package")

if(TAVREL_TESTS)
  # GoogleTest is not packaged for mingw: build Debian's sources with this toolchain, before the
  # project's warning options apply.
  set(TAVREL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
  if(NOT EXISTS ${TAVREL_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${TAVREL_GOOGLETEST_SOURCE_DIR} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  # Windows threads inside GoogleTest, not winpthread's POSIX emulation.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${TAVREL_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own build names its targets GTest::gtest and GTest::gtest_main, as find_package does.
endif()
