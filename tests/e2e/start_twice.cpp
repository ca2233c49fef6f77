// The start of the layer with an input script it cannot play, called twice in
// one program: each call fails with the script's reason and leaves nothing
// started, so the second call does not answer true over a script that never
// runs. A script it can play then starts the layer.
//
//   start_twice WORK_DIR (made when missing)
// Exit code 0 when all of that holds; the reasons on stderr otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Start.h"

namespace {

int g_failures = 0;

void Expect(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  ++g_failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: start_twice WORK_DIR\n");
    return 2;
  }
  const std::string work = argv[1];
  std::error_code error;
  std::filesystem::create_directories(work, error);
  struct Case {
    const char* name;
    const char* text;  // null: the script file does not exist
    const char* said;  // a part of the reason
  };
  const Case cases[] = {
      {"missing.script", nullptr, "cannot read the script"},
      {"unknown.script", "5 jump A\n", "unknown command \"jump\""},
  };
  for (const Case& c : cases) {
    const std::string script = work + "/" + c.name;
    std::remove(script.c_str());
    if (c.text) std::ofstream(script) << c.text;
    setenv("PELVORA_SCRIPT", script.c_str(), 1);
    for (int call = 1; call <= 2; ++call) {
      const std::string where = std::string(c.name) + ", call " + std::to_string(call) + ": ";
      Expect(!Platform::Start("headless"), where + "the start answered true");
      Expect(!Platform::Started(), where + "the failed start left a host started");
      Expect(Platform::StartError().find(c.said) != std::string::npos,
             where + "the reason \"" + Platform::StartError() + "\" does not say: " + c.said);
    }
  }
  const std::string good = work + "/good.script";
  std::ofstream(good) << "5 press SPACE\n";
  setenv("PELVORA_SCRIPT", good.c_str(), 1);
  setenv("PELVORA_FRAMES", (work + "/frames").c_str(), 1);
  Expect(Platform::Start("headless"), "a script that can be played did not start the layer: " + Platform::StartError());
  Expect(Platform::Started() && Platform::StartError().empty(), "the good start left no host or a reason");
  if (g_failures == 0) std::printf("each failed start left nothing started; a good script then started the layer\n");
  return g_failures == 0 ? 0 : 1;
}
