; Written by hand from the format description: a header "*NAME,description", then one line per
; family: angle, x-origin, y-origin, delta-x, delta-y, dash lengths.
*BRICK
0, 0,0, 0,.25
  90, 0,0, .25,.25, .25,-.25

*ANSI31, ANSI Iron, Brick, Stone masonry
45, 0,0, 0,.125
*DOTS,Dashes and dots
;[PrwScale=-2.5]
0, 0,0, .2,.2, .5,-.25,0,-.25

