;[PrwScale=3]
*DOTS,
;[PrwScale=-.5]
+45, .5, -.5, +.1, .2, 0, -.1, 0, -.1, 0, -.1, 0, -.1
*SOLID,Solid fill
0,0,0,0,1
