; The Windows installer, made on Debian by tools/windows.sh with NSIS:
;   makensis -DVERSION=1.2.0 -DFILES=FOLDER -DICON=kx52.ico -DOUTFILE=SETUP.exe dist/kx52.nsi
; FILES is the folder the zip is packed from: the game, its data files,
; README.txt and LICENSE.txt. The installer puts them in one folder, for the
; current user or for all users (a page asks; /CurrentUser or /AllUsers on
; the command line, /S for no questions), with a Start-menu entry and an
; entry in Windows' list of installed programs. Its uninstaller removes the
; files, the entry and the registry key, and the folder when nothing else
; was put there.

Unicode true
; The game is a 64-bit program; so is its installer, which then sees the
; same Program Files and registry as the game.
Target amd64-unicode
SetCompressor /SOLID lzma
Name "kx52"
OutFile "${OUTFILE}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\kx52"

; For all users when run with the rights to, else for the current user;
; a later run or the uninstaller finds the mode and folder of the last
; install under the uninstall key.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR kx52
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh

BrandingText "kx52 ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kx52.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--scale auto"
; The licence is shown, not agreed to: it grants, and asks nothing back
; for playing.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "kx52 is free software under this licence. Click Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${FILES}/LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "kx52"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "kx52 setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "the kx52 authors"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "Copyright (c) 2026 the kx52 authors, MIT License"

; The installed files, named once for the install and the uninstall: each
; is given to the macro ACTION.
!macro GAME_FILES ACTION
  !insertmacro ${ACTION} kx52.exe
  !insertmacro ${ACTION} kx52.cpp
  !insertmacro ${ACTION} sounds.dat
  !insertmacro ${ACTION} tapeswirl.mod
  !insertmacro ${ACTION} README.txt
  !insertmacro ${ACTION} LICENSE.txt
!macroend
!macro INSTALL_FILE NAME
  File "${FILES}/${NAME}"
!macroend
!macro DELETE_FILE NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

; The uninstaller removes the install it sits in. Its mode is that of the
; install whose folder it is, so an uninstaller started from its folder
; without /AllUsers or /CurrentUser, while the game is also installed the
; other way, leaves the other install alone.
Function un.onInit
  Var /GLOBAL OwnFolder
  Var /GLOBAL Location
  StrCpy $OwnFolder $INSTDIR
  !insertmacro MULTIUSER_UNINIT
  ReadRegStr $Location HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $Location == $OwnFolder
    Call un.MultiUser.InstallMode.AllUsers
  ${Else}
    ReadRegStr $Location HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $Location == $OwnFolder
      Call un.MultiUser.InstallMode.CurrentUser
    ${EndIf}
  ${EndIf}
  StrCpy $INSTDIR $OwnFolder
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  !insertmacro GAME_FILES INSTALL_FILE
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the game in its own folder (the output path), in
  ; the largest window that fits the screen: the game's 640 by 480 is a
  ; small box on the screens sold today.
  CreateShortcut "$SMPROGRAMS\kx52.lnk" "$INSTDIR\kx52.exe" "--scale auto" "$INSTDIR\kx52.exe" 0
  ; SHCTX is HKLM for all users, HKCU for the current one. The uninstaller
  ; is told the mode, so it cleans up the same place.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "kx52"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kx52.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the kx52 authors"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section Uninstall
  !insertmacro GAME_FILES DELETE_FILE
  Delete "$INSTDIR\uninstall.exe"
  ; Only an empty folder goes: files a player put there stay.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\kx52.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
