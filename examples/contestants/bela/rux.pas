{ bela's RUX, in Pascal: faulty. Its least cost is right (dynamic programming over the pieces
  between two cut points), but it writes the cuts from left to right instead of in an order that
  attains that cost. Only tests where cutting from the left happens to be optimal earn the second
  point. The answer's lines end with CR LF: writeln would end them with LF alone. }
program Rux;

const
  CrLf = #13#10;

var
  test, answer: Text;
  points: array of Int64;
  cost: array of array of Int64;
  size: LongInt;

{ Reads rux.be: L, N, then N positions; the points are 0, the positions sorted, and L. }
procedure ReadStickPoints;
var
  length, held: Int64;
  count, i, j: LongInt;
begin
  Assign(test, 'rux.be');
  Reset(test);
  Read(test, length, count);
  size := count + 2;
  SetLength(points, size);
  points[0] := 0;
  for i := 1 to count do Read(test, points[i]);
  points[size - 1] := length;
  Close(test);
  for i := 1 to size - 1 do
  begin
    held := points[i];
    j := i - 1;
    while (j >= 0) and (points[j] > held) do
    begin
      points[j + 1] := points[j];
      Dec(j);
    end;
    points[j + 1] := held;
  end;
end;

{ cost[i][j]: the least cost of making every cut strictly between points i and j, shortest
  pieces first: each cut costs its piece's length. }
procedure SolvePieces;
var
  span, i, j, k: LongInt;
  least: Int64;
begin
  SetLength(cost, size, size);
  for span := 2 to size - 1 do
    for i := 0 to size - 1 - span do
    begin
      j := i + span;
      least := High(Int64);
      for k := i + 1 to j - 1 do
        if cost[i][k] + cost[k][j] < least then least := cost[i][k] + cost[k][j];
      cost[i][j] := least + points[j] - points[i];
    end;
end;

var
  k: LongInt;
begin
  ReadStickPoints;
  SolvePieces;
  Assign(answer, 'rux.ki');
  Rewrite(answer);
  Write(answer, cost[0][size - 1], CrLf);
  for k := 1 to size - 2 do Write(answer, points[k], ' ');
  Write(answer, CrLf);
  Close(answer);
end.
