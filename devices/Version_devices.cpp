// The version of the devices library, so the library always has an object file.
namespace pelvora_devices {
extern const char* const kLibraryName;
const char* const kLibraryName = "devices";
}  // namespace pelvora_devices
