MenueEntrys: db 2
MenueText:
 db 0
MenueCmdPos: db 1,1
MenueCmd: dw 0,1,
 dw 0FFFFh
