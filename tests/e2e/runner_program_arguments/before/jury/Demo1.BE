input
