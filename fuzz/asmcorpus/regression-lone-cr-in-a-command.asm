; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 09h
; Menütexte
MenueText:          DB 'Don', 27h, 't', 00h, 'Ja', 00h
                    
; Offset e Liste der Kommandos in demenü be(Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 02h
; Kommandos: <= Menüanzahl => anz Adresse einer Routine
MenueCmd:           DW  D,J
                    
