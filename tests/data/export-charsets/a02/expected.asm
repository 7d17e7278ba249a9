; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 14h, 16h
; Menütexte
MenueText:          DB 'Gr', 0F6h, 0DFh, 'e w', 0E4h, 'hlen', 00h, 'Zur', 0FCh, 'ck', 00h
                    DB 'Ma', 0DFh, '', 00h, 'Temp. ', 0B0h, 'C', 00h, '', 0FCh, 'ber', 0Dh, 'all', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 02h, 03h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW 0001h, Back
                    DW SetMass, ShowTemp, Jump
                    
