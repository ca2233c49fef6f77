#include "platform/host/Headless.h"

#include "platform/Shell.h"

#include "platform/Errors.h"
#include "platform/Time.h"
#include "platform/WindowManager.h"
#include "platform/internal/RealMachine.h"

#include <algorithm>
#include <vector>

namespace Platform::Host {
namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;
constexpr std::uint64_t kStartUptime = 1000000000ull;  // 1 s
constexpr std::int64_t kStartWall = 1704067200;        // 2024-01-01 00:00:00 UTC

struct Scripted {
  unsigned long due;
  HostEvent event;
};

struct Script {
  unsigned long passes = 0;
  std::vector<Scripted> events;  // in the order they were scripted
};

Script& TheScript() {
  static Script* script = new Script();  // never destroyed: windows may pump during exit
  return *script;
}

// The virtual machine's clock and processors.
struct Clock {
  std::uint64_t uptimeNs = kStartUptime;
  // wall clock in nanoseconds since 1970 = wallOffsetNs + uptimeNs
  std::int64_t wallOffsetNs = kStartWall * kNsPerSecond - static_cast<std::int64_t>(kStartUptime);
  bool counterAvailable = true;
  bool affinityReadable = true;
  DWORD_PTR processMask = 0xF;
  DWORD_PTR systemMask = 0xF;
  DWORD_PTR threadMask = 0;
  int affinityCalls = 0;
  int sleepCalls = 0;
};

Clock& TheClock() {
  static Clock* clock = new Clock();
  return *clock;
}

}  // namespace

bool Headless::BrowseForFolder(HWND, const std::u16string&, unsigned, std::u16string& folder) {
  return Test::TakeFolderChoice(folder);
}

void Headless::PumpEvents() {
  Script& script = TheScript();
  const unsigned long pass = ++script.passes;
  // Delivering can run window procedures that script more events: take the
  // due ones out first.
  std::vector<HostEvent> due;
  auto split = std::stable_partition(script.events.begin(), script.events.end(),
                                     [pass](const Scripted& s) { return s.due > pass; });
  for (auto it = split; it != script.events.end(); ++it) due.push_back(it->event);
  script.events.erase(split, script.events.end());
  for (const HostEvent& event : due) {
    MoveHeadlessDevices(event);
    Deliver(event);
  }
}

bool Headless::WaitForEvents() { return !TheScript().events.empty(); }

HeadlessAudio& TheHeadlessAudio() {
  static HeadlessAudio* audio = new HeadlessAudio();
  return *audio;
}

namespace {
std::uint64_t BytesPerSecond(const AudioFormat& f) {
  return static_cast<std::uint64_t>(f.samplesPerSecond) * f.channels * (f.bitsPerSample / 8);
}
// The most a starved device asks for at once.
constexpr std::uint64_t kStarvedSecondsMixed = 10;
// What the device has played since it was opened, by the virtual clock.
std::uint64_t PlayedBytes(const HeadlessAudio& a) {
  const std::uint64_t elapsed = TheClock().uptimeNs - a.openedAtNs;
  const std::uint64_t frameBytes = static_cast<std::uint64_t>(a.format.channels) * (a.format.bitsPerSample / 8);
  const auto frames = static_cast<std::uint64_t>(static_cast<unsigned __int128>(elapsed) *
                                                 static_cast<std::uint64_t>(a.format.samplesPerSecond) / kNsPerSecond);
  return frames * frameBytes;
}
}  // namespace

bool Headless::OpenAudio(const AudioFormat& format, std::string& why) {
  HeadlessAudio& a = TheHeadlessAudio();
  if (!a.available) {
    why = "no sound device";
    return false;
  }
  if (!a.open) {
    a.open = true;
    a.format = format;
    a.openedAtNs = TheClock().uptimeNs;
    a.queuedBytes = 0;
  }
  return true;
}

void Headless::QueueAudio(const void* samples, std::size_t bytes) {
  HeadlessAudio& a = TheHeadlessAudio();
  if (!a.open) return;
  a.queuedBytes += bytes;
  const std::size_t keep = static_cast<std::size_t>(BytesPerSecond(a.format) * 120) / 2;  // in samples
  const std::size_t room = keep > a.samples.size() ? keep - a.samples.size() : 0;
  const auto* first = static_cast<const std::int16_t*>(samples);
  a.samples.insert(a.samples.end(), first, first + std::min(room, bytes / 2));
}

std::size_t Headless::QueuedAudioBytes() {
  const HeadlessAudio& a = TheHeadlessAudio();
  if (!a.open) return 0;
  const std::uint64_t played = PlayedBytes(a);
  return a.queuedBytes > played ? static_cast<std::size_t>(a.queuedBytes - played) : 0;
}

std::size_t Headless::AudioBytesWanted() {
  HeadlessAudio& a = TheHeadlessAudio();
  if (!a.open) return 0;
  const std::uint64_t played = PlayedBytes(a);
  if (played <= a.queuedBytes) return 0;
  // A device starved for longer than it would wait played silence for the
  // rest, as a real one does: a jump of the clock by hours or days asks for
  // a few seconds of sound, not for everything the clock passed over.
  const std::uint64_t most = BytesPerSecond(a.format) * kStarvedSecondsMixed;  // whole frames
  if (played - a.queuedBytes > most) a.queuedBytes = played - most;
  return static_cast<std::size_t>(played - a.queuedBytes);
}

void Headless::CloseAudio() { TheHeadlessAudio().open = false; }

std::uint64_t Headless::UptimeNanoseconds() { return TheClock().uptimeNs; }

std::int64_t Headless::WallClockNanoseconds() {
  const Clock& c = TheClock();
  return c.wallOffsetNs + static_cast<std::int64_t>(c.uptimeNs);
}

std::int64_t Headless::CounterFrequency() {
  return TheClock().counterAvailable ? Platform::VirtualClock::kCounterFrequency : 0;
}

std::int64_t Headless::Counter() {
  return static_cast<std::int64_t>(TheClock().uptimeNs / (kNsPerSecond / Platform::VirtualClock::kCounterFrequency));
}

void Headless::Sleep(DWORD milliseconds) {
  Clock& c = TheClock();
  ++c.sleepCalls;
  c.uptimeNs += static_cast<std::uint64_t>(milliseconds) * 1000000u;
}

bool Headless::ProcessAffinity(DWORD_PTR& processMask, DWORD_PTR& systemMask, DWORD& error) {
  const Clock& c = TheClock();
  if (!c.affinityReadable) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  processMask = c.processMask;
  systemMask = c.systemMask;
  return true;
}

DWORD_PTR Headless::SetThreadAffinity(DWORD_PTR mask, DWORD& error) {
  Clock& c = TheClock();
  ++c.affinityCalls;
  if (mask == 0 || (mask & ~c.systemMask) != 0) {
    error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  const DWORD_PTR previous = c.threadMask != 0 ? c.threadMask : c.processMask;
  c.threadMask = mask;
  return previous;
}

}  // namespace Platform::Host

namespace Platform::Test {

void ScriptEvent(const Host::HostEvent& event, unsigned pass) {
  auto& script = Host::TheScript();
  script.events.push_back({script.passes + 1 + pass, event});
}

unsigned long PumpPasses() { return Host::TheScript().passes; }

size_t ScriptedEvents() { return Host::TheScript().events.size(); }

void ClearScript() { Host::TheScript().events.clear(); }

}  // namespace Platform::Test

namespace Platform {

using Host::TheClock;

void VirtualClock::Reset() { TheClock() = Host::Clock(); }

void VirtualClock::SetUptimeNanoseconds(std::uint64_t ns) {
  Host::Clock& c = TheClock();
  const std::int64_t wall = c.wallOffsetNs + static_cast<std::int64_t>(c.uptimeNs);
  c.uptimeNs = ns;
  c.wallOffsetNs = wall - static_cast<std::int64_t>(ns);  // the wall clock stays where it was
}

std::uint64_t VirtualClock::UptimeNanoseconds() { return TheClock().uptimeNs; }

void VirtualClock::SetUptimeMilliseconds(std::uint64_t ms) { SetUptimeNanoseconds(ms * 1000000u); }

void VirtualClock::Advance(std::uint64_t ns) { TheClock().uptimeNs += ns; }

void VirtualClock::AdvanceMilliseconds(std::uint64_t ms) { Advance(ms * 1000000u); }

void VirtualClock::SetWallClock(std::int64_t unixSeconds, std::uint32_t microseconds) {
  Host::Clock& c = TheClock();
  c.wallOffsetNs = unixSeconds * Host::kNsPerSecond + static_cast<std::int64_t>(microseconds) * 1000 -
                   static_cast<std::int64_t>(c.uptimeNs);
}

void VirtualClock::SetCounterAvailable(bool available) { TheClock().counterAvailable = available; }

void VirtualClock::SetAffinityReadable(bool readable) { TheClock().affinityReadable = readable; }

void VirtualClock::SetAffinityMasks(DWORD_PTR processMask, DWORD_PTR systemMask) {
  TheClock().processMask = processMask;
  TheClock().systemMask = systemMask;
}

DWORD_PTR VirtualClock::ThreadAffinityMask() { return TheClock().threadMask; }

int VirtualClock::ThreadAffinityCalls() { return TheClock().affinityCalls; }

int VirtualClock::SleepCalls() { return TheClock().sleepCalls; }

}  // namespace Platform
