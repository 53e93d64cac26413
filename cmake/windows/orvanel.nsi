; The Orvanel installer for 64-bit Windows (makensis, from cmake/windows/make_installer.cmake).
; It installs the program folder under Program Files (or where /D= says),
; makes a Start-menu entry and an uninstaller, and writes nothing to the
; registry. The uninstaller removes what it installed, its own Start-menu
; entry and the folders it made, and nothing else.
Unicode true
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

Name "Orvanel ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\Orvanel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
BrandingText "Orvanel ${VERSION}: Vedic matchmaking and a searchable chart library"

; The folders this installer made, the outermost first, for the uninstaller.
!define MADE_FOLDERS "Uninstall Orvanel folders.txt"
Var made

!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run Orvanel"
!define MUI_FINISHPAGE_RUN_FUNCTION RunOrvanel
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FOLDER}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Orvanel needs 64-bit Windows."
    Abort
  ${EndIf}
FunctionEnd

; As the Start-menu entry starts it: in the user's own folder, where the
; index is kept.
Function RunOrvanel
  SetOutPath "$LOCALAPPDATA\Orvanel"
  Exec '"$INSTDIR\orvanel.exe"'
FunctionEnd

Section "Orvanel"
  ; Which folders up from the install folder are not there yet.
  StrCpy $made ""
  StrCpy $0 "$INSTDIR"
  ${Do}
    ${If} $0 == ""
    ${OrIf} ${FileExists} "$0\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $made "$0$\r$\n$made"
    ${GetParent} "$0" $0
  ${Loop}
  SetOutPath "$INSTDIR"
  File /r "${FOLDER}\*"
  ; A second install into the same folder keeps the first one's list.
  ${IfNot} ${FileExists} "$INSTDIR\${MADE_FOLDERS}"
    FileOpen $1 "$INSTDIR\${MADE_FOLDERS}" w
    FileWriteUTF16LE /BOM $1 "$made"
    FileClose $1
  ${EndIf}
  WriteUninstaller "$INSTDIR\Uninstall Orvanel.exe"
  ; The program keeps its index in the folder it starts in, which must be the
  ; user's own: the program folder is not writable.
  CreateDirectory "$LOCALAPPDATA\Orvanel"
  SetOutPath "$LOCALAPPDATA\Orvanel"
  CreateShortcut "$SMPROGRAMS\Orvanel.lnk" "$INSTDIR\orvanel.exe"
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Orvanel.lnk"
!include "${INSTALLED_FILES}"
  Delete "$INSTDIR\Uninstall Orvanel.exe"
  ; The folders made, read onto the stack so that the innermost comes off
  ; first; only an empty one is removed.
  Push ""
  ClearErrors
  FileOpen $0 "$INSTDIR\${MADE_FOLDERS}" r
  ${IfNot} ${Errors}
    ${Do}
      ClearErrors
      FileReadUTF16LE $0 $1
      ${If} ${Errors}
        ${ExitDo}
      ${EndIf}
      StrCpy $2 $1 2 -2
      ${If} $2 == "$\r$\n"
        StrCpy $1 $1 -2
      ${EndIf}
      ${If} $1 != ""
        Push $1
      ${EndIf}
    ${Loop}
    FileClose $0
    Delete "$INSTDIR\${MADE_FOLDERS}"
  ${EndIf}
  ${Do}
    Pop $1
    ${If} $1 == ""
      ${ExitDo}
    ${EndIf}
    RMDir $1
  ${Loop}
SectionEnd
