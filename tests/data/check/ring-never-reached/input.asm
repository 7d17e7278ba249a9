; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 06h, 0Ch, 0Fh
; Menütexte
MenueText:          DB 'Start', 00h
                    DB 'Messen', 00h, 'Info', 00h
                    DB 'Spannung', 00h, 'Strom', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 01h, 02h, 02h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW ShowStart
                    DW 0002h, ShowInfo
                    DW 0001h, MessI
                    
