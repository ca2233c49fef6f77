// The version of the grafik library, so the library always has an object file.
namespace pelvora_grafik {
extern const char* const kLibraryName;
const char* const kLibraryName = "grafik";
}  // namespace pelvora_grafik
