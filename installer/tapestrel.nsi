; The setup program: installs Tapestrel for the current user, with no administrator rights,
; into %LOCALAPPDATA%\Programs\Tapestrel (a folder the user can write, so the data stays beside
; the exe as in a portable copy). One setup for both builds: the 64-bit exe on 64-bit Windows,
; the 32-bit one elsewhere. Made by scripts/package.sh, which defines:
;   OUTFILE                   the setup program to write
;   FILES_X86_64, FILES_I686  each tree's installer-files.nsh (TAP_VERSION*, TAP_EXTRACT_<arch>)
;   LIST                      installer-list.nsh (TAP_EACH_FILE, TAP_EACH_FOLDER)
;   SIZE_X86_64, SIZE_I686    each tree's size in KB, for "Apps & features"
;
; An upgrade never leaves a half-replaced copy: the new files are first unpacked beside the
; old ones, the running program is asked to end as at log-off (it saves its data), and only
; then is each file swapped in by renaming, which cannot run out of space; any failure puts
; every old file back. The users' data folders and the record files a user may have edited
; are never touched.

Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include WinVer.nsh
!include WinMessages.nsh
!include "${FILES_X86_64}"
!include "${FILES_I686}"
!include "${LIST}"

!define PRODUCT "Tapestrel"
!define EXE "tapestrel.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapestrel"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define VERB "Tapestrel.Add"
!define MAIN_WINDOW_CLASS "TapestrelMainForm"
!define OLD_SUFFIX ".setup-old"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${TAP_VERSION}"

VIProductVersion "${TAP_VERSION_MAJOR}.${TAP_VERSION_MINOR}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${TAP_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${TAP_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${TAP_VERSION} Setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PRODUCT}"

Var Staging   ; where the new files wait until every one of them is unpacked
Var WasRunning

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; --- Ending a running copy ---------------------------------------------------------------

; Asks the Tapestrel that runs from $INSTDIR to end the way it does when the session ends
; (it saves its data first) and waits for its process. A copy running from another folder
; holds none of these files and is left alone. Sets $WasRunning to 1 when one was ended;
; aborts when the user gives up on one that would not end.
!macro END_RUNNING UN
Function ${UN}EndRunning
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $WasRunning 0
  StrCpy $0 0
  loop:
    FindWindow $0 "${MAIN_WINDOW_CLASS}" "" 0 $0
    ${If} $0 = 0
      Goto done
    ${EndIf}
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
    ; PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE
    System::Call 'kernel32::OpenProcess(i 0x101000, i 0, i r1) p .r2'
    ${If} $2 P= 0
      Goto loop
    ${EndIf}
    System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN}) i'
    ${If} $3 != "$INSTDIR\${EXE}"
      System::Call 'kernel32::CloseHandle(p r2)'
      Goto loop
    ${EndIf}
    again:
      ; ENDSESSION_CLOSEAPP: a file it uses must be replaced.
      SendMessage $0 ${WM_QUERYENDSESSION} 0 1 /TIMEOUT=30000
      System::Call 'kernel32::WaitForSingleObject(p r2, i 30000) i .r1'
      ${If} $1 != 0
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running and did not end when asked.$\r$\rEnd it with Shut Down in its tray menu, then click Retry." /SD IDCANCEL IDRETRY again
        System::Call 'kernel32::CloseHandle(p r2)'
        SetErrorLevel 3
        Abort "${PRODUCT} is still running."
      ${EndIf}
    System::Call 'kernel32::CloseHandle(p r2)'
    StrCpy $WasRunning 1
    StrCpy $0 0  ; windows of the ended process are gone: look again from the start
    Goto loop
  done:
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro END_RUNNING ""
!insertmacro END_RUNNING "un."

; --- Install -------------------------------------------------------------------------------


!macro MAKE_FOLDER FOLDER
  CreateDirectory "$INSTDIR\${FOLDER}"
!macroend

; Swaps one unpacked file in, keeping the old one aside; a "keep" file (a record file a user
; may have edited) already in place stays as it is.
!macro SWAP_IN FILE KIND
  ${IfNot} ${Errors}
    ${If} ${FileExists} "$INSTDIR\${FILE}"
      ${If} "${KIND}" != "keep"
        Delete "$INSTDIR\${FILE}${OLD_SUFFIX}"
        Rename "$INSTDIR\${FILE}" "$INSTDIR\${FILE}${OLD_SUFFIX}"
        ${IfNot} ${Errors}
          Rename "$Staging\${FILE}" "$INSTDIR\${FILE}"
        ${EndIf}
      ${EndIf}
    ${Else}
      Rename "$Staging\${FILE}" "$INSTDIR\${FILE}"
    ${EndIf}
  ${EndIf}
!macroend

!macro PUT_BACK FILE KIND
  ${If} ${FileExists} "$INSTDIR\${FILE}${OLD_SUFFIX}"
    Delete "$INSTDIR\${FILE}"
    Rename "$INSTDIR\${FILE}${OLD_SUFFIX}" "$INSTDIR\${FILE}"
  ${ElseIfNot} ${FileExists} "$Staging\${FILE}"
    Delete "$INSTDIR\${FILE}"  ; new with this setup
  ${EndIf}
!macroend

!macro DROP_OLD FILE KIND
  Delete "$INSTDIR\${FILE}${OLD_SUFFIX}"
!macroend

!macro EMPTY_FOLDER FOLDER
  RMDir "$INSTDIR\${FOLDER}"
!macroend

!macro ADD_VERB EXT
  WriteRegStr HKCU "Software\Classes\SystemFileAssociations\${EXT}\shell\${VERB}" "" "Add to ${PRODUCT}"
  WriteRegStr HKCU "Software\Classes\SystemFileAssociations\${EXT}\shell\${VERB}" "MultiSelectModel" "Player"
  WriteRegStr HKCU "Software\Classes\SystemFileAssociations\${EXT}\shell\${VERB}" "Icon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "Software\Classes\SystemFileAssociations\${EXT}\shell\${VERB}\command" "" '"$INSTDIR\${EXE}" /add "%1"'
!macroend

!macro REMOVE_VERB EXT
  DeleteRegKey HKCU "Software\Classes\SystemFileAssociations\${EXT}\shell\${VERB}"
  DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations\${EXT}\shell"
  DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations\${EXT}"
!macroend

!macro EACH_PICTURE_TYPE DO
  !insertmacro ${DO} ".bmp"
  !insertmacro ${DO} ".gif"
  !insertmacro ${DO} ".jpg"
  !insertmacro ${DO} ".jpeg"
  !insertmacro ${DO} ".png"
!macroend

Section "${PRODUCT}" SecMain
  SectionIn RO
  StrCpy $Staging "$INSTDIR\~setup"
  RMDir /r "$Staging"
  ClearErrors
  CreateDirectory "$Staging"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Setup cannot write to the folder:$\r$INSTDIR$\r$\rChoose a folder you can write to." /SD IDOK
    SetErrorLevel 5
    Abort "Cannot write to $INSTDIR."
  ${EndIf}

  ; A file that cannot be written (a full disk) ends the setup here, in .onInstFailed.
  ${If} ${IsNativeAMD64}
    !insertmacro TAP_EXTRACT_x86_64
  ${Else}
    !insertmacro TAP_EXTRACT_i686
  ${EndIf}
  ClearErrors
  WriteUninstaller "$Staging\${UNINSTALLER}"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Setup cannot write the uninstaller into:$\r$INSTDIR$\r$\rThe disk may be full." /SD IDOK
    SetErrorLevel 5
    Abort "Cannot write the uninstaller."
  ${EndIf}

  Call EndRunning

  ClearErrors
  !insertmacro TAP_EACH_FOLDER MAKE_FOLDER
  !insertmacro TAP_EACH_FILE SWAP_IN
  !insertmacro SWAP_IN "${UNINSTALLER}" "replace"
  ${If} ${Errors}
    !insertmacro TAP_EACH_FILE PUT_BACK
    !insertmacro PUT_BACK "${UNINSTALLER}" "replace"
    MessageBox MB_OK|MB_ICONSTOP "Setup could not replace the program's files in:$\r$INSTDIR$\r$\rA file may be in use. The copy that was there is unchanged." /SD IDOK
    SetErrorLevel 6
    Abort "Cannot replace the program's files."
  ${EndIf}
  !insertmacro TAP_EACH_FILE DROP_OLD
  !insertmacro DROP_OLD "${UNINSTALLER}" "replace"
  SetOutPath "$INSTDIR"  ; a folder in use as the current one cannot be removed
  RMDir /r "$Staging"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 \
    SW_SHOWNORMAL "" "Desktop background manager"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${TAP_VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${If} ${IsNativeAMD64}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_X86_64}
  ${Else}
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_I686}
  ${EndIf}

  !insertmacro EACH_PICTURE_TYPE ADD_VERB
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED

  ; A silent upgrade starts again the copy it ended; otherwise the last page offers it.
  ${If} ${Silent}
  ${AndIf} $WasRunning = 1
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
SectionEnd

Function .onInit
  ${IfNot} ${AtLeastWin7}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} ${TAP_VERSION} needs Windows 7 or later." /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}
  ; The space of the one build this Windows gets, not of both.
  ${If} ${IsNativeAMD64}
    SectionSetSize ${SecMain} ${SIZE_X86_64}
  ${Else}
    SectionSetSize ${SecMain} ${SIZE_I686}
  ${EndIf}
FunctionEnd

Function .onInstFailed
  ; Nothing half-installed stays: the unpacked files go, and a folder this setup made with them.
  ${If} $Staging != ""
    SetOutPath "$TEMP"
    RMDir /r "$Staging"
    RMDir "$INSTDIR"
  ${EndIf}
FunctionEnd

; --- Uninstall -----------------------------------------------------------------------------

Function un.onInit
  ; The copy the uninstaller runs from is given the folder with a trailing backslash.
  StrCpy $0 $INSTDIR "" -1
  ${If} $0 == "\"
    StrCpy $INSTDIR $INSTDIR -1
  ${EndIf}
FunctionEnd

!macro REMOVE_FILE FILE KIND
  Delete "$INSTDIR\${FILE}"
!macroend

; Removes $0 when it is a user's data folder (it holds the record files).
Function un.RemoveDataFolder
  ${If} ${FileExists} "$0\setting.cfg"
  ${OrIf} ${FileExists} "$0\bglib.cfg"
    RMDir /r "$0"
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.EndRunning

  MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Also remove the backgrounds library, the settings and the reminders of every user of this copy?$\r$\r(The pictures themselves stay where they are.)" /SD IDNO IDNO keep
    FindFirst $1 $2 "$INSTDIR\*"
    ${DoWhile} $2 != ""
      ${If} $2 != "."
      ${AndIf} $2 != ".."
        StrCpy $0 "$INSTDIR\$2"
        Call un.RemoveDataFolder
      ${EndIf}
      FindNext $1 $2
    ${Loop}
    FindClose $1
    FindFirst $1 $2 "$APPDATA\${PRODUCT}\*"
    ${DoWhile} $2 != ""
      ${If} $2 != "."
      ${AndIf} $2 != ".."
        StrCpy $0 "$APPDATA\${PRODUCT}\$2"
        Call un.RemoveDataFolder
      ${EndIf}
      FindNext $1 $2
    ${Loop}
    FindClose $1
    RMDir "$APPDATA\${PRODUCT}"
    RMDir /r "$INSTDIR\calendars"  ; with the styles the users added
  keep:

  !insertmacro TAP_EACH_FILE REMOVE_FILE
  Delete "$INSTDIR\${UNINSTALLER}"
  !insertmacro TAP_EACH_FOLDER EMPTY_FOLDER
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  !insertmacro EACH_PICTURE_TYPE REMOVE_VERB
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  ; The program's start with Windows, when it is this copy's.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${PRODUCT}"
  StrLen $1 '"$INSTDIR\${EXE}"'
  StrCpy $0 $0 $1
  ${If} $0 == '"$INSTDIR\${EXE}"'
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  ${EndIf}
SectionEnd
