MenueEntrys:        DB 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 04h, 78h
MenueText:          DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 'x', 00h, 'x', 00h
                    DB 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h
MenueCmdPos:        DB 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 02h, 78h
MenueCmd:           DW 0001h, xxxxh
                    DW 0002h, xxxxh
                    DW 0003h, xxxxh
                    DW 0004h, xxxxh
                    DW 0005h, xxxxh
                    DW 0006h, xxxxh
                    DW 0007h, xxxxh
                    DW 0008h, xxxxh
                    DW 0009h, xxxxh
                    DW 000Ah, xxxxh
                    DW 000Bh, xxxxh
                    DW 000Ch, xxxxh
                    DW 000Dh, xxxxh
                    DW 000Eh, xxxxh
                    DW 000Fh, xxxxh
                    DW 0010h, xxxxh
                    DW 0011h, xxxxh
                    DW 0012h, xxxxh
                    DW 0013h, xxxxh
                    DW 0014h, xxxxh
                    DW 0015h, xxxxh
                    DW 0016h, xxxxh
                    DW 0017h, xxxxh
                    DW 0018h, xxxxh
                    DW 0019h, xxxxh
                    DW 001Ah, xxxxh
                    DW 001Bh, xxxxh
                    DW 001Ch, xxxxh
                    DW 001Dh, xxxxh
                    DW 001Eh, xxxxh
                    DW 001Fh, xxxxh
                    DW 0020h, xxxxh
                    DW 0021h, xxxxh
                    DW 0022h, xxxxh
                    DW 0023h, xxxxh
                    DW 0024h, xxxxh
                    DW xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh, xxxxh
