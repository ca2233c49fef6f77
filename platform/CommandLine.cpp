/*
 * Rebuilds a single Windows-style command line from the separate arguments that Linux lists in
 * /proc/self/cmdline. The path from GetModuleFileNameW takes the place of the name the process was
 * started with, and pieces are quoted where needed so that they can be split again. The narrow
 * line is built on the first call and kept; the wide one is converted from it.
 */
#include "platform/CommandLine.h"

#include <fstream>
#include <iterator>

#include "platform/File.h"
#include "platform/internal/WideText.h"

namespace Platform::Windows {
namespace {

void AppendQuoted(std::string& out, const std::string& argument) {
  // An empty argument still gets quotes, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) {
    out += argument;
    return;
  }
  out += '"';
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes only escape when a double quote follows them.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');  // before the closing quote
  out += '"';
}

// The arguments the process was started with, its own name left out.
std::vector<std::string> ProcessArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  size_t start = all.find('\0');  // past the program's own name
  // Each start is the zero before an argument. For p, 0, a, 0, 0 the loop yields "a" and then an
  // empty argument, and stops at the last zero.
  while (start != std::string::npos && start + 1 < all.size()) {
    const size_t end = all.find('\0', start + 1);
    arguments.push_back(all.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
    start = end;
  }
  return arguments;
}

}  // namespace

std::string JoinCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line;
  AppendQuoted(line, program);
  for (const std::string& argument : arguments) {
    line += ' ';
    AppendQuoted(line, argument);
  }
  return line;
}

}  // namespace Platform::Windows

LPSTR GetCommandLineA() {
  static std::string* line = [] {
    WCHAR path[1024];
    const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    // A count equal to the buffer size means the path was cut off, so an empty program name is
    // used instead.
    const std::string program = Platform::Utf16ToUtf8(std::u16string_view(path, n < std::size(path) ? n : 0));
    return new std::string(Platform::Windows::JoinCommandLine(program, Platform::Windows::ProcessArguments()));
  }();  // never destroyed: callers keep the pointer
  return line->data();
}

LPWSTR GetCommandLineW() {
  static std::u16string* line = new std::u16string(Platform::Utf8ToUtf16(GetCommandLineA()));  // never destroyed
  return line->data();
}
