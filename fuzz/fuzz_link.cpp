// Shell link files, loaded from a file through the shell-link object: a file
// that loads gives back its fields through the getters (into buffers too
// small and large enough), and a file the reader accepts is exactly what the
// writer makes of the fields it read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Conversion.h"
#include "platform/Shell.h"
#include "platform/testing/TempFolder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void ReadFields(IShellLinkW* link) {
  for (int size : {0, 1, 7, 260, 70000}) {
    // Buffers of exactly the size given: a write past one is caught.
    std::vector<WCHAR> text(static_cast<std::size_t>(size), u'x');
    int index = 0;
    link->GetPath(text.data(), size, nullptr, 0);
    link->GetArguments(text.data(), size);
    link->GetWorkingDirectory(text.data(), size);
    link->GetDescription(text.data(), size);
    link->GetIconLocation(text.data(), size, &index);
    if (size > 0) Check(std::find(text.begin(), text.end(), u'\0') != text.end());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  static Platform::Test::TempFolder folder;  // removed at exit
  static const std::u16string name = Vek::Conversion::UTF8ToUTF16(folder.Windows("fuzz.lnk").c_str());
  static const bool com = CoInitialize(nullptr) == S_OK;
  Check(com);
  if (!folder.WriteFile("fuzz.lnk", std::string(reinterpret_cast<const char*>(data), size))) return 0;

  Platform::ShellLinks::Link fields;
  const bool parsed = Platform::ShellLinks::Parse(data, size, fields);
  if (parsed) {
    const std::vector<BYTE> written = Platform::ShellLinks::Serialize(fields);
    Check(written.size() == size && std::equal(written.begin(), written.end(), data));
  }

  IShellLinkW* link = nullptr;
  Check(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                         reinterpret_cast<LPVOID*>(&link)) == S_OK);
  IPersistFile* file = nullptr;
  Check(link->QueryInterface(IID_IPersistFile, reinterpret_cast<LPVOID*>(&file)) == S_OK);
  const HRESULT loaded = file->Load(name.c_str(), 0);
  Check((loaded == S_OK) == parsed);
  if (loaded == S_OK) {
    ReadFields(link);
    std::vector<WCHAR> target(fields.target.size() + 1, u'\0');
    Check(link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, 0) == S_OK);
    Check(std::u16string(target.data()) == fields.target.substr(0, fields.target.find(u'\0')));
  }
  file->Release();
  link->Release();
  return 0;
}
