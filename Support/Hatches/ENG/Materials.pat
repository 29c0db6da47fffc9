; Ortivex hatch patterns: building materials (format as in Lines.pat).
*BRICK, Brick courses in stretcher bond
0, 0,0, 0,.25
90, 0,0, .25,.25, .25,-.25
*BLOCKWORK, Concrete blocks in stretcher bond
0, 0,0, 0,.4
90, 0,0, .4,.4, .4,-.4
*TILES, Square tiles
0, 0,0, 0,.5
90, 0,0, 0,.5
*WOOD, Wood grain
0, 0,0, .0625,.09375, .25,-.0625,.125,-.0625
*CONCRETE, Concrete
45, 0,0, 0,.25, .125,-.125
45, .0625,0, 0,.25, 0,-.25
