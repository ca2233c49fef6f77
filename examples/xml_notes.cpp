// Writes a small XML file with the core library, reads it back and prints
// what it holds.
//
//   xml_notes FILE
#include <cstdio>
#include <string>

#include "core/XML.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xml_notes FILE\n");
    return 2;
  }
  // The libraries take Windows paths: an absolute path of this machine
  // ("/tmp/notes.xml") in its drive form ("Z:\tmp\notes.xml").
  const std::string path = Platform::ToWindowsPathA(argv[1]);
  const char* file = path.c_str();

  // A document of one element with an attribute and two children.
  XML written;
  XML::XMLElement* notes = written.CreateElement("notes", "");
  notes->SetAttribute("owner", "me");
  notes->CreateChild("note", "buy milk")->SetAttribute("day", "monday");
  notes->CreateChild("note", "call home & write")->SetAttribute("day", "friday");
  // Two spaces of indent, a line break after each element.
  if (!written.Save(file, 2, true)) {
    std::fprintf(stderr, "xml_notes: cannot write %s\n", argv[1]);
    return 1;
  }

  XML read;
  XML::XMLElement* found = read.Load(file) ? read.FindElement("notes") : nullptr;
  if (!found) {
    std::fprintf(stderr, "xml_notes: %s holds no notes\n", argv[1]);
    return 1;
  }
  std::printf("notes of %s:\n", found->Attribute("owner").CStr());
  for (XML::XMLElement* note = found->FirstChild(); note; note = found->NextSibling(note))
    std::printf("  %s: %s\n", note->Attribute("day").CStr(), note->Content().CStr());
  return 0;
}
