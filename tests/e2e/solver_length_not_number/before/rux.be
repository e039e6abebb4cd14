ten
0
