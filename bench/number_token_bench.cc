// ReadNumber over large buffers of typical tokens, read through a text file from an in-memory
// host, against the baseline that only converts decimal digits on the same blocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/decimal_scanner.h"
#include "testing/memory_host.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/text_file.h"

namespace {

constexpr std::size_t kBufferBytes = 16 << 20;  // far beyond every cache
constexpr std::size_t kBlockBytes = 64 * 1024;

struct Tokens {
  std::string bytes;
  std::vector<std::int32_t> values;
};

std::uint32_t NextRandom(std::uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<std::uint32_t>(state >> 33);
}

// Fills the buffer with tokens made by `make` (which appends a token and returns its value),
// each followed by `separator`.
template <typename MakeToken>
Tokens FillBuffer(const std::string& separator, MakeToken make) {
  Tokens tokens;
  std::uint64_t state = 42;
  while (tokens.bytes.size() < kBufferBytes) {
    tokens.values.push_back(make(tokens.bytes, NextRandom(state)));
    tokens.bytes += separator;
  }
  return tokens;
}

std::int32_t ShortDecimal(std::string& bytes, std::uint32_t random) {
  const auto value = static_cast<std::int32_t>(1 + random % 1000);
  bytes += std::to_string(value);
  return value;
}

std::int32_t Hexadecimal(std::string& bytes, std::uint32_t random) {
  const std::uint32_t digits = 1 + random % 8;
  const std::uint32_t value = random & (digits == 8 ? 0xFFFFFFFFU : (1U << (4 * digits)) - 1);
  static const char kDigits[] = "0123456789abcdefABCDEF";
  bytes += '$';
  for (std::uint32_t d = digits; d-- > 0;) {
    const std::uint32_t nibble = (value >> (4 * d)) & 0xF;
    bytes += kDigits[nibble >= 10 && (random & (1U << d)) ? nibble + 6 : nibble];
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t LargeSigned(std::string& bytes, std::uint32_t random) {
  const auto value = static_cast<std::int32_t>(random);
  if (value >= 0) bytes += '+';
  bytes += std::to_string(value);
  return value;
}

const Tokens& ShortDecimals() {
  static const Tokens tokens = FillBuffer(" ", ShortDecimal);
  return tokens;
}

// Reads every token of `tokens` with ReadNumber, once per iteration.
void ReadAll(benchmark::State& state, const Tokens& tokens) {
  kit_testing::ScopedMemoryHost host;
  host->AddFile("numbers", tokens.bytes);
  for (auto _ : state) {
    textio::TextFile file;
    textio::OpenForReading(file, "numbers");
    std::int64_t sum = 0, expected = 0;
    for (const std::int32_t value : tokens.values) {
      sum += textio::ReadNumber(file);
      expected += value;
    }
    textio::CloseFile(file);
    if (textio::TakeIoError() != textio::kNoError || sum != expected) {
      state.SkipWithError("the tokens were not read as written");
      break;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tokens.bytes.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tokens.values.size()));
}

void BM_ReadNumber_ShortDecimalsOneBlank(benchmark::State& state) {
  ReadAll(state, ShortDecimals());
}
BENCHMARK(BM_ReadNumber_ShortDecimalsOneBlank);

void BM_ReadNumber_LongBlankRuns(benchmark::State& state) {
  static const Tokens tokens =
      FillBuffer(std::string(100, ' ') + "\t\t" + std::string(100, ' '), ShortDecimal);
  ReadAll(state, tokens);
}
BENCHMARK(BM_ReadNumber_LongBlankRuns);

void BM_ReadNumber_CrLfLines(benchmark::State& state) {
  static const Tokens tokens = FillBuffer("\r\n", ShortDecimal);
  ReadAll(state, tokens);
}
BENCHMARK(BM_ReadNumber_CrLfLines);

void BM_ReadNumber_Hexadecimal(benchmark::State& state) {
  static const Tokens tokens = FillBuffer(" ", Hexadecimal);
  ReadAll(state, tokens);
}
BENCHMARK(BM_ReadNumber_Hexadecimal);

void BM_ReadNumber_SignedTenDigits(benchmark::State& state) {
  static const Tokens tokens = FillBuffer(" ", LargeSigned);
  ReadAll(state, tokens);
}
BENCHMARK(BM_ReadNumber_SignedTenDigits);

// Records of two numbers and a line end, read as the test reader reads its edges.
void BM_ReadNumber_EdgeRecords(benchmark::State& state) {
  static const Tokens tokens = FillBuffer("\r\n", [](std::string& bytes, std::uint32_t random) {
    const std::int32_t a = ShortDecimal(bytes, random);
    bytes += ' ';
    return a + ShortDecimal(bytes, random >> 10);
  });
  kit_testing::ScopedMemoryHost host;
  host->AddFile("records", tokens.bytes);
  for (auto _ : state) {
    textio::TextFile file;
    textio::OpenForReading(file, "records");
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < tokens.values.size(); ++i) {
      sum += textio::ReadNumber(file);
      sum += textio::ReadNumber(file);
      textio::SkipLine(file);
    }
    textio::CloseFile(file);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tokens.bytes.size()));
}
BENCHMARK(BM_ReadNumber_EdgeRecords);

struct PathRead {
  std::int64_t sum = 0;
  std::int64_t count = 0;
};

// Times `read_path` over the path of short decimals held as the file "path", `leading` before
// it, and fails the benchmark when a pass does not read every number of the path.
template <typename ReadPath>
void TimePathReading(benchmark::State& state, const std::string& leading, ReadPath read_path) {
  const Tokens& tokens = ShortDecimals();
  kit_testing::ScopedMemoryHost host;
  host->AddFile("path", leading + tokens.bytes + "\r\n");
  for (auto _ : state) {
    textio::TextFile file;
    textio::OpenForReading(file, "path");
    const PathRead read = read_path(file);
    textio::CloseFile(file);
    if (read.count != static_cast<std::int64_t>(tokens.values.size())) {
      state.SkipWithError("the path was not read to its end");
      break;
    }
    benchmark::DoNotOptimize(read.sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tokens.bytes.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tokens.values.size()));
}

// The reading pattern of a path: a line-end test before every number, the error taken after it.
void BM_PathTokens_SeekLineEndAndReadNumber(benchmark::State& state) {
  TimePathReading(state, "", [](textio::TextFile& file) {
    PathRead read;
    while (!textio::SeekLineEnd(file)) {
      read.sum += textio::ReadNumber(file);
      if (textio::TakeIoError() != textio::kNoError) break;
      ++read.count;
    }
    return read;
  });
}
BENCHMARK(BM_PathTokens_SeekLineEndAndReadNumber);

// The same path read in runs of numbers, as a walk along a line takes them.
void BM_PathTokens_ReadLineNumbers(benchmark::State& state) {
  std::vector<std::int32_t> batch(4096);
  TimePathReading(state, " ", [&batch](textio::TextFile& file) {
    PathRead read;
    for (;;) {
      const textio::LineNumbers got = textio::ReadLineNumbers(file, batch);
      for (std::size_t i = 0; i < got.count; ++i) read.sum += batch[i];
      read.count += static_cast<std::int64_t>(got.count);
      if (got.line_ended || textio::TakeIoError() != textio::kNoError) break;
    }
    return read;
  });
}
BENCHMARK(BM_PathTokens_ReadLineNumbers);

// The floor: the same blocks copied as a read copies them, digits converted and nothing else.
void BM_Baseline_ConvertDecimals(benchmark::State& state) {
  const Tokens& tokens = ShortDecimals();
  std::vector<std::uint8_t> block(kBlockBytes);
  for (auto _ : state) {
    bench::DecimalScanner scanner;
    for (std::size_t at = 0; at < tokens.bytes.size(); at += kBlockBytes) {
      const std::size_t count = std::min(kBlockBytes, tokens.bytes.size() - at);
      std::memcpy(block.data(), tokens.bytes.data() + at, count);
      scanner.Scan(block.data(), count);
    }
    scanner.Finish();
    benchmark::DoNotOptimize(scanner.sum());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tokens.bytes.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tokens.values.size()));
}
BENCHMARK(BM_Baseline_ConvertDecimals);

}  // namespace
