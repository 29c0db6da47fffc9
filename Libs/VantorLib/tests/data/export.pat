;; Hatch patterns of the DXF export tests, written by hand after the pattern-file description:
;; a header "*NAME, description", then one family per line:
;; angle, x-origin, y-origin, shift, spacing [, dash lengths ...]
*SOLID, Solid fill
45, 0,0, 0,.125
*ANSI31, ANSI Iron, Brick, Stone masonry
45, 0,0, 0,.125
*NET3, Network pattern 0-60-120
0, 0,0, 0,.125
60, 0,0, 0,.125
120, 0,0, 0,.125
*DASHDOT, Dashes and dots
30, .5,-.25, .2,.5, .5,-.25,0,-.25
