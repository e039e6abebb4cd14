#include "solver/cut_answer.h"

#include <cassert>

#include "solver/checked_arithmetic.h"
#include "textio/io_error.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace solver {

void WriteCutAnswer(const CutProblem& problem, const CutSolution& solution) {
  textio::TextFile answer("the answer");
  textio::OpenForWriting(answer, kAnswerName);
  textio::CheckIo();
  textio::WriteNumber(answer, solution.LeastCost, 0);
  textio::WriteLineEnd(answer);
  textio::CheckIo();

  CutOrder order;
  ListCutOrder(solution, 0, static_cast<std::uint8_t>(CheckedAdd(problem.CutCount, 1)), order);
  assert(order.length == problem.CutCount && "the order holds every cut once");
  for (int t = 0; t < order.length; ++t) {
    textio::WriteNumber(answer, problem.StickPoints[order.cuts[t]], 1);
    textio::WriteChar(answer, ' ', 0);
    textio::CheckIo();
  }
  textio::WriteLineEnd(answer);
  textio::CheckIo();
  textio::CloseFile(answer);
  textio::CheckIo();
}

}  // namespace solver
