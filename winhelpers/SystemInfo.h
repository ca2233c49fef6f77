// Win::Helpers: versions (of files, of DirectX, of the system, of the
// browser), the administrator test and string resources.
#pragma once

#include <cstdint>

#include "core/String.h"
#include "platform/Types.h"

namespace Win::Helpers {

// Packed versions: major << 48 | minor << 32 | release << 16 | build.
std::uint64_t MakeVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t release, std::uint32_t build);
// 1, 0 or -1.
std::int32_t CompareVersion(std::uint64_t a, std::uint64_t b);
// The file version of a file's version resource: 0, E_INVALIDARG for a null
// name or pointer, E_FAIL when the file has none, E_OUTOFMEMORY.
std::int32_t FileVersion(const char* fileName, std::uint64_t* version);
// 0 for none, else 0x100 * major + the sub-version (0x800 for DirectX 8).
std::uint32_t DirectXVersion();
// The numbers of a version text ("1, 0, 0, 12" or "2.5") of a module's
// version resource; outputs the text does not give stay as they were.
bool VersionInfoString(HMODULE module, std::uint32_t resource, std::uint32_t* major, std::uint32_t* minor,
                       std::uint32_t* release, std::uint32_t* build, const Vek::string& valueName);
Vek::string RemoveChar(const Vek::string& text, char c);
// 0 unknown, 1 Win32s, 3/4 the 9x platform 4.10/4.90, 5 to 11 NT 3.51 to 6.1,
// 12 NT 6.2 and later.
std::uint32_t OSVersion();
// The major version of the browser the registry names; 0 for none.
std::uint32_t InternetExplorerVersion();
// Whether the process's token holds the Administrators group, enabled and
// not for denying only.
bool IsUserAdmin();
// The string of the executable's string tables in the user's language, else
// the neutral one.
Vek::string LoadStringResource(std::uint32_t id);
Vek::string LoadStringResourceLang(std::uint32_t id, std::uint16_t language);

}  // namespace Win::Helpers
