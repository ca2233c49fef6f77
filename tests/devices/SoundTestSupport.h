// Test support for the sound service: an environment with a queue, a logger
// that records and a window service, the headless audio output reset around
// each test, and WAVE files built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/AppWindow.h"
#include "core/DebugService.h"
#include "core/Environment.h"
#include "core/EventQueue.h"
#include "devices/DXSound.h"
#include "platform/DirectSound.h"
#include "platform/Resource.h"
#include "platform/Time.h"
#include "platform/testing/Audio.h"
#include "platform/testing/Clock.h"
#include "platform/testing/DirectSound.h"
#include "platform/testing/Faults.h"
#include "tests/core/ViewerLog.h"
#include "tests/support/WindowService.h"

namespace SoundTest {

// Keeps what is passed to Log as pairs of category and text, in call order, for tests to read
// through Of or directly from lines.
class RecordingLogger : public IDebugService {
 public:
  void SetViewerOutput(const Vek::string&, bool) override {}
  void SetFileOutput(const Vek::string&, bool) override {}
  bool IsViewerOutput(const Vek::string&) override { return true; }
  bool IsFileOutput(const Vek::string&) override { return false; }
  void Log(const Vek::string& category, const Vek::string& text) override {
    lines.emplace_back(category.CStr(), text.CStr());
  }
  // Formatted messages are dropped, so a test cannot find them in lines.
  void LogFormat(const Vek::string&, const char*, ...) override {}

  // The texts logged under a category.
  std::vector<std::string> Of(const std::string& category) const {
    std::vector<std::string> out;
    for (const auto& [c, t] : lines)
      if (c == category) out.push_back(t);
    return out;
  }
  std::vector<std::pair<std::string, std::string>> lines;
};

// The little-endian bytes of a WAVE file with the given format and data.
inline std::string Wave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::string& data,
                        std::uint16_t tag = 1) {
  std::string out;
  // Writes the low byte first by shifting, so the header is little-endian whatever the host's byte
  // order. u32 builds on it with the low half first.
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  // Bytes per frame over all channels: 2 channels of 16 bits give 4.
  const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. With 400 data bytes it is 436, in a file of 444.
  u32(static_cast<std::uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  u32(16);
  u16(tag);
  u16(channels);
  u32(rate);
  u32(rate * block);
  u16(block);
  u16(bits);
  out += "data";
  u32(static_cast<std::uint32_t>(data.size()));
  out += data;
  return out;
}

// 16-bit samples as bytes.
inline std::string Samples16(const std::vector<std::int16_t>& samples) {
  std::string out(samples.size() * 2, '\0');
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

// Offers a DXSound that is not yet initialised: a test calls Start itself, and can choose the
// number of channels. Time moves only through AdvanceMs, and what was played is then read from
// Out.
class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::AudioTest::Record(true);
    environment.SetService("GlobalQueue", &queue);
    environment.SetService("Logger", &logger);
    environment.SetService("Window", &window);
  }
  void TearDown() override {
    // Release comes first: the live counts can only reach zero after it, and the services stay
    // registered while the sound shuts down.
    sound.Release();
    EXPECT_EQ(Platform::DirectSoundTest::LiveBuffers(), 0);
    EXPECT_EQ(Platform::DirectSoundTest::LiveDevices(), 0);
    environment.RemoveService("Window");
    environment.RemoveService("Logger");
    environment.RemoveService("GlobalQueue");
  }
  // A failed assertion here leaves only Start, not the test that called it.
  void Start(std::int32_t channels = 16) { ASSERT_TRUE(sound.Initialize(&environment, channels)); }
  // A mono 16-bit sound of `frames` frames of one value.
  std::uint32_t Constant(std::int16_t value, std::uint32_t frames, std::uint32_t rate = 44100, std::uint32_t type = 1) {
    std::vector<std::int16_t> data(frames, value);
    // The size is in bytes, two per mono frame. The vector ends with this call, so the tests rely
    // on CreateSound being done with it by then.
    return sound.CreateSound(1, rate, 2, 16, data.data(), frames * 2, false, type);
  }
  // The clock has to move before the pump, which then produces the frames for the elapsed time: 44
  // for the first millisecond at 44100 Hz.
  static void AdvanceMs(unsigned ms) {
    Platform::VirtualClock::AdvanceMilliseconds(ms);
    Platform::AudioTest::Pump();
  }
  // Left and right samples alternate: frame i is at 2 * i and 2 * i + 1.
  static const std::vector<std::int16_t>& Out() { return Platform::AudioTest::Samples(); }

  // Members are destroyed in reverse order, so sound, declared last, goes before the environment
  // and the services it was given.
  Vek::Service::Environment environment;
  EventQueue queue;
  RecordingLogger logger;
  TestSupport::WindowHandleService window;  // without a window
  TestViewer::ViewerLog viewer;
  DXSound sound;
};

}  // namespace SoundTest
