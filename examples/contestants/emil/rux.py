# emil's RUX, in Python 3: faulty. Its least cost is right (dynamic programming over the pieces
# between two cut points), but it writes the cuts from left to right instead of in an order that
# attains that cost. Only tests where cutting from the left happens to be optimal earn the second
# point. The answer's lines end with CR LF: print and write end them with LF alone unless told.


def read_stick_points():
    """Reads rux.be: L, N, then N positions; returns 0, the positions sorted, and L."""
    with open("rux.be", "rb") as test:
        numbers = [int(word) for word in test.read().split()]
    length, count = numbers[0], numbers[1]
    return sorted([0] + numbers[2 : 2 + count] + [length])


def least_cost(points):
    """Shortest pieces first: each cut costs the length of the piece it cuts."""
    size = len(points)
    cost = [[0] * size for _ in range(size)]
    for span in range(2, size):
        for i in range(size - span):
            j = i + span
            best = min(cost[i][k] + cost[k][j] for k in range(i + 1, j))
            cost[i][j] = best + points[j] - points[i]
    return cost[0][size - 1]


points = read_stick_points()
with open("rux.ki", "w", newline="") as answer:
    answer.write(f"{least_cost(points)}\r\n")
    answer.write("".join(f"{position} " for position in points[1:-1]) + "\r\n")
