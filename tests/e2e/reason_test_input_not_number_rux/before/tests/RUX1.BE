10
3
2 4 seven
