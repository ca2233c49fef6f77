/*
 * Keeps variables as text in a map and converts them at each typed read or write. Typed writers
 * turn the value into text and end in Store, which changes the map first and then calls the
 * listeners through Notify. A Variable holds a name and a registry pointer and goes through the
 * registry for each read and write, so the registry must outlive it. A listener may destroy the
 * registry during Notify, so the code that follows a notification must not touch members once the
 * answer was false.
 */
#include "core/LocalRegistry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/Conversion.h"
#include "core/ConversionDetail.h"
#include "core/Format.h"
#include "core/PrintBuffer.h"

namespace {

// The white space of the "C" locale, spelled out so that the set locale plays no part.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading real number of a text, read as the C library's atof reads it
// in the "C" locale, whatever locale is set.
double LeadingReal(const Vek::string& text) {
  const char* p = text.CStr();
  const char* end = p + text.Length();
  while (p < end && IsCSpace(*p)) ++p;
  // The sign is taken off here and put back at the end, because the number itself is read
  // unsigned.
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // One sign is already consumed, so a second one means there is no number: "+-5" gives 0.
  if (p < end && (*p == '+' || *p == '-')) return 0.0;
  // The hexadecimal form needs at least one character after "0x". The prefix is skipped because
  // std::chars_format::hex does not expect it.
  const bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  const double value = hex ? Vek::Conversion::detail::UnsignedReal(p + 2, end, std::chars_format::hex)
                           : Vek::Conversion::detail::UnsignedReal(p, end, std::chars_format::general);
  return negative ? -value : value;
}

// Reads as double and rounds once at the end: "16777217" becomes 16777216, the nearest float.
float LeadingFloat(const Vek::string& text) { return static_cast<float>(LeadingReal(text)); }

// The leading integer of a text as atoi reads it; out-of-range values wrap.
int LeadingInt(const Vek::string& text) {
  // Text without a leading number gives 0. Where long has 64 bits, "4294967297" gives 1, the low
  // 32 bits.
  return static_cast<int>(static_cast<std::uint32_t>(std::strtol(text.CStr(), nullptr, 10)));
}

// Callers compute in unsigned, where overflow is defined, and turn the bits back here: 0x80000000
// becomes -2147483648.
std::int32_t Wrap32(std::uint32_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

// ---- Reading ---------------------------------------------------------------

Vek::string LocalRegistry::GetVar(const Vek::string& name) const {
  // find, unlike operator[], adds no empty entry for a missing name.
  auto it = variables_.find(name);
  return it != variables_.end() ? it->second : Vek::string();
}

std::int32_t LocalRegistry::GetVarI(const Vek::string& name) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return 0;
  // The conversion is the one GetVarI64 uses, cut to the low 32 bits: 4294967295 comes back as -1.
  return Wrap32(static_cast<std::uint32_t>(Vek::Conversion::ToSigned(it->second, 10)));
}

std::uint32_t LocalRegistry::GetVarU(const Vek::string& name) const {
  auto it = variables_.find(name);
  if (it == variables_.end()) return 0;
  return static_cast<std::uint32_t>(Vek::Conversion::ToUnsigned(it->second, 10));
}

std::int64_t LocalRegistry::GetVarI64(const Vek::string& name) const {
  auto it = variables_.find(name);
  return it != variables_.end() ? Vek::Conversion::ToSigned(it->second, 10) : 0;
}

// Text after the number is ignored, so "2.5 m" gives 2.5.
float LocalRegistry::GetVarF(const Vek::string& name) const {
  auto it = variables_.find(name);
  return it != variables_.end() ? LeadingFloat(it->second) : 0.0f;
}

// Tells a variable with empty text from a missing one; GetVar answers "" for both.
bool LocalRegistry::HasVar(const Vek::string& name) const { return variables_.count(name) != 0; }

bool LocalRegistry::IsEmpty() const { return variables_.empty(); }

// ---- Writing ---------------------------------------------------------------

void LocalRegistry::SetVar(const Vek::string& name, const Vek::string& value) { Store(name, value); }

// The map is changed before the listeners run, so a listener that reads the name gets the new
// text. Callers that go on after a false answer must not touch the registry.
bool LocalRegistry::Store(const Vek::string& name, const Vek::string& value) {
  auto it = variables_.find(name);
  LocalRegistryEvent event = VariableChanged;
  if (it != variables_.end()) {
    it->second = value;
  } else {
    variables_.emplace(name, value);
    event = VariableAdded;
  }
  return Notify(event, name);
}

void LocalRegistry::SetVarI(const Vek::string& name, std::int32_t value) {
  SetVar(name, (Misc::CFormat("%1%") % value).str());
}

void LocalRegistry::SetVarI64(const Vek::string& name, std::int64_t value) {
  SetVar(name, (Misc::CFormat("%1%") % static_cast<long long>(value)).str());
}

void LocalRegistry::SetVarF(const Vek::string& name, float value) {
  SetVar(name, (Misc::CFormat("%1%") % static_cast<double>(value)).str());
}

void LocalRegistry::SetVarU(const Vek::string& name, std::uint32_t value) {
  // Widening to 64 bits keeps large values positive: 4294967295 is written as such and not as -1.
  SetVar(name, Vek::Conversion::ToDecimal<Vek::string>(static_cast<std::int64_t>(value)));
}

// Reads, adds in unsigned and writes back, so 2147483647 plus 1 stores -2147483648. Listeners hear
// of one write, which is VariableAdded when the name was missing.
void LocalRegistry::AddToVarI(const Vek::string& name, std::int32_t delta) {
  SetVarI(name, Wrap32(static_cast<std::uint32_t>(GetVarI(name)) + static_cast<std::uint32_t>(delta)));
}

void LocalRegistry::AddToVarI64(const Vek::string& name, std::int64_t delta) {
  SetVarI64(name,
            static_cast<std::int64_t>(static_cast<std::uint64_t>(GetVarI64(name)) + static_cast<std::uint64_t>(delta)));
}

// The sum passes through SetVarF and loses its fraction each time: 1 plus 1.75 is stored as "2".
void LocalRegistry::AddToVarF(const Vek::string& name, float delta) { SetVarF(name, GetVarF(name) + delta); }

void LocalRegistry::AddToVarU(const Vek::string& name, std::uint32_t delta) { SetVarU(name, GetVarU(name) + delta); }

// ---- Removing and copying --------------------------------------------------

void LocalRegistry::DeleteVar(const Vek::string& name) {
  auto it = variables_.find(name);
  if (it == variables_.end()) return;
  const Vek::string removed = name;  // name may be the key that goes away
  // Erased before the listeners are told, so HasVar already answers false for them. Clear works
  // the other way round.
  variables_.erase(it);
  Notify(VariableRemoved, removed);
}

void LocalRegistry::Clear() { TellAndClear(); }

// Walks a copy of the names, since listeners may add or delete variables meanwhile and a map
// iterator could become invalid under the loop. A false answer leaves at once, before variables_
// is touched again.
bool LocalRegistry::TellAndClear() {
  std::vector<Vek::string> names;
  names.reserve(variables_.size());
  for (const auto& entry : variables_) names.push_back(entry.first);
  for (const Vek::string& name : names)
    if (variables_.count(name) != 0 && !Notify(VariableRemoved, name)) return false;
  // Erasing by name instead of emptying the map spares what listeners added under new names. A
  // listed name that was deleted and set again during the walk is removed too.
  for (const Vek::string& name : names) variables_.erase(name);
  return true;
}

// Writes straight into the map and bypasses Store, which is why no listener hears of it.
void LocalRegistry::Assign(const LocalRegistry& other, bool overwrite) {
  if (&other == this) return;
  for (const auto& entry : other.variables_) {
    auto it = variables_.find(entry.first);
    if (it == variables_.end())
      variables_.emplace(entry.first, entry.second);
    else if (overwrite)
      it->second = entry.second;
  }
}

// ---- Listeners -------------------------------------------------------------

void LocalRegistry::AddListener(const Listener& listener) { listeners_.Add(listener); }

void LocalRegistry::RemoveListener(const Listener& listener) { listeners_.Remove(listener); }

bool LocalRegistry::Notify(LocalRegistryEvent event, const Vek::string& name) { return listeners_.Call(event, name); }

// ---- Variable handle -------------------------------------------------------

LocalRegistry::Variable::Variable(LocalRegistry* registry, const Vek::string& name, const Vek::string& initial)
    : name_(name), registry_(registry) {
  // A null registry is allowed: the handle then reads as "" and drops what is written to it.
  if (registry_ != nullptr) registry_->SetVar(name_, initial);
}

Vek::string LocalRegistry::Variable::Text() const {
  // Held text wins over the registry, so the copy from a postfix operator keeps its old value
  // whatever is stored later.
  if (held_) return heldText_;
  return registry_ != nullptr ? registry_->GetVar(name_) : Vek::string();
}

LocalRegistry::Variable::operator Vek::string() const { return Text(); }

LocalRegistry::Variable::operator int() const { return LeadingInt(Text()); }

LocalRegistry::Variable::operator float() const { return LeadingFloat(Text()); }

void LocalRegistry::Variable::StoreInt(int value) {
  if (registry_ != nullptr) registry_->SetVar(name_, Misc::FormatToBuffer("%d", value));
}

// Keeps six decimals, so 2.75 is stored as "2.750000", where SetVarF would store "2".
void LocalRegistry::Variable::StoreFloat(float value) {
  if (registry_ != nullptr) registry_->SetVar(name_, Misc::FormatToBuffer("%f", static_cast<double>(value)));
}

LocalRegistry::Variable& LocalRegistry::Variable::operator=(int value) {
  StoreInt(value);
  return *this;
}

LocalRegistry::Variable& LocalRegistry::Variable::operator=(float value) {
  StoreFloat(value);
  return *this;
}

// Assigning one Variable to another does not come here: the implicit copy assignment makes the
// handle refer to the other's name and registry and changes no stored text.
LocalRegistry::Variable& LocalRegistry::Variable::operator=(const Vek::string& value) {
  if (registry_ != nullptr) registry_->SetVar(name_, value);
  return *this;
}

LocalRegistry::Variable& LocalRegistry::Variable::operator+=(int value) {
  StoreInt(Wrap32(static_cast<std::uint32_t>(LeadingInt(Text())) + static_cast<std::uint32_t>(value)));
  return *this;
}

LocalRegistry::Variable& LocalRegistry::Variable::operator-=(int value) {
  StoreInt(Wrap32(static_cast<std::uint32_t>(LeadingInt(Text())) - static_cast<std::uint32_t>(value)));
  return *this;
}

// The low 32 bits of a product are the same for signed and unsigned factors: -3 times 2 gives -6,
// and 65536 times 65536 gives 0.
LocalRegistry::Variable& LocalRegistry::Variable::operator*=(int value) {
  StoreInt(Wrap32(static_cast<std::uint32_t>(LeadingInt(Text())) * static_cast<std::uint32_t>(value)));
  return *this;
}

LocalRegistry::Variable& LocalRegistry::Variable::operator/=(int value) {
  const int current = LeadingInt(Text());
  // Both divisions are undefined in C++. Leaving early also means that no listener is told.
  if (value == 0 || (current == INT_MIN && value == -1)) return *this;
  StoreInt(current / value);
  return *this;
}

// Works on the leading real number, so "3" plus 0.5 is stored as "3.500000".
LocalRegistry::Variable& LocalRegistry::Variable::operator+=(float value) {
  StoreFloat(LeadingFloat(Text()) + value);
  return *this;
}

LocalRegistry::Variable& LocalRegistry::Variable::operator-=(float value) {
  StoreFloat(LeadingFloat(Text()) - value);
  return *this;
}

LocalRegistry::Variable& LocalRegistry::Variable::operator*=(float value) {
  StoreFloat(LeadingFloat(Text()) * value);
  return *this;
}

LocalRegistry::Variable& LocalRegistry::Variable::operator/=(float value) {
  StoreFloat(LeadingFloat(Text()) / value);
  return *this;
}

// Joins text and does no sum: "12" with "3" becomes "123".
LocalRegistry::Variable& LocalRegistry::Variable::operator+=(const Vek::string& value) {
  if (registry_ != nullptr) registry_->SetVar(name_, Text() + value);
  return *this;
}

// Counts from the leading integer, so "2.75" becomes "3" and a missing variable becomes "1".
LocalRegistry::Variable& LocalRegistry::Variable::operator++() {
  if (registry_ != nullptr) registry_->SetVarI(name_, Wrap32(static_cast<std::uint32_t>(LeadingInt(Text())) + 1u));
  return *this;
}

LocalRegistry::Variable& LocalRegistry::Variable::operator--() {
  if (registry_ != nullptr) registry_->SetVarI(name_, Wrap32(static_cast<std::uint32_t>(LeadingInt(Text())) - 1u));
  return *this;
}

// The old text has to be captured before the increment, because a plain copy of the handle would
// read the new value from the registry.
LocalRegistry::Variable LocalRegistry::Variable::operator++(int) {
  Variable before(*this);
  before.heldText_ = Text();
  before.held_ = true;
  ++*this;
  return before;
}

LocalRegistry::Variable LocalRegistry::Variable::operator--(int) {
  Variable before(*this);
  before.heldText_ = Text();
  before.held_ = true;
  --*this;
  return before;
}
