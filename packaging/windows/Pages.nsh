; The installer's and the uninstaller's own words, in Czech: whether the install is a new one or
; an upgrade of one in place (and that the settings and databases stay), and that uninstalling
; leaves the settings and databases.

Var ObnovaDirectoryText

; Set by .onInit: an earlier install of the operator's was found and is upgraded in its folder.
Function ObnovaSayUpgrade
  StrCpy $ObnovaDirectoryText "Program Obnova databáze je už nainstalován v této složce. Instalace ho aktualizuje; nastavení a databáze (složka data) zůstanou tak, jak jsou."
FunctionEnd

Function ObnovaSayNewInstall
  StrCmp $ObnovaDirectoryText "" 0 +2
    StrCpy $ObnovaDirectoryText "Program Obnova databáze bude nainstalován do této složky. Složka musí být zapisovatelná: program do ní ukládá své záznamy, a pracuje-li bez databázového serveru, i databáze (složka data)."
FunctionEnd
