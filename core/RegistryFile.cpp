// The named-variable store in files: a binary form, a text form of
// name=value lines and an XML form whose nesting spells the dotted names.
#include <string>
#include <utility>
#include <vector>

#include "core/FileStream.h"
#include "core/IOStream.h"
#include "core/LocalRegistry.h"
#include "core/XML.h"

using Vek::string;
using Vek::Strings::XMLElement;

namespace {

// Whether the reader gives name back as an element name: it splits tags at
// blanks and quotes, takes '/' for the end of an element and a leading '!'
// or '?' for another construct.
bool ReadableElementName(const string& name) {
  if (name.Length() == 0 || name[0] == '!' || name[0] == '?') return false;
  for (unsigned i = 0; i < name.Length(); ++i) {
    switch (name[i]) {
      case '\0':
      case ' ':
      case '"':
      case '\'':
      case '<':
      case '>':
      case '/': return false;
      default: break;
    }
  }
  return true;
}

// Calls part for every non-empty part of a dotted name, with whether it is
// the last one (the one that holds the value). A name ending in '.' has no
// last part; an empty part stands for nothing.
template <class Visit>
void ForEachPart(const string& name, Visit part) {
  string rest = name;
  while (rest.Length()) {
    const unsigned dot = rest.Find('.');
    if (dot == string::npos) {
      part(rest, true);
      return;
    }
    if (dot) part(rest.SubString(0, dot), false);
    rest = rest.SubStringFrom(dot + 1);
  }
}

}  // namespace

// Each reader empties the store first, which tells the listeners: one of
// them may destroy the store, and the reader ends there.

bool LocalRegistry::Load(IIOStream& stream) {
  if (!TellAndClear()) return false;
  if (!stream.IsOpen()) return false;
  const auto count = static_cast<std::int32_t>(stream.ReadU32());
  if (stream.IsEOF()) return false;
  // Each pair must arrive whole; a count beyond the data ends at its end.
  for (std::int32_t i = 0; i < count; ++i) {
    string name = stream.ReadString();
    string value = stream.ReadString();
    if (stream.IsEOF()) {
      Clear();  // a cut file loads nothing, not the pairs before the cut
      return false;
    }
    variables_[name] = value;
  }
  return true;
}

bool LocalRegistry::Load(const string& file) {
  Vek::IO::FileStream stream(file, 1);
  return Load(stream);
}

bool LocalRegistry::Load(const char* file) { return Load(string(file ? file : "")); }

bool LocalRegistry::Save(IIOStream& stream) { return WriteBinary(stream); }

bool LocalRegistry::WriteBinary(IIOStream& stream) const {
  bool whole = stream.WriteU32(static_cast<std::uint32_t>(variables_.size())) == 4;
  for (const auto& [name, value] : variables_) {
    whole = stream.WriteString(name) == static_cast<int>(4 + name.Length()) && whole;
    whole = stream.WriteString(value) == static_cast<int>(4 + value.Length()) && whole;
  }
  return whole;
}

bool LocalRegistry::Save(const string& file) {
  return Vek::IO::ReplaceFileWhole(file, [&](IIOStream& stream) { return WriteBinary(stream); });
}

bool LocalRegistry::Save(const char* file) { return Save(string(file ? file : "")); }

bool LocalRegistry::SaveText(const string& file) {
  return Vek::IO::ReplaceFileWhole(file, [&](IIOStream& stream) {
    bool whole = true;
    for (const auto& [name, value] : variables_) {
      const string line = name + "=" + value;
      whole = stream.WriteBlock(line.CStr(), line.Length()) == static_cast<int>(line.Length()) && whole;
      whole = stream.WriteBlock("\r\n", 2) == 2 && whole;
    }
    return whole;
  });
}

bool LocalRegistry::SaveText(const char* file) { return SaveText(string(file ? file : "")); }

bool LocalRegistry::LoadText(IIOStream& stream) {
  if (!TellAndClear()) return false;
  if (!stream.IsOpen()) return false;
  string line;
  while (stream.ReadLine(line)) {
    const unsigned eq = line.Find('=');
    if (eq == string::npos) continue;  // also the empty line
    variables_[line.SubString(0, eq)] = line.SubStringFrom(eq + 1);
  }
  return true;
}

bool LocalRegistry::LoadText(const string& file) {
  Vek::IO::FileStream stream(file, 1);
  return LoadText(stream);
}

bool LocalRegistry::LoadText(const char* file) { return LoadText(string(file ? file : "")); }

bool LocalRegistry::SaveXML(const string& file) {
  for (const auto& entry : variables_) {
    bool readable = true;
    ForEachPart(entry.first, [&](const string& part, bool) { readable = readable && ReadableElementName(part); });
    if (!readable) return false;
  }
  XML doc;
  XMLElement* registry = new XMLElement("Registry", "");
  doc.AddElement(registry);
  for (const auto& entry : variables_) {
    XMLElement* current = registry;
    ForEachPart(entry.first, [&](const string& part, bool last) {
      if (last) {
        current->AddChild(new XMLElement(part, entry.second));
        return;
      }
      XMLElement* child = current->FirstChild();
      while (child && child->Type() != part) child = current->NextSibling(child);
      current = child ? child : current->CreateChild(part, "");
    });
  }
  return doc.Save(file.CStr(), 2, true);
}

bool LocalRegistry::SaveXML(const char* file) { return SaveXML(string(file ? file : "")); }

bool LocalRegistry::LoadXML(const string& file) {
  XML doc;
  if (!TellAndClear()) return false;
  if (!doc.Load(file.CStr())) return false;
  const XMLElement* registry = doc.FindElement("Registry");
  if (!registry) return false;
  // The walk keeps the dotted name of the current element's ancestors in
  // one text, with where each ancestor's name ends, so each name is its
  // parent's plus one part.
  std::string name;
  std::vector<std::pair<const XMLElement*, std::size_t>> open;  // ancestor, end of its name
  for (XMLIterator it(registry->FirstChild()); it.Element(); it = it.Next()) {
    const XMLElement* parent = it->Parent();
    while (!open.empty() && open.back().first != parent) open.pop_back();
    if (open.empty() && parent != registry) break;  // the walk has left "Registry"
    name.resize(open.empty() ? 0 : open.back().second);
    if (!open.empty()) name += '.';
    const string part = it->Type();
    name.append(part.CStr(), part.Length());
    if (!Store(string(name.data(), static_cast<unsigned>(name.size())), it->Content(false))) return false;
    open.emplace_back(it.Element(), name.size());
  }
  return true;
}

bool LocalRegistry::LoadXML(const char* file) { return LoadXML(string(file ? file : "")); }
