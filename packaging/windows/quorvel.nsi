; The Windows installer: the operator panel and the command-line tool in Program Files (the
; folder on the PATH, so that quorvel-cli runs from any console), the readme beside them, a
; Start-menu entry for the panel, and an uninstaller that Windows lists under "Apps". The
; installer speaks German or English, as the operator chooses.
; makensis gets the version and the files from the build:
;   -DVERSION=1.0.0.1 -DPANEL_EXE=... -DCLI_EXE=... -DREADME=... -DICON=... -DOUTFILE=...
;   and -DLICENSE=... where the tree has a licence file.
Unicode true

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; Exit codes of a silent uninstaller that removes nothing, or not everything.
!define EXIT_PANEL_RUNNING 3
!define EXIT_FILES_LEFT 4

Name "Quorvel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Quorvel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Quorvel"
VIAddVersionKey /LANG=0 "FileDescription" "Quorvel Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" ""

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "English"

LangString PanelRunning ${LANG_GERMAN} "Quorvel läuft noch. Bitte das Bedienfeld schließen (auch im Infobereich der Taskleiste) und dann Wiederholen wählen."
LangString PanelRunning ${LANG_ENGLISH} "Quorvel is still running. Please close the operator panel (also in the notification area of the taskbar), then choose Retry."
LangString FilesLeft ${LANG_GERMAN} "Nicht alle Dateien von Quorvel konnten entfernt werden; der Eintrag unter Apps bleibt, damit die Deinstallation wiederholt werden kann:"
LangString FilesLeft ${LANG_ENGLISH} "Not every file of Quorvel could be removed; the entry under Apps stays, so that uninstalling can be repeated:"

Function .onInit
    ${IfNot} ${Silent}
        !insertmacro MUI_LANGDLL_DISPLAY
    ${EndIf}
FunctionEnd

; The uninstaller speaks the language the installer was run in, and checks for a running
; panel before anything is shown or removed.
Function un.onInit
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallerLanguage"
    ${If} $0 != ""
        StrCpy $LANGUAGE $0
    ${EndIf}
    Call un.WaitForPanelToClose
FunctionEnd

Section
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "/oname=Quorvel.exe" "${PANEL_EXE}"
    File "/oname=quorvel-cli.exe" "${CLI_EXE}"
    File "/oname=README.md" "${README}"
!ifdef LICENSE
    File "/oname=LICENSE.txt" "${LICENSE}"
!endif
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The panel writes its sound file into the directory it starts in; Program Files is not
    ; writable for the operator, so the entry starts it in the operator's own temp folder,
    ; which the shell expands when it starts the panel.
    StrCpy $OUTDIR "%TEMP%"
    CreateShortCut "$SMPROGRAMS\Quorvel.lnk" "$INSTDIR\Quorvel.exe"
    SetOutPath "$INSTDIR"

    ; The folder on the machine's PATH, once.
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${WordFind} "$0" "$INSTDIR" "E+1{" $1
    ${If} ${Errors}
        ${If} $0 == ""
            StrCpy $0 "$INSTDIR"
        ${Else}
            StrCpy $0 "$0;$INSTDIR"
        ${EndIf}
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
        SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quorvel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Quorvel.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallerLanguage" "$LANGUAGE"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; A running panel keeps its program file: uninstalling then would leave it behind, with no
; entry left to remove it. So nothing is removed while it runs; the operator is asked to
; close it, and a silent uninstaller ends with an error code instead.
Function un.WaitForPanelToClose
    retry:
    ClearErrors
    FindWindow $0 "#32770" "Quorvel"
    ${If} $0 = 0
        FileOpen $1 "$INSTDIR\Quorvel.exe" a
        ${IfNot} ${Errors}
            FileClose $1
            Return
        ${EndIf}
        ${IfNot} ${FileExists} "$INSTDIR\Quorvel.exe"
            Return
        ${EndIf}
    ${EndIf}
    ${If} ${Silent}
        SetErrorLevel ${EXIT_PANEL_RUNNING}
        Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(PanelRunning)" IDRETRY retry
    SetErrorLevel ${EXIT_PANEL_RUNNING}
    Quit
FunctionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$SMPROGRAMS\Quorvel.lnk"
    Delete "$INSTDIR\Quorvel.exe"
    Delete "$INSTDIR\quorvel-cli.exe"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${un.WordReplace} "$0" ";$INSTDIR" "" "+" $1
    ${un.WordReplace} "$1" "$INSTDIR;" "" "+" $1
    ${un.WordReplace} "$1" "$INSTDIR" "" "+" $1
    ${If} $1 != $0
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$1"
        SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${EndIf}

    ; The entry goes only with the last file, so that what is left can still be uninstalled.
    ${If} ${FileExists} "$INSTDIR\*.*"
        ${IfNot} ${Silent}
            MessageBox MB_OK|MB_ICONEXCLAMATION "$(FilesLeft) $INSTDIR"
        ${EndIf}
        SetErrorLevel ${EXIT_FILES_LEFT}
    ${Else}
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
SectionEnd
