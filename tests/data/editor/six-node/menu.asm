; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 0Bh, 13h, 17h
; Menütexte
MenueText:          DB 'Start', 00h, 'Ende', 00h
                    DB 'Info', 00h, 'Einstellungen', 00h
                    DB 'Kontrast', 00h, 'Licht ein-aus', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 02h, 02h, 02h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW 0001h, PowerOff
                    DW ShowInfo, 0002h
                    DW SetContrast, ToggleLight
                    
