# The Debian package, built by `cpack -G DEB` in the build folder (scripts/package.sh):
# build/tavrel_VERSION_ARCH.deb with every installed file under /usr and the dependencies that
# dpkg-shlibdeps finds in the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Tavrel developers <tavrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "power state in the title of the foreground window")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrel shows the power state (mains or battery, charge, time left) as a short text at the end of the
title of the foreground window, on X11. The text can be computed by a small Pascal-like script;
tavrel-eval tries such a script from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ICU is loaded at run time, on a script's first CompareStr, so dpkg-shlibdeps cannot see it.
find_package(ICU REQUIRED COMPONENTS uc)
string(REGEX MATCH "^[0-9]+" tavrel_icu_major "${ICU_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libicu${tavrel_icu_major}")
# A script's Shell opens documents with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
