// The version of the gui library, so the library always has an object file.
namespace pelvora_gui {
extern const char* const kLibraryName;
const char* const kLibraryName = "gui";
}  // namespace pelvora_gui
