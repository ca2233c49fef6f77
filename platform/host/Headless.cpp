/*
 * Plays the machine for the platform layer out of memory: a script supplies events and dialog
 * answers, and the display, sound device and clock are plain structs that tests can set and read
 * back. PumpEvents moves the input devices and makes window messages from the events that are due.
 * Counter, wall clock and sound playback are all worked out from one nanosecond count, which Sleep
 * and WaitUntil move on.
 */
#include "platform/host/Headless.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/Errors.h"
#include "platform/Shell.h"
#include "platform/WindowManager.h"
#include "platform/host/RealMachine.h"
#include "platform/internal/HeadlessScript.h"

Platform::Internal::HeadlessScript& Platform::Internal::TheScript() {
  static auto* script = new HeadlessScript();
  return *script;
}

namespace Platform::Host {
namespace {

using Scripted = Internal::ScriptedEvent;
using Script = Internal::HeadlessScript;
using Internal::TheScript;

}  // namespace

HeadlessClock& TheHeadlessClock() {
  static HeadlessClock* clock = new HeadlessClock();
  return *clock;
}

bool Headless::BrowseForFolder(HWND, const std::u16string&, unsigned, std::u16string& folder) {
  auto& answers = TheScript().folderAnswers;
  if (answers.empty()) return false;
  // An empty optional in the queue is a scripted cancel: it is used up like an answer, and folder
  // keeps what it held.
  std::optional<std::u16string> answer = std::move(answers.front());
  answers.pop_front();
  if (!answer) return false;
  folder = std::move(*answer);
  return true;
}

void Headless::PumpEvents() {
  Script& script = TheScript();
  const unsigned long pass = ++script.passes;
  // Delivering can run window procedures that script more events: take the
  // due ones out first.
  std::vector<HostEvent> due;
  // Events still to come move to the front and the due ones to the back, both in scripted order,
  // so the tail can be copied out and cut off in one piece.
  auto split = std::stable_partition(script.events.begin(), script.events.end(),
                                     [pass](const Scripted& s) { return s.due > pass; });
  for (auto it = split; it != script.events.end(); ++it) due.push_back(it->event);
  script.events.erase(split, script.events.end());
  for (const HostEvent& event : due) {
    // The devices go first, because a mouse's motion is measured from where the cursor stands
    // before the event becomes messages.
    MoveHeadlessDevices(event);
    MakeWindowMessages(event);
  }
}

bool Headless::WaitForEvents() { return !TheScript().events.empty(); }

HeadlessDisplay& TheHeadlessDisplay() {
  static HeadlessDisplay* display = new HeadlessDisplay();  // never destroyed: windows may present during exit
  return *display;
}

namespace {
// Takes the picture as the SDL host takes it into its texture: whole when it
// says so or has another size than the one shown, else its changed rows.
void Show(HeadlessShown& shown, const Picture& picture) {
  const auto width = static_cast<std::size_t>(picture.width);
  // Copying rows needs a buffer of the same size. A window's first picture finds a new entry of 0
  // by 0, so it is taken whole even when it lists changed rows.
  if (!picture.changed || shown.width != picture.width || shown.height != picture.height) {
    shown.width = picture.width;
    shown.height = picture.height;
    shown.pixels.assign(picture.pixels, picture.pixels + width * static_cast<std::size_t>(picture.height));
    return;
  }
  for (std::size_t i = 0; i < picture.changedCount; ++i) {
    const RowSpan& span = picture.changed[i];
    std::copy(picture.pixels + static_cast<std::size_t>(span.top) * width,
              picture.pixels + static_cast<std::size_t>(span.bottom) * width,
              shown.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(span.top) * width));
  }
}

void KeepPicture(HWND window, bool fullscreen, const Picture& picture) {
  HeadlessPicture kept{window, fullscreen, picture.width, picture.height, {}};
  if (picture.changed)
    kept.rows.assign(picture.changed, picture.changed + picture.changedCount);
  else
    kept.rows.push_back(RowSpan{0, picture.height});
  HeadlessDisplay& display = TheHeadlessDisplay();
  auto& pictures = display.pictures;
  if (pictures.size() >= HeadlessDisplay::kKept) pictures.erase(pictures.begin());
  pictures.push_back(std::move(kept));
  Show(display.shown[{window, fullscreen}], picture);
}
}  // namespace

void Headless::PresentWindow(HWND window, const Picture& picture) { KeepPicture(window, false, picture); }

void Headless::PresentFullscreen(HWND window, const Picture& picture) { KeepPicture(window, true, picture); }

void Headless::WindowDestroyed(HWND window) {
  // Both entries go, so a later window with the same handle starts from a whole picture; the list
  // of pictures given keeps its record.
  auto& shown = TheHeadlessDisplay().shown;
  shown.erase({window, false});
  shown.erase({window, true});
}

int Headless::ShowMessageBox(HWND owner, const char* text, const char* caption, unsigned type) {
  auto& answers = TheScript().messageBoxAnswers;
  if (answers.empty()) return WithoutDisplay::ShowMessageBox(owner, text, caption, type);
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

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
  const std::uint64_t elapsed = TheHeadlessClock().uptimeNs - a.openedAtNs;
  const std::uint64_t frameBytes = static_cast<std::uint64_t>(a.format.channels) * (a.format.bitsPerSample / 8);
  // Elapsed time times rate would pass 64 bits after less than five days at 44100, hence the
  // 128-bit product. Dividing rounds down to whole frames, so the byte count never splits one.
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
  // Opening an open device succeeds but keeps the first format, start time and byte count;
  // CloseAudio must come before a new format can take hold.
  if (!a.open) {
    a.open = true;
    a.format = format;
    a.openedAtNs = TheHeadlessClock().uptimeNs;
    a.queuedBytes = 0;
  }
  return true;
}

void Headless::QueueAudio(const void* samples, std::size_t bytes) {
  HeadlessAudio& a = TheHeadlessAudio();
  if (!a.open) return;
  a.queuedBytes += bytes;
  if (!a.recording) return;
  // For 16-bit stereo at 44100 this is 10584000 samples. What arrives beyond it still counts as
  // queued but is not kept.
  const std::size_t keep = static_cast<std::size_t>(BytesPerSecond(a.format) * 120) / 2;  // in samples
  const std::size_t room = keep > a.samples.size() ? keep - a.samples.size() : 0;
  const auto* first = static_cast<const std::int16_t*>(samples);
  a.samples.insert(a.samples.end(), first, first + std::min(room, bytes / 2));
}

std::size_t Headless::QueuedAudioBytes() {
  const HeadlessAudio& a = TheHeadlessAudio();
  if (!a.open) return 0;
  const std::uint64_t played = PlayedBytes(a);
  // queuedBytes is the total since the open, not what is waiting, and the test keeps the unsigned
  // difference from wrapping once the device has run dry.
  return a.queuedBytes > played ? static_cast<std::size_t>(a.queuedBytes - played) : 0;
}

std::size_t Headless::AudioBytesWanted(std::uint64_t) {
  HeadlessAudio& a = TheHeadlessAudio();
  if (!a.open) return 0;
  const std::uint64_t played = PlayedBytes(a);
  if (played <= a.queuedBytes) return 0;
  // A device starved for longer than it would wait played silence for the
  // rest, as a real one does: a jump of the clock by hours or days asks for
  // a few seconds of sound, not for everything the clock passed over.
  const std::uint64_t most = BytesPerSecond(a.format) * kStarvedSecondsMixed;  // whole frames
  // The excess is booked as if it had been queued, so it is not asked for again. After an hour
  // with nothing queued at 176400 bytes a second, played is 635040000, queuedBytes becomes
  // 633276000 and the answer is 1764000, ten seconds.
  if (played - a.queuedBytes > most) a.queuedBytes = played - most;
  return static_cast<std::size_t>(played - a.queuedBytes);
}

void Headless::CloseAudio() { TheHeadlessAudio().open = false; }

std::uint64_t Headless::UptimeNanoseconds() { return TheHeadlessClock().uptimeNs; }

std::int64_t Headless::WallClockNanoseconds() {
  const HeadlessClock& c = TheHeadlessClock();
  return c.wallOffsetNs + static_cast<std::int64_t>(c.uptimeNs);
}

std::int64_t Headless::CounterFrequency() { return TheHeadlessClock().counterAvailable ? kVirtualCounterFrequency : 0; }

std::int64_t Headless::Counter() {
  return static_cast<std::int64_t>(TheHeadlessClock().uptimeNs / (kNsPerSecond / kVirtualCounterFrequency));
}

void Headless::Sleep(DWORD milliseconds) {
  HeadlessClock& c = TheHeadlessClock();
  ++c.sleepCalls;
  c.uptimeNs += static_cast<std::uint64_t>(milliseconds) * 1000000u;
}

std::uint64_t Headless::NextRefresh(std::uint64_t now) {
  const std::uint64_t period = TheHeadlessClock().refreshPeriodNs;
  // Strictly after now: with a period of 16, 40 gives 48 and 48 gives 64.
  return period == 0 ? 0 : now - now % period + period;
}

void Headless::WaitUntil(std::uint64_t uptimeNs) {
  HeadlessClock& c = TheHeadlessClock();
  c.uptimeNs = std::max(c.uptimeNs, uptimeNs);
}

bool Headless::ProcessAffinity(DWORD_PTR& processMask, DWORD_PTR& systemMask, DWORD& error) {
  const HeadlessClock& c = TheHeadlessClock();
  if (!c.affinityReadable) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  processMask = c.processMask;
  systemMask = c.systemMask;
  return true;
}

DWORD_PTR Headless::SetThreadAffinity(DWORD_PTR mask, DWORD& error) {
  HeadlessClock& c = TheHeadlessClock();
  ++c.affinityCalls;
  // A thread runs only where its process may.
  if (mask == 0 || (mask & ~c.processMask) != 0) {
    error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  // A threadMask of 0 means none was set, so the process mask answers. The check above rules out
  // an empty process mask, so success never returns 0, which stands for failure.
  const DWORD_PTR previous = c.threadMask != 0 ? c.threadMask : c.processMask;
  c.threadMask = mask;
  return previous;
}

}  // namespace Platform::Host

namespace Platform::Internal {

void ScriptEvent(const Host::HostEvent& event, unsigned pass) {
  auto& script = TheScript();
  // Pass 0 is the next PumpEvents: with 4 passes done the event is due at 5. Scripted while events
  // are being delivered, it waits for the following pass.
  script.events.push_back({script.passes + 1 + pass, event});
}

}  // namespace Platform::Internal
