// Command lines for the frame and for the Gamebase framework. The input is
// split as it stands, and its lines are taken as a program's arguments: the
// command line the layer builds of them must split back into the same
// arguments where neither a quote nor a backslash stands in them (the two
// splitters know no escapes).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "core/Debug.h"
#include "fuzz/FuzzSupport.h"
#include "gamebase/Framework.h"
#include "platform/CommandLine.h"
#include "shell/Rondel.h"

namespace {

class Frame : public Rondel {
 public:
  bool Init() override { return true; }
  void Exit() override {}
  int Run() override { return 0; }
  bool HandleEvent(const RondelEvent&) override { return false; }
};

class App : public Vek::Gamebase::Framework {
 public:
  bool Initialize() override { return true; }
  bool Update() override { return true; }
};

bool IsSwitch(const Vek::string& argument) {
  return argument.Length() > 0 && (argument[0] == '-' || argument[0] == '/');
}

// Every switch among the arguments is found by its name.
template <class Has>
void CheckSwitches(const std::list<Vek::string>& arguments, Has has) {
  for (const Vek::string& argument : arguments)
    if (IsSwitch(argument) && std::memchr(argument.CStr(), 0, argument.Length()) == nullptr &&
        !has(argument.SubStringFrom(1)))
      __builtin_trap();
}

bool Same(const std::list<Vek::string>& split, const std::vector<std::string>& expected) {
  if (split.size() != expected.size()) return false;
  auto it = split.begin();
  for (const std::string& e : expected)
    if (*it++ != Vek::string(e.data(), static_cast<unsigned>(e.size()))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 15) return 0;
  static Frame* frame = [] {
    LogSettings::Instance().OutputMask = 0;
    return new Frame();  // lives as long as the process
  }();
  static App* app = new App();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Vek::string line(text.data(), static_cast<unsigned>(size));

  frame->ParseCommandLine(text.c_str());
  CheckSwitches(frame->Arguments(), [](const Vek::string& name) { return frame->HasSwitch(name.CStr()); });
  app->ParseCommandLine(line);
  CheckSwitches(app->Arguments(), [](const Vek::string& name) { return app->HasParameter(name.CStr()); });
  for (const Vek::string& argument : app->Arguments()) app->GetParameterValue(argument);

  std::vector<std::string> arguments;
  for (const std::string& piece : Fuzz::Split(data, size, "\n", 64)) {
    if (piece.empty() || piece.find_first_of(std::string("\"\\\0", 3)) != std::string::npos) continue;
    arguments.push_back(piece);
  }
  const std::string program = "Z:\\games\\pelvora.exe";
  const std::string joined = Platform::Windows::JoinCommandLine(program, arguments);
  arguments.insert(arguments.begin(), program);
  frame->ParseCommandLine(joined.c_str());
  if (!Same(frame->Arguments(), arguments)) __builtin_trap();
  app->ParseCommandLine(Vek::string(joined.data(), static_cast<unsigned>(joined.size())));
  if (!Same(app->Arguments(), arguments)) __builtin_trap();
  return 0;
}
