; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB CEh
; Menütexte
MenueText:          DB 'Eintrag mit einem recht langen Text, damit die Textlänge A0h erreicht', 00h, 'Eintrag mit einem recht langen Text, damit die Textlänge A0h erreicht', 00h, 'Ein weiterer Eintrag, der die Länge auf mehr als 160 Bytes bringt', 00h
                    
; x
MenueCmdPos:        DB 03h
; y
MenueCmd:           DW A, B, C
                    
