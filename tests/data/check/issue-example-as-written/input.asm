; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 0Dh, 1Fh
; Menütexte
MenueText:          DB 'Start', 00h, 'Ende', 00h, 'X', 00h
                    DB 'Info', 00h, 'Zwei', 00h, 'Drei', 00h, 'Vier', 00h, 'Fünf', 00h, 'Sechs', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 02h, 06h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW 0001h, Off
                    DW , a, b, 0002h, Init ;x, 	, 1+1
                    
