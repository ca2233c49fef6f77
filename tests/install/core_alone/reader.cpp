// Reads an XML file with the core library alone, then starts the platform
// layer on the host PELVORA_HOST names (the headless one without it).
//
//   reader FILE
// Prints the first element's type and its "name" attribute, then "started";
// exit code 1 when the file cannot be read, 2 when the layer does not start.
#include <cstdio>

#include "core/XML.h"
#include "platform/Start.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reader FILE\n");
    return 1;
  }
  XML document;
  if (!document.Load(argv[1]) || !document.FirstElement()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const XML::XMLElement* first = document.FirstElement();
  std::printf("%s %s\n", first->Type().CStr(), first->Attribute("name").CStr());
  if (!Platform::Start()) return 2;
  std::printf("started\n");
  return 0;
}
