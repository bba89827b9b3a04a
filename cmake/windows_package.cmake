# The Windows programs, their ZIP and their installer, included after every target exists.
set(TAVREL_WIN32_RESOURCES ${PROJECT_SOURCE_DIR}/platform/win32/resources)

# The application manifest (DPI awareness per monitor, Common Controls 6, the supported Windows versions),
# for the programs and for the test programs that must behave as they do.
# Resource type 24 (RT_MANIFEST), id 1: the manifest the loader reads before the program starts.
set(TAVREL_MANIFEST_RC ${CMAKE_BINARY_DIR}/tavrel_manifest.rc)
file(CONFIGURE OUTPUT ${TAVREL_MANIFEST_RC} CONTENT "1 24 \"${TAVREL_WIN32_RESOURCES}/tavrel.manifest\"\n")
function(tavrel_manifest_resource target)
  target_sources(${target} PRIVATE ${TAVREL_MANIFEST_RC})
  set_property(SOURCE ${TAVREL_MANIFEST_RC} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
               ${TAVREL_WIN32_RESOURCES}/tavrel.manifest)
endfunction()

# A version resource for each program, from one template, and the manifest.
function(tavrel_version_resource target description)
  set(TAVREL_RC_FILE_NAME "${target}.exe")
  set(TAVREL_RC_DESCRIPTION "${description}")
  configure_file(${TAVREL_WIN32_RESOURCES}/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  tavrel_manifest_resource(${target})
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

# The installer for one user (packaging/windows/tavrel.nsi), made by NSIS beside the ZIP:
# tavrel-VERSION-win32-setup.exe or tavrel-VERSION-win64-setup.exe. The README and the example scripts go
# in with CR LF line ends, so that every Windows editor shows them as lines.
find_program(TAVREL_MAKENSIS makensis)
set(TAVREL_SETUP ${CMAKE_BINARY_DIR}/tavrel-${PROJECT_VERSION}-${TAVREL_PACKAGE_ARCH}-setup.exe)
if(TAVREL_MAKENSIS AND TARGET tavrel AND TARGET tavrel-eval)
  set(stage ${CMAKE_BINARY_DIR}/setup)
  set(crlf ${PROJECT_SOURCE_DIR}/packaging/windows/crlf_text.cmake)
  set(staged ${stage}/README.txt ${stage}/tavrel.tvx)
  add_custom_command(OUTPUT ${stage}/README.txt
                     COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md -DOUTPUT=${stage}/README.txt -P ${crlf}
                     DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${crlf})
  # The exclusion list as installed: empty, as the program would create it.
  add_custom_command(OUTPUT ${stage}/tavrel.tvx COMMAND ${CMAKE_COMMAND} -E touch ${stage}/tavrel.tvx)
  file(GLOB examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.krv)
  set(install_examples "")
  set(remove_examples "")
  foreach(example IN LISTS examples)
    get_filename_component(name ${example} NAME)
    add_custom_command(OUTPUT ${stage}/examples/${name}
                       COMMAND ${CMAKE_COMMAND} -DINPUT=${example} -DOUTPUT=${stage}/examples/${name} -P ${crlf}
                       DEPENDS ${example} ${crlf})
    list(APPEND staged ${stage}/examples/${name})
    string(APPEND install_examples "  File \"${stage}/examples/${name}\"\n")
    string(APPEND remove_examples "  Delete \"$INSTDIR\\examples\\${name}\"\n")
  endforeach()
  file(WRITE ${stage}/examples.nsh
       "!macro InstallExamples\n${install_examples}!macroend\n!macro RemoveExamples\n${remove_examples}!macroend\n")

  if(TAVREL_PACKAGE_ARCH STREQUAL win64)
    set(nsis_target amd64-unicode)
  else()
    set(nsis_target x86-unicode)
  endif()
  set(nsi ${PROJECT_SOURCE_DIR}/packaging/windows/tavrel.nsi)
  add_custom_command(
    OUTPUT ${TAVREL_SETUP}
    COMMAND ${TAVREL_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DTARGET=${nsis_target} -DVERSION=${PROJECT_VERSION}
            -DVERSION4=${PROJECT_VERSION}.0 -DARCH=${TAVREL_PACKAGE_ARCH} -DOUTFILE=${TAVREL_SETUP}
            -DTAVREL_EXE=$<TARGET_FILE:tavrel> -DTAVREL_EVAL_EXE=$<TARGET_FILE:tavrel-eval> -DSTAGE=${stage}
            -DFILE_LIST=${stage}/examples.nsh ${nsi}
    DEPENDS ${nsi} ${staged} ${stage}/examples.nsh tavrel tavrel-eval
    COMMENT "Making the installer ${TAVREL_SETUP}")
  add_custom_target(tavrel_setup ALL DEPENDS ${TAVREL_SETUP})
else()
  message(STATUS "makensis not found: no installer (Debian package nsis)")
endif()
