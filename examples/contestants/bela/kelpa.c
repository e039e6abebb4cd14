/* bela's KELPA, in C: faulty. It finds the path with the fewest steps, not the fewest group
   changes, and states the changes along that path. Its count is wrong wherever a longer path
   changes groups less often. */
#include <stdio.h>
#include <stdlib.h>

#define NO_PATH (-1)

static int vertex_count, *group_of, *first_neighbour, *neighbours;

/* Reads a number; 0 once the input ends or holds no number. */
static int Next(FILE *in) {
  int value = 0;
  if (fscanf(in, "%d", &value) != 1) return 0;
  return value;
}

static int InGraph(int v) { return v >= 1 && v <= vertex_count; }

/* Reads "kelpa.be": N G, G group lists each ended by 0, M, M edges, S T. Each vertex's
   neighbours are kept in the order the edges come. */
static void ReadGraph(FILE *in, int *start, int *goal) {
  int group, v, m, k, edge_count, *ends, *filled;
  vertex_count = Next(in);
  if (vertex_count < 0) vertex_count = 0;
  group = Next(in);
  group_of = calloc((size_t)vertex_count + 1, sizeof *group_of);
  for (k = 1; k <= group; ++k) {
    while ((v = Next(in)) != 0) {
      if (InGraph(v)) group_of[v] = k;
    }
  }
  m = Next(in);
  if (m < 0) m = 0;
  ends = calloc(2 * (size_t)m + 1, sizeof *ends);
  edge_count = 0;
  for (k = 0; k < m; ++k) {
    int a = Next(in), b = Next(in);
    if (!InGraph(a) || !InGraph(b)) continue;
    ends[2 * edge_count] = a;
    ends[2 * edge_count + 1] = b;
    ++edge_count;
  }
  *start = Next(in);
  *goal = Next(in);
  first_neighbour = calloc((size_t)vertex_count + 2, sizeof *first_neighbour);
  for (k = 0; k < 2 * edge_count; ++k) ++first_neighbour[ends[k] + 1];
  for (v = 1; v <= vertex_count + 1; ++v) first_neighbour[v] += first_neighbour[v - 1];
  neighbours = calloc(2 * (size_t)edge_count + 1, sizeof *neighbours);
  filled = calloc((size_t)vertex_count + 1, sizeof *filled);
  for (k = 0; k < edge_count; ++k) {
    int a = ends[2 * k], b = ends[2 * k + 1];
    neighbours[first_neighbour[a] + filled[a]++] = b;
    neighbours[first_neighbour[b] + filled[b]++] = a;
  }
  free(filled);
  free(ends);
}

int main(void) {
  FILE *in = fopen("kelpa.be", "rb"), *out = fopen("kelpa.ki", "wb");
  int start, goal, head = 0, tail = 0, v, k, length = 0, changes = 0, *parent, *queue, *path;
  if (in == NULL || out == NULL) return 1;
  ReadGraph(in, &start, &goal);
  if (start == goal) {
    fprintf(out, "0\r\n%d\r\n", start);
    return 0;
  }
  parent = malloc(((size_t)vertex_count + 1) * sizeof *parent);
  queue = malloc(((size_t)vertex_count + 1) * sizeof *queue);
  for (v = 0; v <= vertex_count; ++v) parent[v] = -1;
  if (InGraph(start)) {
    queue[tail++] = start;
    parent[start] = 0;
  }
  while (head < tail) {
    int u = queue[head++];
    for (k = first_neighbour[u]; k < first_neighbour[u + 1]; ++k) {
      if (parent[neighbours[k]] != -1) continue;
      parent[neighbours[k]] = u;
      queue[tail++] = neighbours[k];
    }
  }
  if (!InGraph(goal) || parent[goal] == -1) {
    fprintf(out, "%d\r\n", NO_PATH);
    return 0;
  }
  path = malloc(((size_t)vertex_count + 1) * sizeof *path);
  for (v = goal; v != start; v = parent[v]) path[length++] = v;
  path[length++] = start;
  for (k = 1; k < length; ++k) changes += group_of[path[k]] != group_of[path[k - 1]];
  fprintf(out, "%d\r\n", changes);
  for (k = length - 1; k >= 0; --k) fprintf(out, k == length - 1 ? "%d" : " %d", path[k]);
  fprintf(out, "\r\n");
  return 0;
}
