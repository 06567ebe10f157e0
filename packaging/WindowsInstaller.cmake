# The NSIS installer of the Windows program folder.
#
# The program writes its command files, and with no server configured its databases, into its
# own folder, so the operator must be able to write there without administrator rights. The
# installer is therefore a per-user one: it runs with the operator's own rights (no UAC prompt)
# and installs by default into %LOCALAPPDATA%\Programs\obnova, the place Windows keeps for
# programs installed per user; another folder may be chosen on the installer's page (or with
# /D= for a silent install). The Start menu gets a shortcut to obnova.exe. The uninstaller
# removes the program and leaves data\ (the settings and the restored databases).
set(CPACK_PACKAGE_INSTALL_DIRECTORY "obnova")
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
# The program's name as Programs and Features and the installer's captions show it, with its
# icon; the version and publisher come from the project.
set(CPACK_NSIS_DISPLAY_NAME "Obnova databáze")
set(CPACK_NSIS_PACKAGE_NAME "Obnova databáze")
set(CPACK_NSIS_INSTALLED_ICON_NAME "obnova.exe")
# The window's caption names the program as Czech does ("Instalace programu …", not NSIS's
# "Instalace Obnova databáze"), the line at the foot names this program and its version rather
# than the installer maker's build (set here: CPack's own form asks for a trim that makensis on
# Linux refuses), and the space lines go: NSIS writes "32.5 MB" with a decimal
# point whatever the language, and a program of a few megabytes needs no such line.
set(CPACK_NSIS_DEFINES
    "Caption \\\"Instalace programu Obnova databáze\\\"\n  UninstallCaption \\\"Odinstalace programu Obnova databáze\\\"\n  SpaceTexts none\n  BrandingText \\\"Obnova databáze ${PROJECT_VERSION}\\\"")
set(CPACK_PACKAGE_EXECUTABLES "obnova" "Obnova databáze")
# The finish page offers to start the program.
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "obnova.exe")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_UNINSTALL_NAME "Odinstalovat")
# The uninstaller deletes every file the package installed, data\Vorn.set among them: the
# operator's settings are moved aside first and put back once the program files are gone
# (the hook below runs after the deletions).
# What the program wrote beside itself (its records and command files, ob.*) goes with it; data\
# stays.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "Rename \\\"$INSTDIR\\\\data\\\\Vorn.set\\\" \\\"$INSTDIR\\\\data\\\\Vorn.set.ponechat\\\"\n  Call un.UnregisterBackupType\n  Delete \\\"$INSTDIR\\\\ob.*\\\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "Rename \\\"$INSTDIR\\\\data\\\\Vorn.set.ponechat\\\" \\\"$INSTDIR\\\\data\\\\Vorn.set\\\"\n  DeleteRegKey /ifempty SHCTX \\\"Software\\\\${CPACK_PACKAGE_VENDOR}\\\"")
# An upgrade keeps the operator's settings too: data\Vorn.set is written only where none is.
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS
    "IfFileExists \\\"$INSTDIR\\\\data\\\\Vorn.set\\\" 0 +2\n  Rename \\\"$INSTDIR\\\\data\\\\Vorn.set\\\" \\\"$INSTDIR\\\\data\\\\Vorn.set.ponechat\\\"")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "IfFileExists \\\"$INSTDIR\\\\data\\\\Vorn.set.ponechat\\\" 0 +3\n  Delete \\\"$INSTDIR\\\\data\\\\Vorn.set\\\"\n  Rename \\\"$INSTDIR\\\\data\\\\Vorn.set.ponechat\\\" \\\"$INSTDIR\\\\data\\\\Vorn.set\\\"\n  Call RegisterBackupType\n  Call FindFirebirdTools")
# A backup (*.gbk) opens with the program: packaging/windows/Association.nsh. Whether the
# program will find Firebird's tools is said on the finish page: windows/FirebirdTools.nsh.

# CMake's own installer script is a 32-bit one that asks for administrator rights and, for an
# administrator's account, installs for all users; here it is told to install for the operator
# alone.
file(READ "${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in" template)
set(per_user_changes
    "RequestExecutionLevel admin" "RequestExecutionLevel user"
    "StrCpy $INSTDIR \"$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
    "StrCpy $INSTDIR \"@CPACK_NSIS_INSTALL_ROOT@\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\""
    "StrCmp $1 \"Admin\" 0 +4" "StrCmp $1 \"NeverAllUsers\" 0 +4"
    "StrCmp $1 \"Power\" 0 +4" "StrCmp $1 \"NeverAllUsers\" 0 +4"
    "noLM:\n    StrCpy $SV_ALLUSERS \"AllUsers\"" "noLM:\n    StrCpy $SV_ALLUSERS \"JustMe\""
    # The uninstaller works in the install's own (per-user) context, also for an administrator:
    # otherwise it looks for the shortcuts and the uninstall entry among all users' and leaves
    # the operator's own behind.
    "StrCmp $1 \"Admin\" 0 +3" "StrCmp $1 \"NeverAllUsers\" 0 +3"
    "StrCmp $1 \"Power\" 0 +3" "StrCmp $1 \"NeverAllUsers\" 0 +3"
    # An earlier per-user install is found where it was recorded, and replaced in place.
    "ReadRegStr $0 HKLM \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\" \"UninstallString\""
    "ReadRegStr $0 HKCU \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\" \"UninstallString\""
    # An upgrade is quiet and in place: no question (CPack's is English), and nothing is
    # uninstalled before the operator has confirmed; the new files replace the old ones in the
    # earlier install's folder, offered on the folder page, so that cancelling on any page
    # leaves the earlier install as it was. (An entry whose uninstaller is gone with its folder
    # is no install to replace.)
    "MessageBox MB_YESNOCANCEL|MB_ICONEXCLAMATION \\\n  \"@CPACK_NSIS_PACKAGE_NAME@ is already installed. $\\n$\\nDo you want to uninstall the old version before installing the new one?\" \\\n  /SD IDYES IDYES uninst IDNO inst\n  Abort"
    "Goto uninst"
    "ExecWait '\"$0\" /S _?=$3'"
    "IfFileExists \"$0\" 0 inst\n  StrCpy $INSTDIR $3\n  Call ObnovaSayUpgrade\n  Goto inst"
    # No licence page while the project carries no licence (CPack would show its placeholder).
    "@CPACK_NSIS_LICENSE_PAGE@" ""
    # The finish page says whether Firebird's tools were found, and where
    # (packaging/windows/FirebirdTools.nsh).
    "!insertmacro MUI_PAGE_FINISH" "!define MUI_FINISHPAGE_TEXT \"$ObnovaFirebirdText\"\n  !define MUI_FINISHPAGE_TEXT_LARGE\n  !insertmacro MUI_PAGE_FINISH"
    # The folder page says whether this is a new install or an upgrade in place
    # (packaging/windows/Pages.nsh), and the uninstaller's page that data\ stays.
    "!insertmacro MUI_PAGE_DIRECTORY" "!define MUI_PAGE_CUSTOMFUNCTION_PRE ObnovaSayNewInstall\n  !define MUI_DIRECTORYPAGE_TEXT_TOP \"$ObnovaDirectoryText\"\n  !insertmacro MUI_PAGE_DIRECTORY"
    "!insertmacro MUI_UNPAGE_CONFIRM" "!define MUI_UNCONFIRMPAGE_TEXT_TOP \"Odinstalace odstraní program Obnova databáze i jeho záznamy ve složce programu (soubory ob.*). Složka data s nastavením a databázemi zůstane zachována.\"\n  !insertmacro MUI_UNPAGE_CONFIRM"
    # The finish page starts the program by its plain path ("$INSTDIR\obnova.exe"), not
    # CPack's "$INSTDIR\.\obnova.exe".
    "@CPACK_NSIS_INSTALLER_MUI_FINISHPAGE_RUN_CODE@"
    "!define MUI_FINISHPAGE_RUN \"$INSTDIR\\@CPACK_NSIS_MUI_FINISHPAGE_RUN@\""
    # The publisher in Programs and Features is the program's makers, not the package's
    # lower-case name (which also names the registry key and stays).
    "Push \"Publisher\"\n  Push \"@CPACK_PACKAGE_VENDOR@\"" "Push \"Publisher\"\n  Push \"Vývojáři programu Obnova databáze\""
    # Czech names for every shortcut.
    "\\Uninstall.lnk" "\\Odinstalovat.lnk")
list(LENGTH per_user_changes count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET per_user_changes ${i} from)
    list(GET per_user_changes ${j} to)
    string(FIND "${template}" "${from}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "NSIS template of this CMake lacks: ${from}")
    endif()
    string(REPLACE "${from}" "${to}" template "${template}")
endforeach()
# A 64-bit installer, like the program it carries (and runnable where only 64-bit Windows
# programs run).
# The association's functions follow, once the target (and so the compressor) is settled.
string(REPLACE "RequestExecutionLevel user" "RequestExecutionLevel user\n  Target amd64-unicode\n  !include \"${CMAKE_CURRENT_SOURCE_DIR}/windows/Association.nsh\"\n  !include \"FileFunc.nsh\"\n  !include \"${CMAKE_CURRENT_SOURCE_DIR}/windows/FirebirdTools.nsh\"\n  !include \"${CMAKE_CURRENT_SOURCE_DIR}/windows/Pages.nsh\""
    template "${template}")
file(WRITE "${CMAKE_BINARY_DIR}/nsis/NSIS.template.in" "${template}")
set(CPACK_MODULE_PATH "${CMAKE_BINARY_DIR}/nsis")
