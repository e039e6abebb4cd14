second
