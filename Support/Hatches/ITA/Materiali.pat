; Retini di Ortivex: materiali da costruzione (formato come in Linee.pat).
*BRICK, Mattoni a correre
0, 0,0, 0,.25
90, 0,0, .25,.25, .25,-.25
*BLOCKWORK, Blocchi di calcestruzzo a correre
0, 0,0, 0,.4
90, 0,0, .4,.4, .4,-.4
*TILES, Piastrelle quadrate
0, 0,0, 0,.5
90, 0,0, 0,.5
*WOOD, Venatura del legno
0, 0,0, .0625,.09375, .25,-.0625,.125,-.0625
*CONCRETE, Calcestruzzo
45, 0,0, 0,.25, .125,-.125
45, .0625,0, 0,.25, 0,-.25
