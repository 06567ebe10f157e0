; Whether obnova will find Firebird's tools (gbak, gfix) on this machine, said on the finish
; page in Czech, in one paragraph (the page ends its text at a line break): where Firebird registered its installation (the 64-bit view of the registry,
; then the 32-bit one; Firebird 2.5 and older keep the tools in bin\), Firebird's default
; folders, then PATH. The program looks in the same places (and first beside itself); the
; install goes on either way.

Var ObnovaFirebirdText

; $R0: a folder (without its last separator); sets $R1 to it when gbak.exe and gfix.exe stand
; in it or in its bin\.
Function ObnovaToolsIn
  StrCmp $R0 "" done
  StrCpy $R2 $R0 1 -1
  StrCmp $R2 "\" 0 +2
    StrCpy $R0 $R0 -1
  IfFileExists "$R0\gbak.exe" 0 bin
  IfFileExists "$R0\gfix.exe" 0 bin
    StrCpy $R1 $R0
    Goto done
  bin:
  IfFileExists "$R0\bin\gbak.exe" 0 done
  IfFileExists "$R0\bin\gfix.exe" 0 done
    StrCpy $R1 "$R0\bin"
  done:
FunctionEnd

;$R0 := $R0 with every "\" doubled: the finish page reads "\r", "\n" and "\t" in its text as
; line breaks and tabs, which a folder's name must not become.
Function ObnovaEscapeBackslashes
  StrCpy $R3 ""
  StrCpy $R4 0
  loop:
    StrCpy $R2 $R0 1 $R4
    StrCmp $R2 "" done
    StrCmp $R2 "\" 0 +2
      StrCpy $R3 "$R3\"
    StrCpy $R3 "$R3$R2"
    IntOp $R4 $R4 + 1
    Goto loop
  done:
  StrCpy $R0 $R3
FunctionEnd

Function FindFirebirdTools
  StrCpy $R1 ""
  SetRegView 64
  ReadRegStr $R0 HKLM "SOFTWARE\Firebird Project\Firebird Server\Instances" "DefaultInstance"
  Call ObnovaToolsIn
  StrCmp $R1 "" 0 found
  SetRegView 32
  ReadRegStr $R0 HKLM "SOFTWARE\Firebird Project\Firebird Server\Instances" "DefaultInstance"
  Call ObnovaToolsIn
  SetRegView default
  StrCmp $R1 "" 0 found
  ; The default folders, newest version first.
  !macro OBNOVA_DEFAULT_FOLDER ROOT VERSION
    StrCmp $R1 "" 0 +3
      StrCpy $R0 "${ROOT}\Firebird\Firebird_${VERSION}"
      Call ObnovaToolsIn
  !macroend
  !insertmacro OBNOVA_DEFAULT_FOLDER "$PROGRAMFILES64" "5_0"
  !insertmacro OBNOVA_DEFAULT_FOLDER "$PROGRAMFILES64" "4_0"
  !insertmacro OBNOVA_DEFAULT_FOLDER "$PROGRAMFILES64" "3_0"
  !insertmacro OBNOVA_DEFAULT_FOLDER "$PROGRAMFILES64" "2_5"
  !insertmacro OBNOVA_DEFAULT_FOLDER "$PROGRAMFILES32" "5_0"
  !insertmacro OBNOVA_DEFAULT_FOLDER "$PROGRAMFILES32" "4_0"
  !insertmacro OBNOVA_DEFAULT_FOLDER "$PROGRAMFILES32" "3_0"
  !insertmacro OBNOVA_DEFAULT_FOLDER "$PROGRAMFILES32" "2_5"
  StrCmp $R1 "" 0 found
  ; PATH, as Windows searches it.
  SearchPath $R0 "gbak.exe"
  StrCmp $R0 "" missing
  ${GetParent} $R0 $R0
  Call ObnovaToolsIn
  StrCmp $R1 "" missing found
  found:
    StrCpy $R0 $R1
    Call ObnovaEscapeBackslashes
    StrCpy $ObnovaFirebirdText "Nástroje Firebirdu (programy gbak a gfix) jsou ve složce $R0. Program je připraven k obnově databází."
    Goto said
  missing:
    StrCpy $R0 "$INSTDIR\data\Vorn.set"
    Call ObnovaEscapeBackslashes
    StrCpy $ObnovaFirebirdText "Nástroje Firebirdu (programy gbak a gfix) na tomto počítači nejsou a program je k obnově potřebuje. Nainstalujte Firebird (stačí jeho klientská část s nástroji), nebo zapište složku s nástroji do oddílu [NASTROJE] souboru $R0."
  said:
FunctionEnd
