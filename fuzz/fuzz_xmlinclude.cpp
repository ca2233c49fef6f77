// Schema files that include others: the input is a main schema and up to
// three further files, each after a line "--" and starting with a line that
// holds its name. They are written into a folder of their own (a fresh one
// each run, since a file is included at most once per process) and the main
// one is loaded by name, so its includes are read from real files; what
// loads is written out and read again.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Debug.h"
#include "core/XML.h"
#include "fuzz/FuzzSupport.h"
#include "platform/testing/Faults.h"
#include "platform/testing/TempFolder.h"

namespace {

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // Includes name files relative to the including one: keep them inside the
  // run's folder.
  if (std::string_view(reinterpret_cast<const char*>(data), size).find("..") != std::string_view::npos) return 0;
  static const bool quiet = [] {
    LogSettings::Instance().OutputMask = 0;
    return true;
  }();
  (void)quiet;
  static Platform::Test::TempFolder folder;  // removed at exit
  static unsigned long run = 0;
  const std::string dir = "r" + std::to_string(run++);
  if (!folder.MakeFolder(dir)) return 0;

  const std::vector<std::string> pieces = Fuzz::Split(data, size, "\n--\n", 4);
  bool written = folder.WriteFile(dir + "/main.xsd", pieces[0]);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::size_t end = pieces[i].find('\n');
    const std::string name = pieces[i].substr(0, end);
    if (end == std::string::npos || !ValidName(name) || name == "main.xsd") continue;
    written = folder.WriteFile(dir + "/" + name, pieces[i].substr(end + 1)) && written;
  }
  if (written) {
    XML schema(true);
    if (schema.Load(folder.Windows(dir + "/main.xsd").c_str())) {
      const Vek::string text = schema.ToString(2, true);
      // Read again from text, the includes have no folder to be found in:
      // keep them off the disk.
      Platform::Faults::Fail("CreateFileW", 5, Platform::Faults::kAlways);
      XML again(true);
      again.Parse(text.CStr(), text.Length());
      Platform::Faults::Clear("CreateFileW");
    }
    XML plain;
    plain.Load(folder.Windows(dir + "/main.xsd").c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder.Host() + "/" + dir, ignored);
  return 0;
}
