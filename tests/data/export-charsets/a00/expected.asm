; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 14h, 16h
; Menütexte
MenueText:          DB 'Gr', 0EFh, 0E2h, 'e w', 0E1h, 'hlen', 00h, 'Zur', 0F5h, 'ck', 00h
                    DB 'Ma', 0E2h, '', 00h, 'Temp. ', 0DFh, 'C', 00h, '', 0F5h, 'ber', 0Dh, 'all', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 02h, 03h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW 0001h, Back
                    DW SetMass, ShowTemp, Jump
                    
