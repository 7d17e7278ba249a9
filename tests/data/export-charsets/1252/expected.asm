; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 14h, 16h
; Menütexte
MenueText:          DB 'Größe wählen', 00h, 'Zurück', 00h
                    DB 'Maß', 00h, 'Temp. °C', 00h, 'über', 0Dh, 'all', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 02h, 03h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW 0001h, Back
                    DW SetMass, ShowTemp, Jump
                    
