; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 0Bh, 09h, 09h
; Menütexte
MenueText:          DB 'Groß', 00h, 'Klein', 00h
                    DB 'Ein', 0Dh, 0Ah, 'Aus', 00h
                    DB 'Ein', 0dh, 0ah, 'Aus', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 02h, 01h, 01h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW 0001h, 0002h
                    DW Z1
                    DW Z2
                    
