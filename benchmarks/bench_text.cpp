// Transcoding of a large mixed text and the positional formatter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/Conversion.h"
#include "core/Format.h"

namespace {

// 1 MiB of UTF-8 built from a line that mixes one-, two-, three- and
// four-byte characters, the way paths, names and messages do.
const Vek::string& MixedText() {
  static const Vek::string text = [] {
    const char* line =
        "C:\\Spiele\\Pelvora\\levels\\level1.dat Gr\xC3\xBC\xC3\x9F"
        "e \xC3\xA4\xC3\xB6\xC3\xBC "
        "\xE2\x82\xAC 12,50 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 Couldn\xC2\xB4t open!\n";
    Vek::string s;
    const unsigned lineLength = Vek::string(line).Length();
    while (s.Length() + lineLength <= (1u << 20)) s += line;
    while (s.Length() < (1u << 20)) s += 'x';
    return s;
  }();
  return text;
}

void BM_UTF8ToUTF16(benchmark::State& state) {
  const Vek::string& text = MixedText();
  for (auto _ : state) {
    std::u16string wide = Vek::Conversion::UTF8ToUTF16(text);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_UTF8ToUTF16);

void BM_UTF16ToUTF8(benchmark::State& state) {
  const Vek::string& text = MixedText();
  const std::u16string wide = Vek::Conversion::UTF8ToUTF16(text);
  for (auto _ : state) {
    Vek::string narrow = Vek::Conversion::UTF16ToUTF8(wide);
    benchmark::DoNotOptimize(narrow.CStr());
  }
  // Measured against the UTF-8 size, so both directions compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.Length());
}
BENCHMARK(BM_UTF16ToUTF8);

void BM_CFormatFiveParameters(benchmark::State& state) {
  const Vek::string name("Player");
  std::int64_t n = 0;
  for (auto _ : state) {
    const Vek::string text = (Misc::CFormat("%1%: %02:4% hearts, %x3:8%, %4:0:2% (%5:-6%)") % name %
                              static_cast<int>(n & 1023) % static_cast<std::uint32_t>(n * 2654435761u) % 3.14159 %
                              "level1.dat")
                                 .str();
    benchmark::DoNotOptimize(text.CStr());
    ++n;
  }
}
BENCHMARK(BM_CFormatFiveParameters);

}  // namespace
