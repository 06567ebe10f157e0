; A backup (*.gbk) opens with obnova, for the operator who installed it: a double click in
; Explorer starts "obnova.exe" "the backup", which opens the restore dialog on it. Written under
; HKCU\Software\Classes, as a per-user install may; .gbk is made to open with obnova only where
; no other program owns it already, and obnova is offered under "Open with" in any case. The
; uninstaller removes exactly what was added: never another program's claim on .gbk.
; "Ověřit zálohu" stands in Explorer's menu of every .gbk, whichever program opens it: the
; dialog on that backup, verifying it at once.

!define OBNOVA_PROGID "obnova.gbk"
!define OBNOVA_VERIFY_VERB "obnova.overit"

; Tells Explorer that the associations changed (SHCNE_ASSOCCHANGED).
!macro OBNOVA_ASSOCIATIONS_CHANGED
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

Function RegisterBackupType
  WriteRegStr HKCU "Software\Classes\${OBNOVA_PROGID}" "" "Záloha databáze Firebird"
  WriteRegStr HKCU "Software\Classes\${OBNOVA_PROGID}\DefaultIcon" "" "$INSTDIR\obnova.exe,0"
  WriteRegStr HKCU "Software\Classes\${OBNOVA_PROGID}\shell\open\command" "" \
    '"$INSTDIR\obnova.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\.gbk\OpenWithProgids" "${OBNOVA_PROGID}" ""
  WriteRegStr HKCU "Software\Classes\SystemFileAssociations\.gbk\shell\${OBNOVA_VERIFY_VERB}" "" \
    "Ověřit zálohu"
  WriteRegStr HKCU "Software\Classes\SystemFileAssociations\.gbk\shell\${OBNOVA_VERIFY_VERB}" \
    "Icon" "$INSTDIR\obnova.exe,0"
  WriteRegStr HKCU "Software\Classes\SystemFileAssociations\.gbk\shell\${OBNOVA_VERIFY_VERB}\command" \
    "" '"$INSTDIR\obnova.exe" --verify-window "%1"'
  ; The type's owner as this user sees it: the user's own classes over the machine's.
  ReadRegStr $0 HKCU "Software\Classes\.gbk" ""
  StrCmp $0 "" 0 +2
    ReadRegStr $0 HKLM "Software\Classes\.gbk" ""
  StrCmp $0 "" take
  StrCmp $0 "${OBNOVA_PROGID}" take done
  take:
    WriteRegStr HKCU "Software\Classes\.gbk" "" "${OBNOVA_PROGID}"
  done:
  !insertmacro OBNOVA_ASSOCIATIONS_CHANGED
FunctionEnd

Function un.UnregisterBackupType
  ReadRegStr $0 HKCU "Software\Classes\.gbk" ""
  StrCmp $0 "${OBNOVA_PROGID}" 0 +2
    DeleteRegValue HKCU "Software\Classes\.gbk" ""
  DeleteRegValue HKCU "Software\Classes\.gbk\OpenWithProgids" "${OBNOVA_PROGID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\.gbk\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\.gbk"
  DeleteRegKey HKCU "Software\Classes\${OBNOVA_PROGID}"
  DeleteRegKey HKCU "Software\Classes\SystemFileAssociations\.gbk\shell\${OBNOVA_VERIFY_VERB}"
  DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations\.gbk\shell"
  DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations\.gbk"
  DeleteRegKey /ifempty HKCU "Software\Classes\SystemFileAssociations"
  !insertmacro OBNOVA_ASSOCIATIONS_CHANGED
FunctionEnd
