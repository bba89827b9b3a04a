# The Windows programs and their ZIP, included after every target exists.
set(TAVREL_WIN32_RESOURCES ${PROJECT_SOURCE_DIR}/platform/win32/resources)

# A version resource for each program, from one template.
function(tavrel_version_resource target description)
  set(TAVREL_RC_FILE_NAME "${target}.exe")
  set(TAVREL_RC_DESCRIPTION "${description}")
  configure_file(${TAVREL_WIN32_RESOURCES}/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
endfunction()

if(TARGET tavrel)
  # A GUI-subsystem program: no console window opens when it starts.
  set_target_properties(tavrel PROPERTIES WIN32_EXECUTABLE ON)
  tavrel_version_resource(tavrel "Tavrel: the power state in the foreground window's title")
  install(TARGETS tavrel RUNTIME DESTINATION .)
endif()
if(TARGET tavrel-eval)
  tavrel_version_resource(tavrel-eval "tavrel-eval: tries a caption script the way Tavrel runs it")
  # Its output must be the script's exact bytes: standard streams switched to binary before main.
  target_sources(tavrel-eval PRIVATE ${PROJECT_SOURCE_DIR}/platform/win32/binary_stdio.cpp)
endif()

install(DIRECTORY examples/ DESTINATION examples)
install(FILES README.md DESTINATION .)
# Korvo for Visual Studio Code (the extension's folder) and Notepad++ (its user-defined language).
install(DIRECTORY editors/vscode editors/notepad++ DESTINATION editors)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TAVREL_PACKAGE_ARCH win64)
else()
  set(TAVREL_PACKAGE_ARCH win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tavrel-${PROJECT_VERSION}-${TAVREL_PACKAGE_ARCH})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
