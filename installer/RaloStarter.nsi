; The setup program of Ralo Starter (NSIS 3, 64-bit Unicode stub). scripts/package builds it:
;   makensis -DVERSION=1.0.0.1 -DPRODUCT=.. -DCOMPANY=.. -DCOPYRIGHT=.. -DDLL=RaloZEDU2018_Starter.dll -DSTAGE=<folder with ini\ and INSTALL.txt>
;            -DOUTFILE=RaloStarter-1.0.0.1-win64-setup.exe installer/RaloStarter.nsi
; It installs the library into a folder the user chooses (silently: /S /D=FOLDER), puts the language
; templates into the system's fixed folder "c:\Ralo\ini\", and registers an uninstaller. Settings and
; price lists under "c:\Ralo\ini\AI\" and the user's own language files are never written or removed.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
; PRODUCT, COMPANY and COPYRIGHT come from the DLL's version resource (scripts/package passes them).

!ifndef VERSION | DLL | STAGE | OUTFILE | PRODUCT | COMPANY | COPYRIGHT
  !error "define VERSION, DLL, STAGE, OUTFILE, PRODUCT, COMPANY and COPYRIGHT"
!endif

!define LIBRARY "RaloZEDU2018_Starter.dll"
!define RALO "C:\Ralo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\RaloStarter"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An upgrade offers the folder of the installed version.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${COMPANY}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

!define MUI_ABORTWARNING
!define MUI_DIRECTORYPAGE_TEXT_TOP "Choose the folder the editor's Ralo plug-in loads ${LIBRARY} from (the plug-in's own folder)."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Stops with a message and exit code 3, before anything is changed, when the library in FOLDER is
; loaded by a running program: Windows refuses to open a loaded module for writing.
!macro RefuseLoadedLibrary FOLDER
  ${If} ${FileExists} "${FOLDER}\${LIBRARY}"
    ClearErrors
    FileOpen $0 "${FOLDER}\${LIBRARY}" a
    ${If} ${Errors}
      MessageBox MB_OK|MB_ICONSTOP "${LIBRARY} in ${FOLDER} is in use: the editor has it loaded.$\r$\nClose the editor and run this again. Nothing was changed." /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
    FileClose $0
  ${EndIf}
!macroend

Section "Ralo Starter" Main
  SectionIn RO
  !insertmacro RefuseLoadedLibrary "$INSTDIR"
  SetOverwrite on
  SetOutPath "$INSTDIR"
  File "/oname=${LIBRARY}" "${DLL}"
  File "${STAGE}\INSTALL.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The templates are the installer's own files; the translated LangAI.ini and HintAI.ini beside
  ; them and everything under AI\ belong to the user and are left as they are.
  CreateDirectory "${RALO}\ini"
  SetOutPath "${RALO}\ini"
  File "${STAGE}\ini\LangAI.template.ini"
  File "${STAGE}\ini\HintAI.template.ini"

  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${Main} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  !insertmacro RefuseLoadedLibrary "$INSTDIR"
  Delete "$INSTDIR\${LIBRARY}"
  Delete "$INSTDIR\INSTALL.txt"
  Delete "$INSTDIR\uninstall.exe"
  Delete "${RALO}\ini\LangAI.template.ini"
  Delete "${RALO}\ini\HintAI.template.ini"
  ; Removed only when empty: settings, price lists and the user's language files keep them.
  RMDir "${RALO}\ini"
  RMDir "${RALO}"
  SetRegView 64
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Last, so that the folder going away tells whoever waits on the uninstall that it is done.
  RMDir "$INSTDIR"
SectionEnd
