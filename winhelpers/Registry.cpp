/*
 * Reads, writes and deletes registry values, and builds usage counts, uninstall entries and
 * document types on top of that. Names and texts arrive as UTF-8 and are converted by UTF8ToWide
 * for the system's wide functions. Most operations open their key through the Key class, which
 * closes it at the end of the scope, so no handle outlives a call. Usage counts are stored as
 * decimal text and changed under a ChangeTogether object that spans both the read and the write.
 */
#include "winhelpers/Registry.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Conversion.h"
#include "core/Debug.h"
#include "core/Format.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/System.h"

namespace Win {

// Converts in two passes, the first only measuring. The length is passed explicitly, so no closing
// zero is counted and the result has exactly the needed size. Empty text returns early because the
// system call treats a length of 0 as an error. A failure is logged and gives an empty text.
std::u16string UTF8ToWide(const Vek::string& text) {
  if (text.Length() == 0) return std::u16string();
  const int length = static_cast<int>(text.Length());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.CStr(), length, nullptr, 0);
  if (needed == 0) {
    LogErrorToViewer("Can't get length of UTF-16 string (MultiByteToWideChar set last error to %lu).",
                     static_cast<unsigned long>(GetLastError()));
    return std::u16string();
  }
  std::u16string wide(static_cast<size_t>(needed), u'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text.CStr(), length, wide.data(), needed) == 0) {
    LogErrorToViewer("Can't convert string from UTF-8 to UTF-16 (MultiByteToWideChar set last error to %lu).",
                     static_cast<unsigned long>(GetLastError()));
    return std::u16string();
  }
  return wide;
}

// The reverse of UTF8ToWide, with the same two passes and the same empty result on failure.
Vek::string WideToUTF8(const std::u16string& text) {
  if (text.empty()) return Vek::string();
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  if (needed == 0) {
    LogErrorToViewer("Can't get length of UTF-8 string (WideCharToMultiByte set last error to %lu).",
                     static_cast<unsigned long>(GetLastError()));
    return Vek::string();
  }
  std::vector<char> bytes(static_cast<size_t>(needed));
  if (WideCharToMultiByte(CP_UTF8, 0, text.c_str(), length, bytes.data(), needed, nullptr, nullptr) == 0) {
    LogErrorToViewer("Can't convert string from UTF-16 to UTF-8 (WideCharToMultiByte set last error to %lu).",
                     static_cast<unsigned long>(GetLastError()));
    return Vek::string();
  }
  return Vek::string(bytes.data(), static_cast<unsigned>(bytes.size()));
}

}  // namespace Win

namespace Win::RegistryUtil {
namespace {

// CreateUninstallEntry opens this key and makes "Uninstall\" plus the entry's name below it.
constexpr const char* kUninstallParent = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

HKEY RootOf(bool currentUser) { return currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// An open key that closes itself.
class Key {
 public:
  // Closes whichever handle Open or OpenOrCreate stored. Each object is meant for one opening: a
  // second would overwrite the first handle without closing it.
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  bool Open(HKEY root, const Vek::string& path, REGSAM access) {
    return RegOpenKeyExW(root, UTF8ToWide(path).c_str(), 0, access, &key_) == ERROR_SUCCESS;
  }
  // Opens the key for setting values, or makes it.
  bool OpenOrCreate(HKEY root, const Vek::string& path) {
    const std::u16string wide = UTF8ToWide(path);
    // Asks only for the right to set values first, so an existing key opens even where full access
    // would be refused. Creating also makes missing levels of the path.
    if (RegOpenKeyExW(root, wide.c_str(), 0, KEY_SET_VALUE, &key_) == ERROR_SUCCESS) return true;
    return RegCreateKeyExW(root, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                           nullptr) == ERROR_SUCCESS;
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The value's bytes, read into a zeroed buffer two bytes longer than the value.
bool ReadValue(HKEY root, const Vek::string& path, const Vek::string& valueName, DWORD& type, std::vector<BYTE>& data,
               DWORD& size) {
  Key key;
  if (!key.Open(root, path, KEY_QUERY_VALUE)) return false;
  const std::u16string name = UTF8ToWide(valueName);
  size = 0;
  // A null buffer makes the system report just the type and the size.
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  // The two spare zero bytes end a text that was stored without its closing zero: "AB" kept as 4
  // bytes gets a 6-byte buffer. The second query still passes the reported size, so a value that
  // has grown in between fails.
  data.assign(size + 2, 0);
  return RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
}

// Reads at most `size` bytes of a value of any type into a zero-filled buffer.
bool ReadInto(HKEY root, const Vek::string& path, const Vek::string& valueName, void* buffer, DWORD size) {
  if (buffer && size) std::memset(buffer, 0, size);
  Key key;
  if (!key.Open(root, path, KEY_QUERY_VALUE)) return false;
  DWORD type = 0;
  DWORD room = size;
  // A value longer than the buffer fails with ERROR_MORE_DATA; a shorter one succeeds and leaves
  // the remaining bytes 0. The value's type is not compared with anything.
  return RegQueryValueExW(key.get(), UTF8ToWide(valueName).c_str(), nullptr, &type, static_cast<BYTE*>(buffer),
                          &room) == ERROR_SUCCESS;
}

// Joins byte pairs, low byte first: 0x41 0x00 becomes "A". It stops at the first zero unit, so of
// a REG_MULTI_SZ value only the first string is taken, and a single byte left at the end is
// ignored.
std::u16string UnitsUpToZero(const std::vector<BYTE>& data) {
  std::u16string text;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

// The stored size is in bytes and includes the closing zero: "AB" is written as 6 bytes. A null
// name sets the key's default value.
bool WriteText(HKEY key, const char16_t* name, const std::u16string& text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

Vek::string Decimal(std::int32_t n) { return (Misc::CFormat("%1%") % n).str(); }

// A stored count as a 32-bit number: a text beyond the range counts as its end.
std::int64_t StoredCount(const Vek::string& text) {
  return std::clamp<std::int64_t>(Vek::Conversion::ToSigned(text, 10), std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max());
}

// Registering and checking both form the key name here, so they agree: "Foo" gives "Foo.Document".
Vek::string DocumentKey(const Vek::string& typeName) { return typeName + ".Document"; }

}  // namespace

// True means that the value was read, not that it held text: for a type other than the three
// string types the text is empty and the result still true.
bool ReadString(HKEY root, const Vek::string& path, const Vek::string& valueName, Vek::string& text) {
  text = Vek::string();
  DWORD type = 0, size = 0;
  std::vector<BYTE> data;
  if (!ReadValue(root, path, valueName, type, data, size)) return false;
  if (type == REG_EXPAND_SZ) {
    const std::u16string raw = UnitsUpToZero(data);
    // ExpandEnvironmentStringsW returns the length with the closing zero, or the size it would
    // need when the buffer is too small. In that case the text stays empty.
    std::vector<char16_t> expanded(32768, 0);
    const DWORD n = ExpandEnvironmentStringsW(raw.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
    if (n > 0 && n <= expanded.size()) text = WideToUTF8(std::u16string(expanded.data()));
  } else if (type == REG_SZ || type == REG_MULTI_SZ) {
    text = Vek::Conversion::UTF16ToUTF8(UnitsUpToZero(data));
  }
  return true;
}

// Takes the first four bytes whatever the value's type. A shorter value is filled up with zeros:
// the two bytes 0x34 0x12 give 0x1234. On failure the value is 0.
bool ReadDWORD(HKEY root, const Vek::string& path, const Vek::string& valueName, std::uint32_t& value) {
  value = 0;
  BYTE bytes[4];
  if (!ReadInto(root, path, valueName, bytes, sizeof bytes)) return false;
  std::memcpy(&value, bytes, sizeof value);
  return true;
}

bool ReadBinary(HKEY root, const Vek::string& path, const Vek::string& valueName, void* buffer, std::uint32_t size) {
  return ReadInto(root, path, valueName, buffer, size);
}

// A null text only makes sure that the key exists. A null value name writes the key's default
// value, which is how RegisterDocumentType uses it.
bool WriteString(HKEY root, const Vek::string& path, const char* valueName, const char* text) {
  Key key;
  if (!key.OpenOrCreate(root, path)) return false;
  if (!text) return true;
  const std::u16string name = valueName ? UTF8ToWide(valueName) : std::u16string();
  return WriteText(key.get(), valueName ? name.c_str() : nullptr, UTF8ToWide(text));
}

bool WriteBinary(HKEY root, const Vek::string& path, const Vek::string& valueName, const void* data,
                 std::uint32_t size) {
  Key key;
  if (!key.OpenOrCreate(root, path)) return false;
  return RegSetValueExW(key.get(), UTF8ToWide(valueName).c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data),
                        size) == ERROR_SUCCESS;
}

// RegDeleteKeyW refuses a key that still has subkeys, so a whole tree is never removed by one
// call.
bool DeleteKey(HKEY root, const Vek::string& path) {
  return RegDeleteKeyW(root, UTF8ToWide(path).c_str()) == ERROR_SUCCESS;
}

bool DeleteValue(HKEY root, const Vek::string& path, const Vek::string& valueName) {
  Key key;
  if (!key.Open(root, path, KEY_SET_VALUE)) return false;
  return RegDeleteValueW(key.get(), UTF8ToWide(valueName).c_str()) == ERROR_SUCCESS;
}

// Empty means neither subkeys nor values. A key that cannot be opened or queried counts as empty
// too, so true does not prove that the key exists.
bool IsKeyEmpty(HKEY root, const Vek::string& path) {
  Key key;
  if (!key.Open(root, path, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE)) return true;
  DWORD subKeys = 0, values = 0;
  if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return true;
  return subKeys == 0 && values == 0;
}

// A count is read and written back as one change of the store (under its
// lock), so programs counting at once lose no count; each call answers what
// it leaves stored.
std::uint32_t IncrementUsageCount(const Vek::string& keyName, const Vek::string& valueName, bool currentUser) {
  const Vek::string path = Vek::string("Software\\") + keyName;
  const HKEY root = RootOf(currentUser);
  // Must come before the read and live until the function returns; otherwise another program could
  // change the count between the read and the write.
  const Platform::Registry::ChangeTogether together(root);
  Vek::string text;
  // A missing value counts as 0, so the first call stores and returns 1.
  const std::int64_t stored = ReadString(root, path, valueName, text) ? StoredCount(text) : 0;
  // When the lock reports an error nothing is written, and the caller gets the count as it was
  // read.
  if (together.Error()) return static_cast<std::uint32_t>(stored);
  // The count stops at its maximum: one more would read back as a negative number.
  const std::int64_t count = std::min<std::int64_t>(stored + 1, std::numeric_limits<std::int32_t>::max());
  if (!WriteString(root, path, valueName.CStr(), Decimal(static_cast<std::int32_t>(count)).CStr()))
    return static_cast<std::uint32_t>(stored);
  return static_cast<std::uint32_t>(count);
}

// True tells the caller that no use is left. A count that was never stored gives true as well,
// with nothing changed.
bool DecrementUsageCount(const Vek::string& keyName, const Vek::string& valueName, bool currentUser) {
  const Vek::string path = Vek::string("Software\\") + keyName;
  const HKEY root = RootOf(currentUser);
  const Platform::Registry::ChangeTogether together(root);
  Vek::string text;
  if (!ReadString(root, path, valueName, text)) return true;
  if (together.Error()) return false;
  const std::int64_t count = StoredCount(text);
  // A stored 3 becomes 2 and the answer is false. A stored 1, and likewise 0 or a negative number,
  // goes on to the deletion below.
  if (count - 1 > 0) {
    WriteString(root, path, valueName.CStr(), Decimal(static_cast<std::int32_t>(count - 1)).CStr());
    return false;
  }
  // The last use is gone only when its count is.
  if (!DeleteValue(root, path, valueName)) return false;
  // The key may hold other values or subkeys, so it goes only when nothing is left in it. The
  // result does not depend on this step.
  if (IsKeyEmpty(root, path)) DeleteKey(root, path);
  return true;
}

bool CreateUninstallEntry(const Vek::string& entryName, const Vek::string& displayName,
                          const Vek::string& uninstallCommand) {
  Key parent;
  // The parent is opened, not created: if it is missing or these rights are refused, nothing is
  // written.
  if (!parent.Open(HKEY_LOCAL_MACHINE, kUninstallParent, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE)) return false;
  // An existing entry is opened and its values replaced: it is never deleted first.
  HKEY entry = nullptr;
  const std::u16string sub = UTF8ToWide(Vek::string("Uninstall\\") + entryName);
  if (RegCreateKeyExW(parent.get(), sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &entry,
                      nullptr) != ERROR_SUCCESS)
    return false;
  // The uninstall command is written only after the name was; the result is true when both are
  // stored.
  const bool written = WriteText(entry, u"DisplayName", UTF8ToWide(displayName)) &&
                       WriteText(entry, u"UninstallString", UTF8ToWide(uninstallCommand));
  // This handle is not held by a Key object, so it is closed by hand once the writes are done.
  RegCloseKey(entry);
  return written;
}

// Links two keys: the extension's default value names the document key, and the document key holds
// the type name, the icon and the open command. With ".abc" and "Foo", ".abc" points at
// "Foo.Document". A null icon or command creates its key without setting a value.
void RegisterDocumentType(const Vek::string& extension, const Vek::string& typeName, const char* iconLocation,
                          const char* openCommand) {
  const Vek::string document = DocumentKey(typeName);
  WriteString(HKEY_CLASSES_ROOT, extension, nullptr, document.CStr());
  WriteString(HKEY_CLASSES_ROOT, document, nullptr, typeName.CStr());
  WriteString(HKEY_CLASSES_ROOT, document + "\\DefaultIcon", nullptr, iconLocation);
  WriteString(HKEY_CLASSES_ROOT, document + "\\shell\\open\\command", nullptr, openCommand);
}

// Compares only the name the extension points at, ignoring letter case. Whether the document key
// itself exists is not checked.
bool IsDocumentTypeRegistered(const Vek::string& extension, const Vek::string& typeName) {
  Vek::string value;
  if (!ReadString(HKEY_CLASSES_ROOT, extension, "", value)) return false;
  return Vek::ToLower(value) == Vek::ToLower(DocumentKey(typeName));
}

// The check comes first so that an extension now pointing at another type is left alone. Only the
// extension's key is deleted; the document key with its icon and command stays.
bool UnregisterDocumentType(const Vek::string& extension, const Vek::string& typeName) {
  if (!IsDocumentTypeRegistered(extension, typeName)) return false;
  return DeleteKey(HKEY_CLASSES_ROOT, extension);
}

}  // namespace Win::RegistryUtil
