// Hexadecimal text to bytes, and packed BCD held in a byte buffer.
#include <algorithm>
#include <cstdint>

#include "core/ByteBuffer.h"
#include "core/Conversion.h"
#include "core/ConversionDetail.h"

namespace Vek::Conversion {

ByteBuffer HexToBytes(const Vek::string& text, unsigned count, bool pad, bool* error) {
  const unsigned length = text.Length();
  std::uint64_t used = (pad || count < length) ? count : length;
  used += used & 1;
  // With pad set the text counts as if zeros stood in front of it up to
  // count digits; the padded text is never built.
  const std::uint64_t zeros = pad && count > length ? count - length : 0;
  const std::uint64_t total = zeros + length;
  auto digit = [&](std::uint64_t i) { return i < zeros ? '0' : text[static_cast<unsigned>(i - zeros)]; };

  ByteBuffer out;
  const std::uint64_t digits = std::min(used, total);
  // The bytes come one at a time: room for all of them is made at once.
  if (digits / 2 < 0xFFFFFFFFu) out.Reserve(static_cast<std::uint32_t>((digits + 1) / 2));
  for (std::uint64_t i = 0; i < used && i < total; i += 2) {
    const int high = detail::HexDigitValue(static_cast<unsigned char>(digit(i)));
    // A last digit that is missing makes a low nibble of 0xF.
    const int low = i + 1 < total ? detail::HexDigitValue(static_cast<unsigned char>(digit(i + 1))) : 0xF;
    if (high < 0 || low < 0) {
      if (error) *error = true;
      break;
    }
    out.AppendU8(static_cast<std::uint8_t>(high << 4 | low));
  }
  return out;
}

ByteBuffer HexToBytes(std::int64_t number, unsigned count, bool pad, bool* error) {
  // Padding would put zeros before the '-' and turn them into bytes.
  if (number < 0) {
    if (error) *error = true;
    return {};
  }
  return HexToBytes(ToDecimal(number), count, pad, error);
}

Vek::string BCDToText(const ByteBuffer& bytes) { return BCDToText(bytes.Data(), bytes.Size()); }

std::int64_t BCDToInt64(const ByteBuffer& bytes, bool isSigned) {
  return BCDToInt64(bytes.Data(), bytes.Size(), isSigned);
}

}  // namespace Vek::Conversion
