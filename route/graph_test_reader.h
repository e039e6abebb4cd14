// Reading a KELPA test input, "KELPA" + test digit + ".BE" behind the test directory prefix,
// into a graph store. The file is the jury's: every step is checked, so a fault in it is a fatal
// stop, and every number is held against 0..65535 as soon as it is read.
#pragma once

#include <cstdint>
#include <string_view>

#include "route/graph_store.h"

namespace route {

/// The task's name: the first part of every file name of its tests and answers.
inline constexpr std::string_view kTaskName = "KELPA";

/// Reads test 1..15 into `graph`: N, G, the group lists, the edges, S and T. Only the groups of
/// listed vertices and bytes 0..N div 8 of rows 1..N are replaced; everything else keeps what an
/// earlier test left. Every fault is a fatal stop.
void ReadGraphTest(std::string_view test_prefix, std::uint8_t test, GraphStore& graph);

/// The same reading of the file `file_name` ("\" as the separator), for the programs that
/// read one test by a fixed name.
void ReadGraphFile(std::string_view file_name, GraphStore& graph);

}  // namespace route
