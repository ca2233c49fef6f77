// Reads arbitrary bytes as an XML document (plain and in schema mode, as
// bytes and through a stream, so UTF-16 text is converted first); what loads
// is written out and read again; the children of what loads are kept past
// their document's end, changed and written.
#include <cstddef>
#include <cstdint>

#include "core/MemoryStream.h"
#include "core/XML.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 18) return 0;
  // Included schema files are opened by name: keep the fuzzer off the disk.
  Platform::Faults::Fail("CreateFileW", 5, Platform::Faults::kAlways);
  const char* text = reinterpret_cast<const char*>(data);
  const unsigned length = static_cast<unsigned>(size);

  XML doc;
  if (doc.Parse(text, length)) {
    // Indenting writes a blank run per level on every line, which grows with
    // the square of the depth: larger inputs are written without it.
    const Vek::string written = doc.ToString(size <= (1 << 14) ? 2 : 0, true);
    XML again;
    if (again.Parse(written.CStr(), written.Length())) again.ToString(0, false);
  }
  {
    // The top element's children outlive their document, every other one
    // deleted, the rest changed and written.
    Vek::Strings::XMLElement kept("kept", "");
    {
      XML owner;
      if (owner.Parse(text, length) && owner.FirstElement()) owner.FirstElement()->MoveChildrenTo(&kept);
    }
    bool drop = false;
    for (Vek::Strings::XMLElement* e = kept.FirstChild(); e;) {
      Vek::Strings::XMLElement* next = kept.NextSibling(e);
      if ((drop = !drop)) {
        kept.DeleteChild(e);
      } else {
        e->SetAttribute("k", e->Type());
        e->SetContent(e->Content() + "&", false);
      }
      e = next;
    }
    kept.ToString(0, false);
  }
  XML schema(true);
  schema.Parse(text, length);
  MemoryStream stream(data, length, 1);
  XML streamed;
  streamed.Load(stream);
  return 0;
}
