/*
 * Hashes bytes and files with SHA-256 through nettle, and compares two lists of components to put
 * their first difference into words. Strings and files both end in the same finishing step, so
 * their digests have one text form and can be compared. File digests are kept by path in a map,
 * filled in bulk by Take or on demand by Of, and an entry is never refreshed. The map has no lock:
 * Take's helper threads write only to a local vector, and calls on one object must not overlap.
 */
#include "contest/fingerprint.h"

#include <nettle/sha2.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <thread>

namespace contest {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadBlock = 1 << 16;
constexpr std::string_view kUnreadable = "unreadable";

std::string Hex(const std::array<std::uint8_t, SHA256_DIGEST_SIZE>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    // High half first: the byte 0xBA becomes "ba".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::string Finish(sha256_ctx& context) {
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  return Hex(digest);
}

std::string DigestOfFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Sha256(kUnreadable);
  sha256_ctx context;
  sha256_init(&context);
  std::vector<char> block(kReadBlock);
  // The last, short read sets the stream's fail state but still reports its bytes through gcount,
  // so they are hashed before the loop ends. A file of 70000 bytes is read as 65536 and then 4464.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    sha256_update(&context, static_cast<std::size_t>(in.gcount()),
                  reinterpret_cast<const std::uint8_t*>(block.data()));
  }
  // A read error midway drops the partial hash, so a truncated read never passes for the file's
  // content.
  if (in.bad()) return Sha256(kUnreadable);
  return Finish(context);
}

std::string Words(const std::string& name) {
  if (name == "tests") return "test inputs changed";
  if (name == "answers") return "expected answers changed";
  if (name == "memory") return "memory limit changed";
  if (name == "processes") return "process limit changed";
  if (name == "count") return "test count changed";
  return name + " changed";
}

}  // namespace

std::string Sha256(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  return Finish(context);
}

std::string WhatChanged(const Fingerprint& was, const Fingerprint& now) {
  // A new count changes which test files there are, too: the count is the cause to name.
  const auto changed = [&was](const Component& component) {
    return std::find(was.begin(), was.end(), component) == was.end();
  };
  const auto count = std::find_if(now.begin(), now.end(),
                                  [](const Component& c) { return c.name == "count"; });
  if (count != now.end() && changed(*count)) return Words(count->name);
  // The order of `now` decides which of several changes is named.
  for (const Component& component : now) {
    bool same = false;
    for (const Component& old : was) same = same || old == component;
    if (!same) return Words(component.name);
  }
  // Here `was` holds every component of `now`; a differing size means that it had others besides,
  // which have no words of their own.
  return was.size() == now.size() ? "" : "what the result was made from changed";
}

std::string FileDigests::Of(const fs::path& file) {
  const auto known = known_.find(file);
  if (known != known_.end()) return known->second;
  return known_[file] = DigestOfFile(file);
}

void FileDigests::Take(const std::vector<fs::path>& files, int threads) {
  std::vector<fs::path> unknown;
  for (const fs::path& file : files) {
    if (!known_.contains(file)) unknown.push_back(file);
  }
  // Sorting puts equal paths side by side, as std::unique needs to drop repeats.
  std::sort(unknown.begin(), unknown.end());
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  std::vector<std::string> digests(unknown.size());
  std::atomic<std::size_t> next{0};
  const auto hash = [&] {
    // The atomic counter gives each index to one thread, so no two write the same slot.
    for (std::size_t n = next++; n < unknown.size(); n = next++) digests[n] = DigestOfFile(unknown[n]);
  };
  // The threads hold every signal: a stop request is the main thread's to take.
  sigset_t all;
  sigset_t caller_mask;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so the signals are blocked before the helpers start
  // and the caller's mask is put back after.
  pthread_sigmask(SIG_SETMASK, &all, &caller_mask);
  std::vector<std::thread> helpers;
  // The calling thread counts as one: with `threads` 4 and 30 unknown files, three helpers start.
  // Zero or less counts as 1.
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                   unknown.size());
  for (std::size_t n = 1; n < wanted; ++n) helpers.emplace_back(hash);
  pthread_sigmask(SIG_SETMASK, &caller_mask, nullptr);
  hash();
  for (std::thread& helper : helpers) helper.join();
  for (std::size_t n = 0; n < unknown.size(); ++n) known_[unknown[n]] = std::move(digests[n]);
}

std::string FileDigests::OfAll(const std::vector<fs::path>& files) {
  std::string digests;
  // Every digest has 64 characters, so the joined text keeps the files' boundaries and order.
  for (const fs::path& file : files) digests += Of(file);
  return Sha256(digests);
}

}  // namespace contest
