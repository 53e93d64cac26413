; The Orvanel installer for 64-bit Windows (makensis, from cmake/windows/make_installer.cmake).
; It installs the program folder under Program Files, makes a Start-menu entry
; and an uninstaller, and writes nothing to the registry.
Unicode true
Target amd64-unicode
!include "MUI2.nsh"
!include "x64.nsh"

Name "Orvanel ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\Orvanel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show

!insertmacro MUI_PAGE_LICENSE "${FOLDER}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Orvanel needs 64-bit Windows."
    Abort
  ${EndIf}
FunctionEnd

Section "Orvanel"
  SetOutPath "$INSTDIR"
  File /r "${FOLDER}\*"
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
  RMDir "$INSTDIR"
SectionEnd
