/*
 * Plays a text recipe into samples between -1 and 1, then packs them as a one channel PCM wave
 * file. SynthesiseRecipe runs the commands in order, each rest or tone appending to one sample
 * list, while the fade, the phase and the noise state carry over from line to line. EncodeWave
 * takes the finished result and scales the samples to 8 or 16 bits.
 */
#include "tools/lib/WaveSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "tools/lib/TextLines.h"

namespace Tools {
namespace {

// The phase counts cycles and only its fraction matters. Any name not tested here falls through to
// noise, so callers must check it with KnownShape first.
double Wave(const std::string& shape, double phase, std::uint32_t& noise) {
  const double frac = phase - std::floor(phase);
  if (shape == "square") return frac < 0.5 ? 1.0 : -1.0;
  if (shape == "sine") return std::sin(2.0 * std::numbers::pi * frac);
  // Rises from -1 at 0 to 1 at 0.5, then falls back: 0.25 and 0.75 both give 0.
  if (shape == "triangle") return frac < 0.5 ? 4.0 * frac - 1.0 : 3.0 - 4.0 * frac;
  if (shape == "saw") return 2.0 * frac - 1.0;
  // noise: a fixed linear congruential sequence, so builds are repeatable
  noise = noise * 1664525u + 1013904223u;
  // The upper 24 bits divided by 2^23 run from 0 to just under 2, hence -1 to just under 1. The
  // dropped low bits of such a sequence repeat after short periods.
  return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
}

bool KnownShape(const std::string& shape) {
  return shape == "square" || shape == "sine" || shape == "triangle" || shape == "saw" || shape == "noise";
}

}  // namespace

bool SynthesiseRecipe(std::string_view recipe, SynthResult& result, std::string& error) {
  SynthResult out;
  double fadeMs = 4.0;
  // Kept across tones, so a tone starts at the point of the cycle where the last one stopped.
  double phase = 0.0;
  std::uint32_t noise = 0x2545F491u;
  bool started = false;
  const std::vector<std::string_view> lines = SplitLines(recipe);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Without a '#', find gives npos and substr keeps the whole line. A line with only a comment
    // has no first word and is skipped below.
    std::string line(lines[i].substr(0, lines[i].find('#')));
    std::istringstream words(line);
    std::string command;
    if (!(words >> command)) continue;
    if (command == "rate" || command == "bits") {
      int value = 0;
      if (!(words >> value)) {
        error = AtLine(i, command + " needs a number");
        return false;
      }
      // Samples already made depend on the rate, so it must not change after them. A rest counts
      // as a start too.
      if (started) {
        error = AtLine(i, command + " comes before the first tone");
        return false;
      }
      if (command == "rate") {
        if (value < 1000 || value > 96000) {
          error = AtLine(i, "rate is 1000 to 96000");
          return false;
        }
        out.rate = value;
      } else {
        if (value != 8 && value != 16) {
          error = AtLine(i, "bits is 8 or 16");
          return false;
        }
        out.bits = value;
      }
    } else if (command == "fade") {
      // Unlike rate and bits, this may change between tones and holds for those that follow.
      if (!(words >> fadeMs) || fadeMs < 0) {
        error = AtLine(i, "fade needs milliseconds");
        return false;
      }
    } else if (command == "rest") {
      double ms = 0;
      if (!(words >> ms) || ms < 0 || ms > 10000) {
        error = AtLine(i, "rest needs 0 to 10000 milliseconds");
        return false;
      }
      started = true;
      // A rest of 50 ms at rate 8000 adds 400 zero samples.
      out.samples.insert(out.samples.end(), static_cast<size_t>(ms * out.rate / 1000.0), 0.0);
    } else if (command == "tone") {
      std::string shape;
      double from = 0, to = 0, ms = 0, volume = 80;
      if (!(words >> shape >> from >> to >> ms)) {
        error = AtLine(i, "tone needs WAVE FROM TO MS [VOLUME]");
        return false;
      }
      // Optional: when the line ends after MS, the read fails and volume stays 80.
      words >> volume;
      if (!KnownShape(shape)) {
        error = AtLine(i, "unknown wave " + shape);
        return false;
      }
      // Both frequencies must be above 0, because the slide divides by from and raises the ratio
      // to a power.
      if (from <= 0 || to <= 0 || ms <= 0 || ms > 10000 || volume < 0 || volume > 100) {
        error = AtLine(i, "tone values out of range");
        return false;
      }
      started = true;
      const size_t count = static_cast<size_t>(ms * out.rate / 1000.0);
      // In samples, and at most half the tone so that the rise and fall do not overlap: 4 ms at
      // 8000 is 32 samples, but a tone of 40 gets 20.
      const double fade = std::min(fadeMs * out.rate / 1000.0, count / 2.0);
      for (size_t n = 0; n < count; ++n) {
        // Runs from 0 to exactly 1, so the last sample reaches to. A single sample would divide by
        // zero and gets 0.
        const double t = count > 1 ? static_cast<double>(n) / static_cast<double>(count - 1) : 0.0;
        // Exponential slide, so equal steps in time are equal musical steps.
        const double hz = from * std::pow(to / from, t);
        // Adding up each sample's share of a cycle keeps the wave continuous while hz changes;
        // 1000 Hz at 8000 adds 0.125.
        phase += hz / out.rate;
        double level = volume / 100.0;
        if (fade > 0) {
          // The first and last samples both get 1 / fade, so the ramps mirror each other.
          level *= std::min({1.0, (static_cast<double>(n) + 1.0) / fade, static_cast<double>(count - n) / fade});
        }
        out.samples.push_back(level * Wave(shape, phase, noise));
      }
    } else {
      error = AtLine(i, "unknown command " + command);
      return false;
    }
  }
  // Also reached when every tone or rest is too short for one sample.
  if (out.samples.empty()) {
    error = "the recipe makes no sound";
    return false;
  }
  result = std::move(out);
  return true;
}

std::string EncodeWave(const SynthResult& result) {
  const std::uint32_t bytesPerSample = static_cast<std::uint32_t>(result.bits / 8);
  const std::uint32_t dataSize = static_cast<std::uint32_t>(result.samples.size()) * bytesPerSample;
  std::string out;
  out += "RIFF";
  // Counts everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header, then the data and its pad byte. Three 8-bit samples give 40.
  PutLE(out, 36 + dataSize + (dataSize & 1), 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, 1, 2);  // one channel
  PutLE(out, static_cast<std::uint32_t>(result.rate), 4);
  PutLE(out, static_cast<std::uint32_t>(result.rate) * bytesPerSample, 4);
  PutLE(out, bytesPerSample, 2);
  PutLE(out, static_cast<std::uint32_t>(result.bits), 2);
  out += "data";
  PutLE(out, dataSize, 4);
  for (double s : result.samples) {
    const double clipped = std::clamp(s, -1.0, 1.0);
    if (result.bits == 8) {
      // 8-bit samples are unsigned around 128: -1 becomes 1, 0 becomes 128 and 1 becomes 255.
      out.push_back(static_cast<char>(static_cast<std::uint8_t>(std::lround(128.0 + clipped * 127.0))));
    } else {
      // The scale is symmetric, so -32768 does not occur.
      const auto value = static_cast<std::int16_t>(std::lround(clipped * 32767.0));
      PutLE(out, static_cast<std::uint16_t>(value), 2);
    }
  }
  // The pad byte is counted in the RIFF size but not in dataSize.
  if (dataSize & 1) out.push_back('\0');  // chunks are padded to an even size
  return out;
}

}  // namespace Tools
