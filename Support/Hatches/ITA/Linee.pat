; Retini di Ortivex: linee. Un'intestazione "*NOME, descrizione", poi una famiglia di linee per riga:
; angolo, origine x, origine y, delta x, delta y[, lunghezze dei tratti]. Lunghezze in unita' del disegno.
*HORIZONTAL, Linee orizzontali
0, 0,0, 0,.125
*VERTICAL, Linee verticali
90, 0,0, 0,.125
*DIAGONAL, Linee a 45 gradi
45, 0,0, 0,.125
*GRID, Griglia quadrata
0, 0,0, 0,.125
90, 0,0, 0,.125
*DIAGGRID, Griglia a 45 gradi
45, 0,0, 0,.125
135, 0,0, 0,.125
*DASHED, Linee tratteggiate
0, 0,0, .0625,.125, .125,-.0625
