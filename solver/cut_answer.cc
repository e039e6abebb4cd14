/*
 * Turns a solved problem into the answer file: the solution is unrolled into cutting order,
 * indices become positions, and the I/O state is checked as the text goes out.
 */
#include "solver/cut_answer.h"

#include <array>
#include <cassert>

#include "solver/checked_arithmetic.h"
#include "textio/io_error.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace solver {

void WriteCutAnswer(const CutProblem& problem, const CutSolution& solution) {
  CutOrder order;
  // The bounds lie just outside the cuts: 3 cuts give 0 and 4, around indices 1 to 3.
  ListCutOrder(solution, 0, static_cast<std::uint8_t>(CheckedAdd(problem.CutCount, 1)), order);
  assert(order.length == problem.CutCount && "the order holds every cut once");
  std::array<std::int32_t, kMaxCuts> cuts{};
  // For points 2 4 7, the order 2 1 3 becomes 4 2 7.
  for (int t = 0; t < order.length; ++t) cuts[t] = problem.StickPoints[order.cuts[t]];
  WriteCutAnswerFile(kAnswerName, solution.LeastCost, std::span(cuts).first(order.length));
}

void WriteCutAnswerFile(std::string_view file_name, std::int32_t least_cost,
                        std::span<const std::int32_t> cuts_in_order) {
  textio::TextFile answer("the answer");
  textio::OpenForWriting(answer, file_name);
  textio::CheckIo();
  textio::WriteNumber(answer, least_cost, 0);
  textio::WriteLineEnd(answer);
  textio::CheckIo();
  for (const std::int32_t cut : cuts_in_order) {
    textio::WriteNumber(answer, cut, 1);
    textio::WriteChar(answer, ' ', 0);
    textio::CheckIo();
  }
  // Without cuts the loop writes nothing, and this leaves an empty second line.
  textio::WriteLineEnd(answer);
  textio::CheckIo();
  textio::CloseFile(answer);
  textio::CheckIo();
}

}  // namespace solver
