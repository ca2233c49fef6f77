// Component trees built from XML elements through the displayer's class
// registry, and written back into XML.
#include <algorithm>
#include <memory>

#include "core/Debug.h"
#include "core/Environment.h"
#include "core/XML.h"
#include "gui/ComponentDisplayerBase.h"

namespace GUI {

using Vek::Strings::XMLElement;

// One component from its element, without its children: created through
// the registry, its settings read, the hooks called.
Component* ComponentDisplayerBase::ComponentFromOneElement(XMLElement* element) {
  if (!element) return nullptr;
  Vek::string className = element->Attribute("Class");
  if (className.Length() == 0) return nullptr;
  if (element->HasAttribute("CustomClass")) className = element->Attribute("CustomClass");

  std::unique_ptr<ICloneAble> object(CreateInstance(className));
  auto* component = dynamic_cast<Component*>(object.get());
  if (!component) {
    // Nothing registered, or a creator that does not make components.
    LogToViewer("ComponentFromXML: Unregistered class %s", className.CStr());
    return nullptr;
  }
  object.release();

  component->LoadFromXML(element, Vek::Service::Environment::Instance());
  const std::vector<XMLLoadHook> hooks = xmlLoadHooks_;
  for (const XMLLoadHook& hook : hooks) {
    if (std::find(xmlLoadHooks_.begin(), xmlLoadHooks_.end(), hook) == xmlLoadHooks_.end()) continue;
    hook(element, component);
  }
  return component;
}

// Components are made parents first; each is added to its parent once its
// own subtree is complete. The walk keeps its own stack, so the depth of the
// tree costs no call depth.
Component* ComponentDisplayerBase::ComponentFromXML(XMLElement* element) {
  Component* top = ComponentFromOneElement(element);
  if (!top) return nullptr;
  struct Frame {
    XMLElement* element;
    XMLElement* next;  // the child element to build next
    Component* component;
  };
  std::vector<Frame> stack{{element, element->FirstChild(), top}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (XMLElement* child = frame.next) {
      frame.next = frame.element->NextSibling(child);
      if (Component* built = ComponentFromOneElement(child)) stack.push_back({child, child->FirstChild(), built});
      continue;
    }
    Component* done = frame.component;
    stack.pop_back();
    if (!stack.empty()) stack.back().component->AddComponent(done);
  }
  return top;
}

// Parents first, children in order; the walk keeps its own stack.
XMLElement* ComponentDisplayerBase::ComponentToXML(Component* component) {
  if (!component) return nullptr;
  auto describe = [](Component* c) {
    auto* e = new XMLElement("Component", "");
    c->SaveToXML(e);
    e->UpdateAttribute("Class", c->ClassName);
    return e;
  };
  XMLElement* top = describe(component);
  struct Frame {
    Component* component;
    XMLElement* element;
    std::size_t next;
  };
  std::vector<Frame> stack{{component, top, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const std::vector<Component*>& children = frame.component->Children();
    if (frame.next >= children.size()) {
      stack.pop_back();
      continue;
    }
    Component* child = children[frame.next++];
    if (child->GetFlags() & CF_NotSaved) continue;
    XMLElement* written = describe(child);
    frame.element->AddChild(written);
    stack.push_back({child, written, 0});
  }
  return top;
}

void ComponentDisplayerBase::AddXMLLoadHook(const XMLLoadHook& hook) { xmlLoadHooks_.push_back(hook); }

void ComponentDisplayerBase::RemoveXMLLoadHook(const XMLLoadHook& hook) { std::erase(xmlLoadHooks_, hook); }

}  // namespace GUI
