// Win::RegistryUtil: registry values, key deletion, usage counts, the
// uninstall entry and document types; Win::UTF8ToWide and Win::WideToUTF8.
//
// Keys, value names and texts are UTF-8 and reach the registry as UTF-16.
// A root is HKEY_CLASSES_ROOT, HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE;
// functions with a current-user flag use HKEY_CURRENT_USER when it is true
// and HKEY_LOCAL_MACHINE when it is false.
#pragma once

#include <cstdint>
#include <string>

#include "core/String.h"
#include "platform/Registry.h"

namespace Win {

// Empty for empty text; a failed conversion writes an error line to the
// viewer log and gives the empty text.
std::u16string UTF8ToWide(const Vek::string& text);
Vek::string WideToUTF8(const std::u16string& text);

}  // namespace Win

namespace Win::RegistryUtil {

// REG_SZ and REG_MULTI_SZ (its first string), REG_EXPAND_SZ expanded; true
// with an empty text for a value of any other type. An empty value name reads
// the key's default value.
bool ReadString(HKEY root, const Vek::string& key, const Vek::string& valueName, Vek::string& text);
// At most 4 bytes of a value of any type; 0 and false when it does not fit.
bool ReadDWORD(HKEY root, const Vek::string& key, const Vek::string& valueName, std::uint32_t& value);
// The value into a zero-filled buffer; false when it does not fit.
bool ReadBinary(HKEY root, const Vek::string& key, const Vek::string& valueName, void* buffer, std::uint32_t size);
// Makes the key when it is missing; a null value name is the default value;
// a null text writes nothing and leaves the key made.
bool WriteString(HKEY root, const Vek::string& key, const char* valueName, const char* text);
bool WriteBinary(HKEY root, const Vek::string& key, const Vek::string& valueName, const void* data, std::uint32_t size);
bool DeleteKey(HKEY root, const Vek::string& key);
bool DeleteValue(HKEY root, const Vek::string& key, const Vek::string& valueName);
// True also when the key cannot be opened.
bool IsKeyEmpty(HKEY root, const Vek::string& key);

// A decimal count in the value under "Software\<key name>": one more, written
// back in one change of the store, so that programs counting at once lose no
// count. Answers the count stored afterwards: the old one (0 for none) when
// the new one could not be written.
std::uint32_t IncrementUsageCount(const Vek::string& keyName, const Vek::string& valueName, bool currentUser);
// One less, in one change of the store; at 0 the value goes (and the key when
// it is then empty). True when the last use is gone (also when there was no
// count); false while a count stays stored.
bool DecrementUsageCount(const Vek::string& keyName, const Vek::string& valueName, bool currentUser);

// "Uninstall\<entry>" under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows\CurrentVersion" with "DisplayName" and
// "UninstallString". An existing entry is updated in place.
bool CreateUninstallEntry(const Vek::string& entryName, const Vek::string& displayName,
                          const Vek::string& uninstallCommand);

// The four default values of a document type under HKEY_CLASSES_ROOT: the
// extension's key names "<type>.Document", which names the type and holds
// its "DefaultIcon" and "shell\open\command".
void RegisterDocumentType(const Vek::string& extension, const Vek::string& typeName, const char* iconLocation,
                          const char* openCommand);
bool IsDocumentTypeRegistered(const Vek::string& extension, const Vek::string& typeName);
// Deletes the extension's key when the type is registered for it; the type's
// own keys stay.
bool UnregisterDocumentType(const Vek::string& extension, const Vek::string& typeName);

}  // namespace Win::RegistryUtil
