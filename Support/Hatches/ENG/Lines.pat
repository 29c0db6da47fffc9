; Ortivex hatch patterns: lines. A header "*NAME, description", then one line family a line:
; angle, x-origin, y-origin, delta-x, delta-y[, dash lengths]. Lengths in drawing units.
*HORIZONTAL, Horizontal lines
0, 0,0, 0,.125
*VERTICAL, Vertical lines
90, 0,0, 0,.125
*DIAGONAL, Lines at 45 degrees
45, 0,0, 0,.125
*GRID, Square grid
0, 0,0, 0,.125
90, 0,0, 0,.125
*DIAGGRID, Grid at 45 degrees
45, 0,0, 0,.125
135, 0,0, 0,.125
*DASHED, Dashed lines
0, 0,0, .0625,.125, .125,-.0625
