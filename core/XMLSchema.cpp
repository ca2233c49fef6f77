// Schema mode of the XML document: the process-wide table of known types
// and the element skeletons built from them.
#include <map>
#include <unordered_set>

#include "core/Debug.h"
#include "core/Format.h"
#include "core/XML.h"
#include "platform/Time.h"

using Vek::string;
using Vek::Strings::XMLElement;

namespace {

// The two members change together. ForgetKnownType asks referred first and gives up when the
// element isn't there, so a pointer stored in known without an entry in referred would dangle once
// its element dies.
struct SchemaTables {
  std::map<string, XMLElement*> known;  // null for a built-in name
  // Every element some entry of the known table refers to (or once did).
  std::unordered_set<const XMLElement*> referred;
};

// Never destroyed: elements of documents that die during process exit still
// look themselves up here.
SchemaTables& Tables() {
  static SchemaTables* tables = new SchemaTables();
  return *tables;
}

constexpr const char* kBuiltInNames[] = {"xml",
                                         "xs:schema",
                                         "xs:include",
                                         "xs:element",
                                         "xs:attribute",
                                         "xs:attributeGroup",
                                         "xs:anyAttribute",
                                         "xs:annotation",
                                         "xs:documentation",
                                         "xs:restriction",
                                         "xs:extension",
                                         "xs:pattern",
                                         "xs:complexContent",
                                         "xs:simpleContent",
                                         "xs:complexType",
                                         "xs:simpleType",
                                         "xs:any",
                                         "xs:sequence",
                                         "xs:length",
                                         "xs:enumeration",
                                         "xs:totalDigits",
                                         "xs:fractionDigits",
                                         "xs:minInclusive",
                                         "xs:maxInclusive",
                                         "xs:minLength",
                                         "xs:maxLength"};

bool IsBuiltInName(const string& name) {
  for (const char* builtIn : kBuiltInNames)
    if (name == builtIn) return true;
  return false;
}

}  // namespace

// Assigns rather than inserts, so a definition that had taken over a built-in name is dropped from
// the table and the name goes back to null.
void XML::RegisterSchemaNames() {
  for (const char* name : kBuiltInNames) Tables().known[name] = nullptr;
}

// Tells without a table lookup whether referred holds anything: AddKnownType raises it,
// ForgetKnownType lowers it when the last element goes. The relaxed stores order no access to the
// tables themselves.
std::atomic<bool> XML::typesReferToElements_{false};

// The pointer is compared and not followed. The whole table is walked because one element can
// stand under several names, if its name attribute changed between two calls of AddKnownType.
void XML::ForgetKnownType(const XMLElement* element) {
  SchemaTables& tables = Tables();
  if (tables.referred.empty() || tables.referred.erase(element) == 0) return;
  if (tables.referred.empty()) typesReferToElements_.store(false, std::memory_order_relaxed);
  for (auto it = tables.known.begin(); it != tables.known.end();) {
    if (it->second != element) {
      ++it;
    } else if (IsBuiltInName(it->first)) {
      it->second = nullptr;  // a built-in name stays known after a definition of it dies
      ++it;
    } else {
      it = tables.known.erase(it);
    }
  }
}

// The table keeps the pointer, not a copy. A later definition of the same name replaces the
// earlier one, which stays in referred until it is forgotten.
void XML::AddKnownType(XMLElement* element) {
  if (!schema_ || !element) return;
  if (element->Type() != "xs:element" && element->Type() != "xs:simpleType") return;
  const string name = element->Attribute("name");
  if (name.Length() == 0) return;
  LogToViewer("AddKnownType %s", name.CStr());
  Tables().known[name] = element;
  Tables().referred.insert(element);
  typesReferToElements_.store(true, std::memory_order_relaxed);
}

// Outside schema mode everything passes, even null. In schema mode the name's presence decides, so
// a built-in name with its null pointer counts as known.
bool XML::IsKnownElement(const XMLElement* element) const {
  if (!schema_) return true;
  if (!element) return false;
  return Tables().known.count(element->Type()) != 0;
}

bool XML::IsKnownName(const char* name, unsigned length) const {
  return !schema_ || Tables().known.count(string(name, length)) != 0;
}

// Null has two meanings here: the name is unknown, or it is a built-in name without a definition.
XMLElement* XML::FindKnownType(const string& name) {
  const auto& known = Tables().known;
  const auto it = known.find(name);
  return it == known.end() ? nullptr : it->second;
}

XMLElement* XML::CreateFromKnownType(const string& name) {
  const XMLElement* type = FindKnownType(name);
  if (!type) return nullptr;
  XMLElement* element = new XMLElement(name);
  FillFromType(element, type);
  return element;
}

// Schema wrappers leave no level of their own: for xs:complexType > xs:sequence > xs:element "a",
// the last branch passes the same target down twice and "a" becomes its direct child. A nested
// element's own type attribute is not looked up.
void XML::FillFromType(XMLElement* target, const XMLElement* type) {
  if (!target || !type) return;
  for (const XMLElement* child = type->first_; child; child = child->next_) {
    if (child->Type() == "xs:element") {
      XMLElement* sub = new XMLElement(child->Attribute("name"));
      FillFromType(sub, child);
      target->AddChild(sub);
    } else if (child->Type() == "xs:attribute") {
      string value;
      // An attribute starts with the first enumeration value of its type, or empty when the type
      // is unknown or lists none.
      if (XMLElement* valueType = FindKnownType(child->Attribute("type"))) {
        const unsigned depth = valueType->Depth();
        for (XMLIterator it(valueType); it.Element(); it = it.Next()) {
          // An element no deeper than the type lies outside its subtree. With the type at depth 2,
          // an enumeration at depth 4 is still looked at, but the next element at depth 2 ends the
          // search.
          if (it.Element() != valueType && it->Depth() <= depth) break;
          if (it->Type() == "xs:enumeration") {
            value = it->Attribute("value");
            break;
          }
        }
      }
      target->SetAttribute(child->Attribute("name"), value);
    } else {
      FillFromType(target, child);
    }
  }
}

Vek::string XML::CurrentDateTime() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  string text = (Misc::CFormat("%01:4%-%02:2%-%03:2%T%04:2%:%05:2%:%06:2%") % now.wYear % now.wMonth % now.wDay %
                 now.wHour % now.wMinute % now.wSecond)
                    .str();
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  const long bias = zone.Bias;  // minutes: UTC = local time + bias
  // Made non-negative before the division so that hours and minutes carry no sign of their own: a
  // bias of -60 gives plus, 1 and 0; a bias of 330 gives minus, 5 and 30.
  const long ahead = bias <= 0 ? -bias : bias;
  text += (Misc::CFormat(bias <= 0 ? "+%01:2%:%02:2%" : "-%01:2%:%02:2%") % (ahead / 60) % (ahead % 60)).str();
  return text;
}
