// The version of the game library, so the library always has an object file.
namespace pelvora_game {
extern const char* const kLibraryName;
const char* const kLibraryName = "game";
}  // namespace pelvora_game
