// The layer's text conversions at the host boundary.
#include "platform/internal/WideText.h"

#include <gtest/gtest.h>

namespace {

TEST(WideText, Cp1252BecomesUtf8) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"Fehler/Error", "Fehler/Error"},
      {"Couldn\xB4t", "Couldn\xC2\xB4t"},  // acute accent, from Latin-1
      {"M\xE4rz", "M\xC3\xA4rz"},
      {"\x80 \x85 \x9F", "\xE2\x82\xAC \xE2\x80\xA6 \xC5\xB8"},  // euro, ellipsis, Y with diaeresis
      {"\x81\x8D\x8F\x90\x9D", r + r + r + r + r},               // the bytes the code page leaves empty
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::Cp1252ToUtf8(c.in), c.out) << c.in;
}

TEST(WideText, Utf16RoundTripsAndBrokenInputIsReplaced) {
  const std::u16string text = u"Gr\u00FC\u00DFe \u20AC \U0001F600";
  EXPECT_EQ(Platform::Utf8ToUtf16(Platform::Utf16ToUtf8(text)), text);
  EXPECT_EQ(Platform::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_EQ(Platform::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // an overlong slash
  EXPECT_EQ(Platform::Utf8ToUtf16("\xE2\x82"), u"\uFFFD");        // cut short
}

}  // namespace
