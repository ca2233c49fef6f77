// The version of the shell library, so the library always has an object file.
namespace pelvora_shell {
extern const char* const kLibraryName;
const char* const kLibraryName = "shell";
}  // namespace pelvora_shell
