// The version of the winhelpers library, so the library always has an object file.
namespace pelvora_winhelpers {
extern const char* const kLibraryName;
const char* const kLibraryName = "winhelpers";
}  // namespace pelvora_winhelpers
