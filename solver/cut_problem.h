// The RUX test as the solver holds it: a stick of length L and its N cut positions, kept as the
// points of the stick 0, the positions in increasing order, L. The test is the jury's, so every
// fault in it stops the run; none of these routines touches the solver's answer file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace solver {

inline constexpr std::string_view kInputName = "rux.be";

inline constexpr std::int32_t kMaxLength = 10000;
/// N is read into 8 bits, so the count itself may lie up to 255; a run completes up to 100.
inline constexpr std::int32_t kMaxCountRead = 255;
inline constexpr int kMaxCuts = 100;
/// Point indices run from 0 (the left end) over the N positions to N + 1 (the right end).
inline constexpr int kMaxPointIndex = kMaxCuts + 1;
inline constexpr int kPointSlots = kMaxPointIndex + 1;

struct CutProblem {
  std::int16_t Length = 0;
  std::uint8_t CutCount = 0;
  /// Entry 0 is 0, entries 1..N the positions, entry N + 1 the length.
  std::array<std::int16_t, kPointSlots> StickPoints{};
};

/// Reads "rux.be" from the current directory (or the file `file_name`), every step in checked
/// mode, with the range checks (201) where each value is stored, then sorts the positions
/// (SortCutPositions).
void ReadCutInput(CutProblem& problem, std::string_view file_name = kInputName);

/// Sorts the positions 1..N into increasing order. A position that is not strictly between 0
/// and L, or that equals another, is a fatal stop with code 201: no order of cuts exists for it.
/// Entries 0 and N + 1 must hold 0 and L.
void SortCutPositions(CutProblem& problem);

}  // namespace solver
