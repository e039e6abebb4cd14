// Code page 437 to UTF-8, byte for byte against the C library's own table of the code page.
#include "textio/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace textio {
namespace {

// The buffer is sized for the worst case, three bytes for each byte, and then cut to the length
// returned: the single byte 0xA0 gets room for three and keeps two, C3 A1.
std::string Converted(std::string_view bytes) {
  std::string utf8(bytes.size() * kMaxUtf8Bytes, '\0');
  utf8.resize(CodePage437ToUtf8({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                utf8.data()));
  return utf8;
}

TEST(CodePage437, TheMissingAnswerLineReadsRight) {
  EXPECT_EQ(Converted("KELPA1.KI \xA0llom\xA0ny nem tal\xA0lhat\xA2!\r\n"),
            "KELPA1.KI \xC3\xA1llom\xC3\xA1ny nem tal\xC3\xA1lhat\xC3\xB3!\r\n");
  // The length 3 is given because a view built from the bare literal would end at its leading zero
  // byte and compare nothing.
  EXPECT_EQ(Converted(std::string_view("\0\x1A\x7F", 3)), std::string_view("\0\x1A\x7F", 3))
      << "ASCII and control bytes stay";
}

TEST(CodePage437, EveryByteOfTheUpperHalfAsTheCLibraryHasIt) {
  const iconv_t to_utf8 = ::iconv_open("UTF-8", "CP437");
  if (to_utf8 == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 in this C library";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* in_at = &in;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    // iconv moves out_at past what it wrote, so out_at - out is the length of the expected form,
    // which has no terminating zero.
    ASSERT_NE(::iconv(to_utf8, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1));
    EXPECT_EQ(Converted(std::string_view(&in, 1)),
              std::string_view(out, static_cast<std::size_t>(out_at - out)))
        << "byte " << std::hex << byte;
  }
  ::iconv_close(to_utf8);
}

}  // namespace
}  // namespace textio
