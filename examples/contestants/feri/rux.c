/* feri's RUX, in C: faulty. Its least cost is right (dynamic programming over the pieces between
   two cut points), but it writes the cuts from left to right instead of in an order that attains
   that cost. Only tests where cutting from the left happens to be optimal earn the second point. */
#include <stdio.h>
#include <stdlib.h>

static int Ascending(const void *a, const void *b) {
  long long x = *(const long long *)a, y = *(const long long *)b;
  return (x > y) - (x < y);
}

int main(void) {
  FILE *in = fopen("rux.be", "rb"), *out = fopen("rux.ki", "wb");
  long long length = 0, *points, *cost;
  int count = 0, size, span, i, k;
  if (in == NULL || out == NULL) return 1;
  if (fscanf(in, "%lld %d", &length, &count) != 2 || count < 0) count = 0;
  /* 0, the positions sorted, and the length. */
  size = count + 2;
  points = calloc((size_t)size, sizeof *points);
  for (i = 1; i <= count; ++i) {
    if (fscanf(in, "%lld", &points[i]) != 1) points[i] = 0;
  }
  points[size - 1] = length;
  qsort(points, (size_t)size, sizeof *points, Ascending);
  /* cost[i * size + j]: the least cost of every cut strictly between points i and j. */
  cost = calloc((size_t)size * (size_t)size, sizeof *cost);
  for (span = 2; span < size; ++span) {
    for (i = 0; i + span < size; ++i) {
      int j = i + span;
      long long least = -1;
      for (k = i + 1; k < j; ++k) {
        long long both = cost[i * size + k] + cost[k * size + j];
        if (least < 0 || both < least) least = both;
      }
      cost[i * size + j] = least + points[j] - points[i];
    }
  }
  fprintf(out, "%lld\r\n", cost[size - 1]);
  for (k = 1; k + 1 < size; ++k) fprintf(out, "%lld ", points[k]);
  fprintf(out, "\r\n");
  return 0;
}
