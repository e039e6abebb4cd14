{ dora's KELPA, in Pascal: faulty. It measures the path by walking back from the goal before it
  writes anything, and never asks whether the goal was reached. With no path the walk never ends.
  The answer's lines end with CR LF: writeln would end them with LF alone. }
program Kelpa;

const
  NoPath = -1;
  CrLf = #13#10;

var
  test, answer: Text;
  vertexCount, groupCount, edgeCount, start, goal: LongInt;
  groupOf, firstNeighbour, neighbours, parent, changes: array of LongInt;
  leastChanges: LongInt;

{ The next number of the test; 0 once it ends. }
function NextNumber: LongInt;
var
  value: LongInt;
begin
  value := 0;
  if not SeekEof(test) then Read(test, value);
  NextNumber := value;
end;

function InGraph(v: LongInt): Boolean;
begin
  InGraph := (v >= 1) and (v <= vertexCount);
end;

{ Reads kelpa.be: N G, G group lists each ended by 0, M, M edges, S T. Each vertex's neighbours
  are kept in the order the edges come. }
procedure ReadGraph;
var
  group, v, m, k, a, b: LongInt;
  ends, filled: array of LongInt;
begin
  Assign(test, 'kelpa.be');
  Reset(test);
  vertexCount := NextNumber;
  if vertexCount < 0 then vertexCount := 0;
  groupCount := NextNumber;
  SetLength(groupOf, vertexCount + 1);
  for group := 1 to groupCount do
  begin
    v := NextNumber;
    while v <> 0 do
    begin
      if InGraph(v) then groupOf[v] := group;
      v := NextNumber;
    end;
  end;
  m := NextNumber;
  if m < 0 then m := 0;
  SetLength(ends, 2 * m + 1);
  edgeCount := 0;
  for k := 1 to m do
  begin
    a := NextNumber;
    b := NextNumber;
    if InGraph(a) and InGraph(b) then
    begin
      ends[2 * edgeCount] := a;
      ends[2 * edgeCount + 1] := b;
      Inc(edgeCount);
    end;
  end;
  start := NextNumber;
  goal := NextNumber;
  Close(test);
  SetLength(firstNeighbour, vertexCount + 2);
  for k := 0 to 2 * edgeCount - 1 do Inc(firstNeighbour[ends[k] + 1]);
  for v := 1 to vertexCount + 1 do Inc(firstNeighbour[v], firstNeighbour[v - 1]);
  SetLength(neighbours, 2 * edgeCount + 1);
  SetLength(filled, vertexCount + 1);
  for k := 0 to edgeCount - 1 do
  begin
    a := ends[2 * k];
    b := ends[2 * k + 1];
    neighbours[firstNeighbour[a] + filled[a]] := b;
    Inc(filled[a]);
    neighbours[firstNeighbour[b] + filled[b]] := a;
    Inc(filled[b]);
  end;
end;

{ 0-1 breadth-first search: a step inside a group costs 0, a step between groups 1, so a vertex
  leaves the queue first with its least count. The queue is a ring: a vertex is put in again only
  when its count falls. }
procedure FindLeastChanges;
const
  Unreached = High(LongInt);
var
  queue: array of LongInt;
  size, head, count, u, v, k, cost: LongInt;
begin
  SetLength(parent, vertexCount + 1);
  leastChanges := NoPath;
  if start = goal then
  begin
    leastChanges := 0;
    Exit;
  end;
  if not InGraph(start) or not InGraph(goal) then Exit;
  SetLength(changes, vertexCount + 1);
  for v := 0 to vertexCount do changes[v] := Unreached;
  size := 4 * (2 * edgeCount + vertexCount) + 16;
  SetLength(queue, size);
  head := 0;
  count := 1;
  queue[0] := start;
  changes[start] := 0;
  while count > 0 do
  begin
    u := queue[head];
    head := (head + 1) mod size;
    Dec(count);
    for k := firstNeighbour[u] to firstNeighbour[u + 1] - 1 do
    begin
      v := neighbours[k];
      if groupOf[u] = groupOf[v] then cost := 0 else cost := 1;
      if changes[u] + cost >= changes[v] then Continue;
      changes[v] := changes[u] + cost;
      parent[v] := u;
      if cost = 0 then
      begin
        head := (head + size - 1) mod size;
        queue[head] := v;
      end
      else
        queue[(head + count) mod size] := v;
      Inc(count);
    end;
  end;
  if changes[goal] <> Unreached then leastChanges := changes[goal];
end;

procedure WriteAnswer;
var
  path: array of LongInt;
  length, v, k: LongInt;
begin
  Assign(answer, 'kelpa.ki');
  Rewrite(answer);
  Write(answer, leastChanges, CrLf);
  if leastChanges <> NoPath then
  begin
    SetLength(path, vertexCount + 2);
    length := 0;
    v := goal;
    while v <> start do
    begin
      path[length] := v;
      Inc(length);
      v := parent[v];
    end;
    path[length] := start;
    for k := length downto 0 do
    begin
      if k < length then Write(answer, ' ');
      Write(answer, path[k]);
    end;
    Write(answer, CrLf);
  end;
  Close(answer);
end;

var
  v, steps: LongInt;
begin
  ReadGraph;
  FindLeastChanges;
  { The unreached goal's parent is 0, and 0's parent is 0 again. }
  steps := 0;
  v := goal;
  while v <> start do
  begin
    Inc(steps);
    v := parent[v];
  end;
  WriteAnswer;
end.
