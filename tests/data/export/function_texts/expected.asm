; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 0Fh
; Menütexte
MenueText:          DB 'Eins', 00h, 'Zwei', 00h, 'Drei', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 03h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW X, xxxxh, F
                    
