10
three
2 4 7
