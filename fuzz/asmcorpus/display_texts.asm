; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 29h
; Menütexte
MenueText:          DB 'Strom', 00h, 'A :B', 00h, 'Ohne Doppelpunkt', 00h, 'Zeit:10', 00h, 'Last', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 05h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW A, B, C, D, E
                    
