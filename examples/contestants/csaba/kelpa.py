# csaba's KELPA, in Python 3: faulty. Its count is right, but it writes only the vertices where
# the path enters a new group, as if a group could be crossed in one step. Wherever two of those
# are not neighbours, the path has a missing edge.
# The answer's lines end with CR LF: print and write end them with LF alone unless told.
from collections import deque

NO_PATH = -1


def read_graph():
    """Reads kelpa.be: N G, G group lists each ended by 0, M, M edges, S T."""
    with open("kelpa.be", "rb") as test:
        numbers = iter([int(word) for word in test.read().split()] + [0] * 4)
    vertex_count = max(next(numbers), 0)
    group_count = next(numbers)
    group_of = [0] * (vertex_count + 1)
    neighbours = [[] for _ in range(vertex_count + 1)]
    for group in range(1, group_count + 1):
        for v in iter(lambda: next(numbers, 0), 0):
            if 1 <= v <= vertex_count:
                group_of[v] = group
    for _ in range(next(numbers)):
        a, b = next(numbers, 0), next(numbers, 0)
        if 1 <= a <= vertex_count and 1 <= b <= vertex_count:
            neighbours[a].append(b)
            neighbours[b].append(a)
    start, goal = next(numbers, 0), next(numbers, 0)
    return vertex_count, group_of, neighbours, start, goal


def least_changes(vertex_count, group_of, neighbours, start, goal):
    """0-1 breadth-first search: a step inside a group costs 0, a step between groups 1."""
    parent = [0] * (vertex_count + 1)
    if start == goal:
        return 0, parent
    if not (1 <= start <= vertex_count and 1 <= goal <= vertex_count):
        return NO_PATH, parent
    changes = [None] * (vertex_count + 1)
    changes[start] = 0
    queue = deque([start])
    while queue:
        u = queue.popleft()
        for v in neighbours[u]:
            cost = 0 if group_of[u] == group_of[v] else 1
            if changes[v] is not None and changes[u] + cost >= changes[v]:
                continue
            changes[v] = changes[u] + cost
            parent[v] = u
            if cost == 0:
                queue.appendleft(v)
            else:
                queue.append(v)
    return (NO_PATH if changes[goal] is None else changes[goal]), parent


def main():
    vertex_count, group_of, neighbours, start, goal = read_graph()
    changes, parent = least_changes(vertex_count, group_of, neighbours, start, goal)
    with open("kelpa.ki", "w", newline="") as answer:
        answer.write(f"{changes}\r\n")
        if changes == NO_PATH:
            return
        path = [goal]
        while path[-1] != start:
            path.append(parent[path[-1]])
        path.reverse()
        entries = [path[0]]
        for before, v in zip(path, path[1:]):
            if group_of[v] != group_of[before]:
                entries.append(v)
        if entries[-1] != path[-1]:
            entries.append(path[-1])
        answer.write(" ".join(map(str, entries)) + "\r\n")


main()
