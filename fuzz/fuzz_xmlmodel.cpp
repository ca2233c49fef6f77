// Random sequences of the calls that link, move, copy and free the elements
// of a few documents and of free elements: an element put below itself, an
// ancestor put below its descendant, a document's root put anywhere, trees
// moved and copied across documents, read and made elements mixed. After
// every call each document and each free element is walked: every element is
// reached once, from the list of the element it names as its parent, each
// list holds as many as its count says, the iterator walks the same, and the
// elements this target made are all reached or all gone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/XML.h"
#include "platform/testing/Faults.h"

namespace {

using Vek::Strings::XMLElement;

long g_made = 0;  // Made elements alive

// An element this target made; it counts itself.
class Made : public XMLElement {
 public:
  explicit Made(const char* name) : XMLElement(name, "") { ++g_made; }
  ~Made() override { --g_made; }
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "model broken: %s\n", what);
  std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(unsigned count) {
    std::string out;
    while (count-- && at_ < size_) out += static_cast<char>(data_[at_++]);
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr unsigned kDocuments = 3;
constexpr std::size_t kMostElements = 400;

const char* const kTexts[] = {
    "<r><a x=\"1\">t<b/>u</a><c><d>e</d></c></r>",
    "<!--c--><s><k v='&amp;'/><k v=\"2\">x &lt; y</k><![CDATA[z]]></s>",
    "<?xml version=\"1.0\"?><!DOCTYPE t><t><u><v><w/></v></u></t>",
};

struct World {
  std::unique_ptr<XML> docs[kDocuments];
  XMLElement* roots[kDocuments] = {};  // known once the document had a top element
  std::vector<XMLElement*> loose;      // free elements this target owns
  std::vector<XMLElement*> all;        // every element reachable after the last call

  World() {
    for (unsigned i = 0; i < kDocuments; ++i) docs[i] = std::make_unique<XML>(i == 2);
  }

  void NewDocument(unsigned i, const XML* copyOf) {
    docs[i] = copyOf ? std::make_unique<XML>(*copyOf) : std::make_unique<XML>(i == 2);
    roots[i] = nullptr;
  }

  // Walks below top; false when an element is reached twice or a list does
  // not hold what its count says.
  unsigned Walk(const XMLElement* top, std::unordered_set<const XMLElement*>& seen, long& made) {
    unsigned reached = 0;
    std::vector<const XMLElement*> stack{top};
    while (!stack.empty()) {
      const XMLElement* at = stack.back();
      stack.pop_back();
      if (!seen.insert(at).second) Fail("an element is reached twice");
      if (dynamic_cast<const Made*>(at)) ++made;
      all.push_back(const_cast<XMLElement*>(at));
      ++reached;
      unsigned listed = 0;
      for (const XMLElement* c = at->FirstChild(); c; c = at->NextSibling(c)) {
        if (c->Parent() != at) Fail("a child names another parent");
        if (++listed > at->ChildCount()) Fail("a list holds more than its count");
        stack.push_back(c);
      }
      if (listed != at->ChildCount()) Fail("a list holds less than its count");
    }
    return reached;
  }

  void Check() {
    all.clear();
    std::unordered_set<const XMLElement*> seen;
    long made = 0;
    for (unsigned i = 0; i < kDocuments; ++i) {
      XMLElement* first = docs[i]->FirstElement();
      if (first) {
        if (!first->Parent()) Fail("a top element has no parent");
        if (roots[i] && roots[i] != first->Parent()) Fail("a document's root moved");
        roots[i] = first->Parent();
      }
      if (!roots[i]) continue;
      if (roots[i]->Parent()) Fail("a document's root has a parent");
      const unsigned reached = Walk(roots[i], seen, made);
      unsigned iterated = 1;
      for (XMLIterator it = docs[i]->Begin(); it.Element(); it = it.Next()) ++iterated;
      if (iterated != reached) Fail("the iterator walks another tree");
    }
    std::vector<XMLElement*> stillLoose;
    for (XMLElement* e : loose) {
      if (e->Parent()) continue;  // taken over by a list
      stillLoose.push_back(e);
      Walk(e, seen, made);
    }
    loose = stillLoose;
    if (made != g_made) Fail("made elements are lost or reached after they died");
  }

  XMLElement* Pick(Input& in) {
    const unsigned high = in.Byte();
    const unsigned low = in.Byte();
    return all.empty() ? nullptr : all[(high * 256u + low) % all.size()];
  }
  XMLElement* PickOrNull(Input& in) {
    XMLElement* e = Pick(in);
    return in.Byte() % 8 == 0 ? nullptr : e;
  }
  XML& PickDocument(Input& in) { return *docs[in.Byte() % kDocuments]; }

  bool Full() const { return all.size() > kMostElements; }

  // A new free element: made, cloned or copied.
  void AddLoose(Input& in) {
    if (Full()) return;
    XMLElement* source = Pick(in);
    switch (in.Byte() % 3) {
      case 0: loose.push_back(new Made("m")); break;
      case 1:
        if (source) loose.push_back(source->Clone(in.Byte() % 2));
        break;
      default:
        if (source) loose.push_back(new XMLElement(*source));
        break;
    }
  }

  void Step(Input& in) {
    switch (in.Byte() % 20) {
      case 0:
      case 1:
        if (XMLElement* to = Pick(in)) to->AddChild(Pick(in));
        break;
      case 2:
      case 3: PickDocument(in).InsertElement(PickOrNull(in), Pick(in)); break;
      case 4: PickDocument(in).AddElement(Pick(in)); break;
      case 5:
      case 6:
        if (XMLElement* from = Pick(in)) from->MoveChildrenTo(PickOrNull(in));
        break;
      case 7:
        if (XMLElement* from = Pick(in)) from->DeleteChild(Pick(in));
        break;
      case 8:
        if (!loose.empty()) {
          const std::size_t i = in.Byte() % loose.size();
          delete loose[i];
          loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 9: AddLoose(in); break;
      case 10:
        if (XMLElement* to = Pick(in))
          if (XMLElement* from = Pick(in))
            if (!Full()) *to = *from;
        break;
      case 11: {
        const unsigned to = in.Byte() % kDocuments;
        const unsigned from = in.Byte() % kDocuments;
        if (Full()) break;
        if (in.Byte() % 2)
          *docs[to] = *docs[from];
        else
          NewDocument(to, docs[from].get());
        break;
      }
      case 12: {
        const unsigned i = in.Byte() % kDocuments;
        if (in.Byte() % 2) {
          docs[i]->Clear();
        } else {
          NewDocument(i, nullptr);
        }
        break;
      }
      case 13:
        if (XMLElement* at = Pick(in))
          if (!Full()) at->CreateChild("n", "c");
        break;
      case 14:
        if (!Full()) PickDocument(in).CreateElement("top", "");
        break;
      case 15: {
        XML& doc = PickDocument(in);
        const unsigned kind = in.Byte();
        const std::string text = kind % 4 == 3 ? in.Bytes(in.Byte() % 64) : kTexts[kind % 3];
        doc.Parse(text.data(), static_cast<unsigned>(text.size()));
        break;
      }
      case 16:
        if (XMLElement* at = Pick(in)) at->Clear();
        break;
      case 17:
        if (XMLElement* at = Pick(in)) {
          at->SetAttribute("a", at->Type() + "&");
          at->SetContent(at->Content() + "<", in.Byte() % 2);
          at->SetType(at->Type() + "x");
        }
        break;
      case 18:
        if (XMLElement* at = Pick(in)) at->ToString(in.Byte() % 3, in.Byte() % 2);
        break;
      default:
        if (XMLElement* at = Pick(in)) {
          const XMLElement* found = at->FindElement("a");
          for (const XMLElement* up = found; found && up != at; up = up->Parent())
            if (!up) Fail("a search found an element outside the tree");
        }
        break;
    }
  }

  ~World() {
    for (XMLElement* e : loose) delete e;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2048) return 0;
  // Schema includes are opened by name: keep the fuzzer off the disk.
  Platform::Faults::Fail("CreateFileW", 5, Platform::Faults::kAlways);
  Input in(data, size);
  {
    World world;
    world.Check();
    while (in.More()) {
      world.Step(in);
      world.Check();
    }
  }
  if (g_made != 0) Fail("made elements outlive every owner");
  return 0;
}
