// The command line as one text: the program first, arguments quoted where
// they need it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Windows.h"

namespace {

TEST(CommandLine, ArgumentsAreQuotedWhereTheyNeedIt) {
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"Z:\\game\\pelvora.exe", {}, "Z:\\game\\pelvora.exe"},
      {"Z:\\my games\\pelvora.exe", {"-f"}, "\"Z:\\my games\\pelvora.exe\" -f"},
      {"p", {"-w", "two words", "x"}, "p -w \"two words\" x"},
      {"p", {""}, "p \"\""},
      {"p", {"tab\there"}, "p \"tab\there\""},
      {"p", {"say \"hi\""}, "p \"say \\\"hi\\\"\""},
      {"p", {"a\\b c\\"}, "p \"a\\b c\\\\\""},  // a closing backslash is doubled
      {"p", {"C:\\dir\\"}, "p C:\\dir\\"},      // unquoted backslashes stay
      {"p", {"x\\\"y"}, "p \"x\\\\\\\"y\""},    // a backslash before a quote doubles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Platform::Windows::JoinCommandLine(c.program, c.arguments), c.expected);
  }
}

TEST(CommandLine, StartsWithTheProgramsPath) {
  WCHAR path[1024];
  const DWORD n = GetModuleFileNameW(nullptr, path, 1024);
  ASSERT_GT(n, 0u);
  std::string program;
  for (DWORD i = 0; i < n; ++i) program += static_cast<char>(path[i]);  // the test's path is ASCII
  const char* line = GetCommandLineA();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::string(line).rfind(program, 0), 0u) << line;
  EXPECT_EQ(GetCommandLineA(), line);  // one text for the whole run
}

}  // namespace
