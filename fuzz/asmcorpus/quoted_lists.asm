; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 06h, 29h
; Menütexte
MenueText:          DB 'Start', 00h
                    DB 'a , b', 00h, 'x, 0Ah', 00h, 'x, 0Dh', 00h, 'Ende', 13, 10, '', 00h, '', 0Ah, '', 00h, 'A', 0DH, 'B', 00h, '', 00h, 'Wert', 0ah, 'x', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 01h, 08h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW 0001h
                    DW A, B, C, D, E, F, xxxxh, G
                    
