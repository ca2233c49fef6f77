/*
 * Plays a text script against the program on the headless host, using presented pictures as its
 * clock. Begin reads the script and settings from the environment, fills the single Run and hooks
 * two observers. From then on each counted present is one step: due pictures are written, the
 * step's key and close events are delivered, and the headless clock is moved on. The run is over
 * when its window is destroyed, which writes the remaining pictures and unhooks the observers;
 * run.txt tells how it ended.
 */
#include "platform/internal/ScriptedRun.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/AsciiCase.h"
#include "platform/Time.h"
#include "platform/Windows.h"
#include "platform/host/Headless.h"
#include "platform/internal/Display.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/internal/HostEvents.h"
#include "platform/internal/Observers.h"
#include "platform/internal/WholeFile.h"

namespace Platform::ScriptedRun {
namespace {

// One scripted action. usage is filled only for Down and Up, name only for Frame.
struct Command {
  enum class Kind { Down, Up, Frame, Close };
  unsigned long step = 0;
  Kind kind = Kind::Down;
  int usage = 0;
  std::string name;
};

// A picture asked for but not yet written; it is due once the present count reaches atPresent.
struct Capture {
  unsigned long atPresent = 0;
  std::string name;
};

struct Run {
  bool active = false;
  std::vector<Command> commands;  // in the order of the script
  unsigned long limit = 0;
  unsigned stepMs = 50;
  std::filesystem::path frames;
  // The first window that presents while the run is active; presents and messages of other windows
  // are ignored.
  HWND window = nullptr;
  unsigned long presents = 0;
  std::vector<Capture> captures;
  // Set once run.txt holds the result, so the window's destruction does not overwrite "limit
  // reached" with "ended".
  bool ended = false;
};

Run& TheRun() {
  static Run* run = new Run();  // never destroyed: windows go during exit
  return *run;
}

// Turns a key name, in either case, into its usage number, or 0 when it is unknown. Names in the
// table come first, then letters, digits and F1 to F12, then a plain number: "c" gives 4 + 2 = 6
// and "F5" gives 57 + 5 = 62.
int UsageOf(std::string key) {
  for (char& c : key) c = Platform::AsciiUpper(c);
  static const std::map<std::string, int> named = {{"ESC", 41},       {"ENTER", 40},   {"TAB", 43},
                                                   {"BACKSPACE", 42}, {"SPACE", 44},   {"RIGHT", 79},
                                                   {"LEFT", 80},      {"DOWN", 81},    {"UP", 82},
                                                   {"KP_MINUS", 86},  {"KP_PLUS", 87}, {"LCTRL", 224},
                                                   {"LSHIFT", 225},   {"LALT", 226}};
  if (auto it = named.find(key); it != named.end()) return it->second;
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return 4 + (key[0] - 'A');
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') return 30 + (key[0] - '1');
  if (key == "0") return 39;
  if (key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) {
    const int n = std::atoi(key.c_str() + 1);
    if (n >= 1 && n <= 12) return 57 + n;
  }
  char* end = nullptr;
  // A single digit has already been taken as the key with that digit, so "5" gives 34, while usage
  // 5 has to be written "05".
  const long usage = std::strtol(key.c_str(), &end, 10);
  if (end != key.c_str() && *end == 0 && usage > 0 && usage < 256) return static_cast<int>(usage);
  return 0;
}

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  // The name becomes a file name in the frames folder. With no dot or slash let through, it cannot
  // name another folder.
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

std::string& LastError() {
  static std::string* error = new std::string();  // never destroyed, as the run
  return *error;
}

// Always returns false, so a caller can report and fail in one statement; the text stays available
// through Error.
bool Refuse(const std::string& why) {
  LastError() = "Scripted run: " + why;
  std::fprintf(stderr, "%s\n", LastError().c_str());
  return false;
}

bool ReadScript(const std::string& path, Run& run) {
  std::ifstream in(path);
  if (!in) return Refuse("cannot read the script " + path);
  std::string line;
  unsigned number = 0;
  unsigned long last = 0;
  bool limitGiven = false;
  while (std::getline(in, line)) {
    ++number;
    // Everything from '#' on is a comment. A line left without words is skipped, but still counts
    // in the line numbers of error messages.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string first, verb, argument, extra;
    if (!(words >> first)) continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (first == "limit") {
      if (!(words >> run.limit) || (words >> extra)) return Refuse(where + "limit wants one step number");
      limitGiven = true;
      continue;
    }
    char* end = nullptr;
    const unsigned long step = std::strtoul(first.c_str(), &end, 10);
    if (end == first.c_str() || *end != 0) return Refuse(where + "a line begins with its step number");
    // Missing words leave these strings empty, and the branches below refuse them: an empty key
    // has usage 0, an empty frame name is not valid and an empty verb is unknown.
    words >> verb;
    words >> argument;
    if (words >> extra) return Refuse(where + "too many words");
    Command c;
    c.step = step;
    if (verb == "down" || verb == "up" || verb == "press") {
      c.usage = UsageOf(argument);
      if (c.usage == 0) return Refuse(where + "unknown key \"" + argument + "\"");
      c.kind = verb == "up" ? Command::Kind::Up : Command::Kind::Down;
      run.commands.push_back(c);
      // A press is a down now and an up one step later, so the program gets a whole step with the
      // key held.
      if (verb == "press") {
        c.kind = Command::Kind::Up;
        c.step = step + 1;
        run.commands.push_back(c);
      }
    } else if (verb == "frame") {
      if (!ValidName(argument)) return Refuse(where + "a frame's name is letters, digits, '-' and '_'");
      c.kind = Command::Kind::Frame;
      c.name = argument;
      run.commands.push_back(c);
    } else if (verb == "close" && argument.empty()) {
      c.kind = Command::Kind::Close;
      run.commands.push_back(c);
    } else {
      return Refuse(where + "unknown command \"" + verb + "\"");
    }
    // For a press, c.step is already that of the release. A script whose last line presses a key
    // at step 10 thus has last = 11 and, without a limit line, ends at step 1211.
    if (c.step > last) last = c.step;
  }
  if (!limitGiven) run.limit = last + 1200;
  return true;
}

// Writes a file of the run's folder whole (platform/WholeFile.h); one that
// cannot be written is told on standard error.
void WriteRunFile(const Run& run, const std::string& name, const std::string& bytes) {
  const std::string path = (run.frames / name).string();
  if (const DWORD error = Internal::WriteWholeFile(path, bytes.data(), bytes.size(), 0666))
    std::fprintf(stderr, "Scripted run: cannot write %s (error %lu)\n", path.c_str(),
                 static_cast<unsigned long>(error));
}

void WriteText(const Run& run, const std::string& text) { WriteRunFile(run, "run.txt", text + "\n"); }

// The frame as the display shows it: the full-screen frame while the window
// is full screen, its own picture otherwise.
void WriteFrame(const Run& run, const std::string& name) {
  const Display::Fullscreen& fs = Display::FullscreenState();
  const auto& shownPictures = Host::TheHeadlessDisplay().shown;
  // Shown pictures are kept per window and mode. If nothing has been shown yet in the current
  // mode, no file is written.
  const auto it = shownPictures.find({run.window, fs.active && fs.window == run.window});
  if (it == shownPictures.end()) return;
  const Host::HeadlessShown* surface = &it->second;
  if (surface->width <= 0 || surface->height <= 0) return;
  std::string picture = "P6\n" + std::to_string(surface->width) + " " + std::to_string(surface->height) + "\n255\n";
  picture.reserve(picture.size() + static_cast<size_t>(surface->width) * static_cast<size_t>(surface->height) * 3);
  for (int y = 0; y < surface->height; ++y) {
    for (int x = 0; x < surface->width; ++x) {
      // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, the byte order
      // PPM wants: 0x00FF8040 is written as FF 80 40.
      const std::uint32_t p = surface->pixels[static_cast<size_t>(y) * surface->width + x];
      picture.push_back(static_cast<char>((p >> 16) & 0xFF));
      picture.push_back(static_cast<char>((p >> 8) & 0xFF));
      picture.push_back(static_cast<char>(p & 0xFF));
    }
  }
  WriteRunFile(run, name + ".ppm", picture);
}

// Writes the due pictures and keeps the others waiting. With `all` set nothing waits, because no
// further present will come once the window goes.
void TakeDueCaptures(Run& run, bool all) {
  std::vector<Capture> waiting;
  for (const Capture& c : run.captures) {
    if (all || c.atPresent <= run.presents)
      WriteFrame(run, c.name);
    else
      waiting.push_back(c);
  }
  run.captures = std::move(waiting);
}

// A step begins with each picture the program presents: its window's picture
// (once per pass, when the paint of the frame drawn in the pass before ends)
// or, in full screen, each flipped frame. The commands of the step are
// delivered next, before the loop's logic step; a frame asked for at a step
// is the picture presented with the next one.
void OnPresent(Run& run) {
  ++run.presents;
  // Must run before this step's commands, so that only pictures asked for in earlier steps are
  // written here.
  TakeDueCaptures(run, false);
  const unsigned long step = run.presents;
  // Walks the whole list in script order, so events of the same step arrive as written. Script
  // lines need not be sorted by step. The first present is step 1.
  for (const Command& c : run.commands) {
    if (c.step != step) continue;
    switch (c.kind) {
      case Command::Kind::Down:
      case Command::Kind::Up:
        Internal::ScriptEvent(Host::KeyEvent(run.window, c.usage, c.kind == Command::Kind::Down));
        break;
      // A frame at step 5 is queued for present 6 and written when that one arrives.
      case Command::Kind::Frame: run.captures.push_back({run.presents + 1, c.name}); break;
      case Command::Kind::Close:
        Internal::ScriptEvent(Host::WindowEvent(Host::HostEvent::Kind::Close, run.window));
        break;
    }
  }
  if (step == run.limit) {
    WriteText(run, "limit reached at step " + std::to_string(step));
    run.ended = true;
    Internal::ScriptEvent(Host::WindowEvent(Host::HostEvent::Kind::Close, run.window));
  }
  // The cast widens the value before the multiplication; 5000 ms is 5,000,000,000 ns, more than 32
  // bits hold.
  Host::TheHeadlessClock().uptimeNs += static_cast<std::uint64_t>(run.stepMs) * 1000000u;
}

void ObservePresent(HWND hwnd, bool fullscreen) {
  Run& run = TheRun();
  if (!run.active) return;
  if (run.window == nullptr) run.window = hwnd;
  if (hwnd != run.window) return;
  // What shows counts: the full-screen frames while the window is full
  // screen, its own picture otherwise.
  const Display::Fullscreen& fs = Display::FullscreenState();
  const bool showsFullscreen = fs.active && fs.window == hwnd;
  if (fullscreen == showsFullscreen) OnPresent(run);
}

void Observe(HWND hwnd, UINT message, WPARAM, LPARAM) {
  Run& run = TheRun();
  if (!run.active) return;
  if (message == WM_DESTROY && hwnd == run.window) {
    // Waiting pictures are written first, while the run still knows its window.
    TakeDueCaptures(run, true);
    if (!run.ended) WriteText(run, "ended at step " + std::to_string(run.presents));
    run.ended = true;
    run.active = false;
    Internal::TheObservers().message = nullptr;
    Internal::TheObservers().present = nullptr;
  }
}

}  // namespace

bool Begin() {
  // True means that the program may go on, also when there is nothing to play; false means that a
  // script was given but refused.
  if (std::string(Host::Current().Name()) != "headless") return true;
  const char* script = std::getenv("PELVORA_SCRIPT");
  if (script == nullptr || *script == 0) return true;
  Run& run = TheRun();
  run = Run();
  if (!ReadScript(script, run)) return false;
  const char* frames = std::getenv("PELVORA_FRAMES");
  run.frames = frames != nullptr && *frames != 0 ? frames : ".";
  std::error_code error;
  std::filesystem::create_directories(run.frames, error);
  // Only whether a folder is there in the end counts, so one that existed before is fine.
  if (!std::filesystem::is_directory(run.frames)) return Refuse("cannot make the frames folder " + run.frames.string());
  if (const char* ms = std::getenv("PELVORA_STEP_MS"); ms != nullptr && std::atoi(ms) > 0)
    run.stepMs = static_cast<unsigned>(std::atoi(ms));
  // Reached only after every check has passed, so a refused script leaves the observers unhooked.
  run.active = true;
  Internal::TheObservers().message = &Observe;
  Internal::TheObservers().present = &ObservePresent;
  return true;
}

const std::string& Error() { return LastError(); }

}  // namespace Platform::ScriptedRun
