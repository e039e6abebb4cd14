// The state that a program of the kit keeps for its whole run, all of it, one line each: what it
// holds, where it lives, and who reaches it. Each item is private to its file and reached only
// through that file's routines; none has a constructor that runs before main, and none is
// freed. Whatever is not listed here lives in a call (the grading run's test directory prefix,
// answer files and score table live in RunGrading) or in an object that its caller owns.
//
// Kept by every program:
//   pending_code        io_error.cc     the pending I/O error: kNoError or the last failing code
//   argument_count,    arguments.cc    the program's arguments, for ArgumentText
//   argument_values
//   program_name        stop_reason.cc  the first word of every reason and warning
//   note                stop_reason.cc  what the last failing file step was, on which file, why
//   innermost_activity  stop_reason.cc  the file being read, which a range check's reason names
//   ReasonLine's line   stop_reason.cc  the reason line last made, which a stop writes out
//   stopping            fatal_stop.cc   a fatal stop under way: a stop inside it ends at once
//   last_failure, taken host_posix.cc   the host's own words on its last failure, and their copy
//   operating_system    host_posix.cc   the operating system's host (it keeps nothing itself)
//   standard_output     text_file.cc    standard output, open all run, with its held text, and
//                                       whether it is a terminal (decided per current host)
//
// Kept by route_grader and route_solver above textio: KELPA's graph store, Graph() in
// route/graph_store.h, whose 1000 rows are obtained once and never released.
//
// Test seams, which the graders and the solvers never set:
//   test_host           host_posix.cc   the host that SetHost put in place of the operating
//                                       system's: tests and fuzz targets only
//   observers           fatal_stop.cc   how many FatalStopObservers live; while one does, a
//                                       fatal stop throws: tests, fuzz targets and test_checker
//
// The host is set up for the run by StartHost (host.h), the first step of every main.
#pragma once
