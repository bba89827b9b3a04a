; Tavrel's installer for one user: no administrator rights, the programs in %LOCALAPPDATA%\Programs\Tavrel
; (so the exclusion list beside them stays writable), a Start-menu shortcut, an entry under the user's Apps
; and, when chosen, a start at sign-in. Built by makensis with the defines that cmake/windows_package.cmake
; passes: TARGET, VERSION, VERSION4, ARCH, OUTFILE, TAVREL_EXE and TAVREL_EVAL_EXE, STAGE (the texts in
; CR LF) and FILE_LIST (the example scripts, installed and removed by name).
;
; Command line: /S installs silently with the defaults; /NOAUTOSTART leaves the start at sign-in off;
; /D=FOLDER (last) installs elsewhere.

Unicode true
Target ${TARGET}
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Tavrel"
; The flag block every copy of tavrel.exe opens: byte 0 asks the running copy to stop, byte 1 says one runs.
!define BLOCK_NAME "Zuvozur Useing Memory Area"
; One installer or uninstaller at a time for the signed-in user.
!define SETUP_MUTEX "Tavrel setup"
; How long a running copy may take to end its cycle and leave, in steps of 100 ms.
!define STOP_WAIT_STEPS 150

Name "Tavrel"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tavrel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Tavrel ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "Tavrel"
VIAddVersionKey /LANG=0 "CompanyName" "Tavrel"
VIAddVersionKey /LANG=0 "FileDescription" "Tavrel ${VERSION} setup (${ARCH})"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Tavrel"

Var AutoStart
Var AutoStartBox

!define MUI_ABORTWARNING
Page custom OptionsPage OptionsLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a user whose interface language has none of its own.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString OptionsTitle ${LANG_ENGLISH} "Options"
LangString OptionsTitle ${LANG_JAPANESE} "オプション"
LangString OptionsSubtitle ${LANG_ENGLISH} "Choose when Tavrel starts."
LangString OptionsSubtitle ${LANG_JAPANESE} "Tavrel を起動するタイミングを選んでください。"
LangString AutoStartText ${LANG_ENGLISH} "Start Tavrel when I sign in"
LangString AutoStartText ${LANG_JAPANESE} "サインイン時に Tavrel を起動する"
LangString ShortcutComment ${LANG_ENGLISH} "Starts Tavrel, or stops it when it runs"
LangString ShortcutComment ${LANG_JAPANESE} "Tavrel を起動します。実行中なら停止します"
LangString SetupRunning ${LANG_ENGLISH} "Another Tavrel setup or uninstall is running. Let it finish first."
LangString SetupRunning ${LANG_JAPANESE} "別の Tavrel のセットアップまたはアンインストールが実行中です。終わるまでお待ちください。"
LangString StillRunning ${LANG_ENGLISH} "Tavrel is running and did not stop when asked. Close it and try again."
LangString StillRunning ${LANG_JAPANESE} "Tavrel が実行中で、停止しませんでした。Tavrel を終了してから、もう一度お試しください。"
LangString CannotWrite ${LANG_ENGLISH} "Tavrel cannot be installed in $INSTDIR: the folder cannot be written. Nothing was installed."
LangString CannotWrite ${LANG_JAPANESE} "$INSTDIR に書き込めないため、Tavrel をインストールできません。何もインストールされていません。"

!include "${FILE_LIST}"

; Takes the mutex of the setup programs, or says that another one runs and ends this one.
!macro TakeSetupMutex
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "${SETUP_MUTEX}") p .r0 ?e'
  Pop $1
  ${If} $1 = 183  ; ERROR_ALREADY_EXISTS
    MessageBox MB_OK|MB_ICONSTOP "$(SetupRunning)" /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
!macroend

; Stops a running copy the way a second launch of tavrel.exe does (the stop request in the flag block),
; then waits until the block is gone, which happens when the copy has ended. $0 is 1 when nothing runs
; any more, 0 when a copy is still there after the wait.
!macro StopRunningCopyFunction UN
Function ${UN}StopRunningCopy
  System::Call 'kernel32::OpenFileMappingW(i 6, i 0, w "${BLOCK_NAME}") p .r1'  ; FILE_MAP_READ|FILE_MAP_WRITE
  ${If} $1 P<> 0
    System::Call 'kernel32::MapViewOfFile(p r1, i 6, i 0, i 0, p 2) p .r2'
    ${If} $2 P<> 0
      System::Call '*$2(&i1 .r3, &i1 .r4)'
      ${If} $4 <> 0
        System::Call '*$2(&i1 1)'
      ${EndIf}
      System::Call 'kernel32::UnmapViewOfFile(p r2)'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  StrCpy $0 1
  StrCpy $5 0
  ${Do}
    System::Call 'kernel32::OpenFileMappingW(i 4, i 0, w "${BLOCK_NAME}") p .r1'  ; FILE_MAP_READ
    ${If} $1 P= 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
    IntOp $5 $5 + 1
    ${If} $5 >= ${STOP_WAIT_STEPS}
      StrCpy $0 0
      ${Break}
    ${EndIf}
    Sleep 100
  ${Loop}
FunctionEnd
!macroend
!insertmacro StopRunningCopyFunction ""
!insertmacro StopRunningCopyFunction "un."

; The start-at-sign-in value of this folder's tavrel.exe: the quoted path, perhaps with the user's arguments.
!macro IsOurRunValue RESULT
  ClearErrors
  ReadRegStr ${RESULT} HKCU "${RUN_KEY}" "${RUN_VALUE}"
  StrLen $9 '"$INSTDIR\tavrel.exe"'
  StrCpy ${RESULT} ${RESULT} $9
  ${If} ${RESULT} == '"$INSTDIR\tavrel.exe"'
    StrCpy ${RESULT} 1
  ${Else}
    StrCpy ${RESULT} 0
  ${EndIf}
!macroend

Function .onInit
  !insertmacro TakeSetupMutex
  SetShellVarContext current
  ; The start at sign-in is on for a new install; an upgrade keeps what the user had.
  StrCpy $AutoStart ${BST_CHECKED}
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "UninstallString"
  ${If} $0 != ""
    !insertmacro IsOurRunValue $1
    ${If} $1 <> 1
      StrCpy $AutoStart ${BST_UNCHECKED}
    ${EndIf}
  ${EndIf}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOAUTOSTART" $1
  ${IfNot} ${Errors}
    StrCpy $AutoStart ${BST_UNCHECKED}
  ${EndIf}
FunctionEnd

Function OptionsPage
  !insertmacro MUI_HEADER_TEXT "$(OptionsTitle)" "$(OptionsSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "$(AutoStartText)"
  Pop $AutoStartBox
  ${NSD_SetState} $AutoStartBox $AutoStart
  nsDialogs::Show
FunctionEnd

Function OptionsLeave
  ${NSD_GetState} $AutoStartBox $AutoStart
FunctionEnd

Section "Tavrel"
  SetShellVarContext current
  Call StopRunningCopy
  ${If} $0 <> 1
    MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}

  ; A folder that cannot be written is found before anything is put anywhere.
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $8 "new"
  ${EndIf}
  ClearErrors
  CreateDirectory "$INSTDIR"
  FileOpen $0 "$INSTDIR\tavrel-setup.probe" w
  ${If} ${Errors}
    ${If} $8 == "new"
      RMDir "$INSTDIR"
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP "$(CannotWrite)" /SD IDOK
    SetErrorLevel 5
    Quit
  ${EndIf}
  FileClose $0
  Delete "$INSTDIR\tavrel-setup.probe"

  SetOutPath "$INSTDIR"
  File "${TAVREL_EXE}"
  File "${TAVREL_EVAL_EXE}"
  File "${STAGE}\README.txt"
  ; The exclusion list the user may have changed is never replaced.
  SetOverwrite off
  File "${STAGE}\tavrel.tvx"
  SetOverwrite on
  SetOutPath "$INSTDIR\examples"
  !insertmacro InstallExamples
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Tavrel.lnk" "$INSTDIR\tavrel.exe" "" "$INSTDIR\tavrel.exe" 0 SW_SHOWNORMAL "" "$(ShortcutComment)"

  ${If} $AutoStart == ${BST_CHECKED}
    ; A value of this folder's program keeps the arguments the user gave it.
    !insertmacro IsOurRunValue $1
    ${If} $1 <> 1
      WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\tavrel.exe"'
    ${EndIf}
  ${Else}
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tavrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tavrel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavrel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  !insertmacro TakeSetupMutex
  SetShellVarContext current
FunctionEnd

; Removes what the installer made, by name, and whatever of it is still there: run twice, or after the
; folder was deleted by hand, it ends cleanly. The exclusion list stays when the user wrote to it (the
; installed one is empty).
Section "Uninstall"
  SetShellVarContext current
  Call un.StopRunningCopy
  ${If} $0 <> 1
    MessageBox MB_OK|MB_ICONSTOP "$(StillRunning)" /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}

  Delete "$INSTDIR\tavrel.exe"
  Delete "$INSTDIR\tavrel-eval.exe"
  Delete "$INSTDIR\README.txt"
  !insertmacro RemoveExamples
  RMDir "$INSTDIR\examples"
  ${If} ${FileExists} "$INSTDIR\tavrel.tvx"
    ${GetSize} "$INSTDIR" "/M=tavrel.tvx /S=0B /G=0" $0 $1 $2
    ${If} $0 == "0"
      Delete "$INSTDIR\tavrel.tvx"
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The folder of the user's programs and the key of the user's Apps go too when nothing else uses them (the
  ; installer may have made them).
  RMDir "$LOCALAPPDATA\Programs"

  Delete "$SMPROGRAMS\Tavrel.lnk"
  !insertmacro IsOurRunValue $1
  ${If} $1 = 1
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
