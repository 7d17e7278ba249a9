MenueEntrys:        DB 01h, 04h
MenueText:          DB '', 00h
                    DB 'A', 00h, 'A', 00h
MenueCmdPos:        DB 01h, 02h
MenueCmd:           DW 0001h
                    DW xxxxh, Los
