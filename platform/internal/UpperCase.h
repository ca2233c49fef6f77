// Capitals of UTF-16 units by Unicode's simple upper-case mapping, for names
// that compare without regard to case.
#pragma once

namespace Platform::Internal {

// The unit's capital when it has one that is a single unit, else the unit.
char16_t UpperUnit(char16_t c);

}  // namespace Platform::Internal
