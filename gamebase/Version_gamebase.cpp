// The version of the gamebase library, so the library always has an object file.
namespace pelvora_gamebase {
extern const char* const kLibraryName;
const char* const kLibraryName = "gamebase";
}  // namespace pelvora_gamebase
