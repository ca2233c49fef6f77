// The registry: RegOpenKeyExW, RegCreateKeyExW, RegCloseKey,
// RegQueryValueExW, RegSetValueExW, RegDeleteKeyW, RegDeleteValueW,
// RegQueryInfoKeyW. REG_EXPAND_SZ texts are expanded by
// ExpandEnvironmentStringsW (platform/System.h).
//
// The registry is the layer's own and persistent: one file per root
// (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE) in the folder
// "pelvora/registry" of the user's data folder ($XDG_DATA_HOME, by default
// ~/.local/share). Several programs may use the files at once, as they would
// share the registry on Windows: a root is read on first use and again
// whenever its file changed since, and every change is made under an advisory
// lock on the root ("<root>.reg.lock", never opened through a link) that
// spans reading the file's current state, the change and the write. The file
// is written as a whole file (platform/WholeFile.h), so a program never reads
// half a file and a crash leaves the previous file whole. A root
// file that exists but cannot be read (no free file descriptor, no
// permission, a read error) makes the call fail with that error, and nothing
// is written over it; a damaged one is set aside as "<root>.reg.damaged" and
// the root starts empty.
//
// Key and value names compare without regard to case, as Windows compares
// them: by the capitals of both under Unicode's simple upper-case mapping
// (of single UTF-16 units). They keep the case they were made with.
//
// On first use the current user's "Shell Folders" key is seeded from the
// desktop's XDG user folders (values that exist are left alone), so the shell
// folders answer real folders of this desktop.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Types.h"

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

using REGSAM = DWORD;
using PHKEY = HKEY*;
using LSTATUS = LONG;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr LONG ERROR_KEY_DELETED = 1018;

// Every call answers ERROR_SUCCESS or a Windows error code: ERROR_FILE_NOT_FOUND
// for a missing key or value, ERROR_INVALID_HANDLE for a key that is not open
// (or was deleted), ERROR_ACCESS_DENIED for an access the handle was not
// opened with, ERROR_MORE_DATA when the buffer is too small (the size needed
// is stored), and the file error when a root cannot be read or written. An
// empty or null sub-key opens the key itself; an empty or null value name is
// the key's default value.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                        const void* security, PHKEY result, LPDWORD disposition);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Counts and the longest names (in UTF-16 units) and data (in bytes); every
// out argument may be null. Needs KEY_QUERY_VALUE.
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptor, FILETIME* lastWriteTime);

namespace Platform::Registry {

// One key of the stored tree.
struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// The values of a key by name in capitals, in that order, side by side in
// one array: a walk over them reads memory in order, with no node to wait
// for. Used as a std::map of them is (operator[], find, count, try_emplace,
// emplace, erase, a walk in name order); a value put in or taken out moves
// the values after it. The names must not be changed through iterators.
class ValueMap {
 public:
  using value_type = std::pair<std::u16string, Value>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  ValueMap() = default;
  ValueMap(const ValueMap& other) : items_(other.items_), bytes_(other.bytes_.load(std::memory_order_relaxed)) {}
  ValueMap(ValueMap&& other) noexcept : items_(std::move(other.items_)), bytes_(other.bytes_.exchange(kUnknown)) {}
  ValueMap& operator=(const ValueMap& other) {
    if (this != &other) {
      items_ = other.items_;
      bytes_ = other.bytes_.load(std::memory_order_relaxed);
    }
    return *this;
  }
  ValueMap& operator=(ValueMap&& other) noexcept {
    if (this != &other) {
      items_ = std::move(other.items_);
      other.items_.clear();
      bytes_ = other.bytes_.exchange(kUnknown);
    }
    return *this;
  }

  // Anything that can change a value forgets the file bytes counted.
  iterator begin() { return Changing(), items_.begin(); }
  iterator end() { return Changing(), items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void reserve(size_t count) { items_.reserve(count); }

  iterator find(std::u16string_view folded) {
    Changing();
    return items_.begin() + (std::as_const(*this).find(folded) - items_.cbegin());
  }
  const_iterator find(std::u16string_view folded) const {
    const auto at = LowerBound(items_, folded);
    return at != items_.end() && at->first == folded ? at : items_.end();
  }
  size_t count(std::u16string_view folded) const { return find(folded) != end() ? 1 : 0; }

  // Puts in a value made of `args` unless the name is there; what is moved
  // from is left alone then.
  template <typename... Args>
  std::pair<iterator, bool> try_emplace(std::u16string folded, Args&&... args) {
    Changing();
    // Values put in in name order (as a file is read) go on at the end.
    auto at = items_.empty() || items_.back().first < folded ? items_.end() : LowerBound(items_, folded);
    if (at != items_.end() && at->first == folded) return {at, false};
    at = items_.emplace(at, std::piecewise_construct, std::forward_as_tuple(std::move(folded)),
                        std::forward_as_tuple(std::forward<Args>(args)...));
    return {at, true};
  }
  std::pair<iterator, bool> emplace(std::u16string folded, Value&& value) {
    return try_emplace(std::move(folded), std::move(value));
  }
  Value& operator[](std::u16string folded) { return try_emplace(std::move(folded)).first->second; }

  size_t erase(std::u16string_view folded) {
    const auto at = find(folded);
    if (at == items_.end()) return 0;
    items_.erase(at);
    return 1;
  }

  // The bytes the values take in the file form, counted once and then
  // remembered while the map is only read. Only a guess of the room to
  // make: a value changed through a reference kept from before is not seen.
  size_t FileBytes() const;

 private:
  static constexpr size_t kUnknown = ~size_t{0};
  template <typename Items>
  static auto LowerBound(Items& items, std::u16string_view folded) -> decltype(items.begin()) {
    return std::lower_bound(items.begin(), items.end(), folded, [](const value_type& item, std::u16string_view name) {
      return std::u16string_view(item.first) < name;
    });
  }
  void Changing() { bytes_.store(kUnknown, std::memory_order_relaxed); }

  std::vector<value_type> items_;
  mutable std::atomic<size_t> bytes_{kUnknown};
};

struct Key {
  std::u16string name;
  ValueMap values;
  std::map<std::u16string, std::unique_ptr<Key>> keys;  // by name in capitals
};

// The file form of a root: "PVREG\x1A" and a version byte 1 and a 0 byte,
// then the root key. A key is its name, its value count, each value (name,
// 32-bit type, 32-bit byte count, bytes), its sub-key count and each
// sub-key. Names are a 32-bit count of UTF-16 units and the units; numbers
// are little-endian. Sub-keys nest at most kMaxDepth deep.
inline constexpr int kMaxDepth = 512;
std::vector<BYTE> Serialize(const Key& root);
// False for anything that is not a whole, well-formed file (counts beyond
// the data, nesting too deep, trailing bytes, a name twice in one key).
// Names of one key that differ only in case (which an older version could
// store as two) are read as one: sub-keys merged, the first value kept.
bool Parse(const BYTE* data, size_t size, Key& root);

// Holds the lock of the root that `key` belongs to (a predefined root, or a
// key opened below one) for the life of the object, so that the calls this
// program makes meanwhile are one change for the other programs: none of them
// changes the root in between, and what a call reads is still so when a later
// one writes (a count read and written back loses no other program's count).
// Error() tells why the lock could not be had; the calls then take it as
// they always do.
class ChangeTogether {
 public:
  explicit ChangeTogether(HKEY key);
  ~ChangeTogether();
  ChangeTogether(const ChangeTogether&) = delete;
  ChangeTogether& operator=(const ChangeTogether&) = delete;

  DWORD Error() const { return error_; }

 private:
  int root_ = -1;
  DWORD error_ = 0;
};

}  // namespace Platform::Registry
