// A small synthesiser for the game's sounds. A recipe is text, one command a
// line ("#" starts a comment):
//
//   rate 11025            samples per second of the output (default 11025)
//   bits 8                8 or 16 bits per sample (default 16)
//   tone WAVE FROM TO MS [VOLUME]
//                         a tone of MS milliseconds sliding from FROM to TO
//                         hertz; WAVE is square, sine, triangle, saw or noise;
//                         VOLUME in percent (default 80)
//   rest MS               silence
//   fade MS               attack and release of the tones that follow
//                         (default 4)
//
// The result is a RIFF WAVE file: PCM, one channel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tools {

struct SynthResult {
  int rate = 11025;
  int bits = 16;
  std::vector<double> samples;  // -1 to 1
};

bool SynthesiseRecipe(std::string_view recipe, SynthResult& result, std::string& error);
// The RIFF WAVE bytes of the samples at the result's rate and bits.
std::string EncodeWave(const SynthResult& result);

}  // namespace Tools
