; von Hand
MenueEntrys:        DB 06h ; Start
                    DB 0Ch, 0Fh
MenueText:          DB 'Start', 00h ; Hauptmenü
                    DB 'Messen', 00h
                    DB 'Info', 00h, 'Spannung', 00h, 'Strom', 00h
MenueCmdPos:        DB 1, 2, 2
MenueCmd:           DW 1 ; Start
                    DW 0x2,	ShowInfo, MessU
                    DW MessI
