; Offset an dem der Text des Menüs beginnt (Textlänge des vorherigen Menüs)
MenueEntrys:        DB 09h, 0Ch, 0Ch, 0Ch, 0Ah, 0Ah, 0Ah, 0Ah, 0Ah, 0Ah, 0Ah, 0Ah, 0Ah
; Menütexte
MenueText:          DB 'A1', 00h, 'A2', 00h, 'A3', 00h
                    DB 'B11', 00h, 'B12', 00h, 'B13', 00h
                    DB 'B21', 00h, 'B22', 00h, 'B23', 00h
                    DB 'B31', 00h, 'B32', 00h, 'B33', 00h
                    DB 'C111', 00h, 'C112', 00h
                    DB 'C121', 00h, 'C122', 00h
                    DB 'C131', 00h, 'C132', 00h
                    DB 'C211', 00h, 'C212', 00h
                    DB 'C221', 00h, 'C222', 00h
                    DB 'C231', 00h, 'C232', 00h
                    DB 'C311', 00h, 'C312', 00h
                    DB 'C321', 00h, 'C322', 00h
                    DB 'C331', 00h, 'C332', 00h
                    
; Offset an dem die Liste der Kommandos in dem Menü beginnt (Anzahl der Menüpunkte des Menüs)
MenueCmdPos:        DB 03h, 03h, 03h, 03h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h
; Kommandos: <= Menüanzahl => anzuzeigendes Menü; > Menüanzahl => Adresse einer Routine
MenueCmd:           DW 0001h, 0003h, 0003h
                    DW 0004h, 0005h, 0006h
                    DW 0007h, 0008h, 0009h
                    DW 000Ah, 000Bh, 000Ch
                    DW R111, R112
                    DW R121, R122
                    DW R131, R132
                    DW R211, R212
                    DW R221, R222
                    DW R231, R232
                    DW R311, R312
                    DW R321, R322
                    DW R331, R332
                    
