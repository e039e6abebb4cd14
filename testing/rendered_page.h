// Test support: a web page as a browser builds it. Headless Chromium parses the page and writes
// its document out again, so that a test sees the tables a reader sees (a tag left open would
// move cells out of their rows) rather than the bytes that were written.
#pragma once

#include <filesystem>
#include <string>

namespace kit_testing {

/// The document of `page` after Chromium has parsed it; `profile` is a scratch folder for the
/// browser's profile, and the document is written beside it. Chromium's helper processes may
/// outlive it: a test that reaps its descendants ends them.
std::string RenderedPage(const std::filesystem::path& page, const std::filesystem::path& profile);

}  // namespace kit_testing
