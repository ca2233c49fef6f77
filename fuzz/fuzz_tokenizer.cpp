// Tokenizes arbitrary bytes, with and without escape translation, and checks
// that every token lies inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/Tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const Vek::string text(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
  Vek::Tokenizer::Tokenizer tokenizer;
  tokenizer.AddSymbol(Vek::Tokenizer::Tokenizer::Symbol("=="));
  tokenizer.AddSymbol(Vek::Tokenizer::Tokenizer::Symbol("set"));
  for (bool escapes : {true, false}) {
    tokenizer.TranslateEscapes = escapes;
    int last = -1;
    for (const auto& token : tokenizer.Tokenize(text)) {
      if (token.Position <= last || token.Position >= static_cast<int>(size)) std::abort();
      last = token.Position;
    }
  }
  return 0;
}
