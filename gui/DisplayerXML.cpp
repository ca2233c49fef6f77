// Component trees built from XML elements through the displayer's class
// registry, and written back into XML.
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "core/Debug.h"
#include "core/Environment.h"
#include "core/XML.h"
#include "gui/ComponentDisplayerBase.h"

namespace GUI {

using Vek::Strings::XMLElement;

// One component from its element, without its children: created through
// the registry, its settings read, the hooks called. The creator, the
// reading and the hooks are code of others and may destroy anything: null
// when the component did not outlive them, or when the displayer did not
// (the component is then destroyed, unless a hook gave it a parent).
Component* ComponentDisplayerBase::ComponentFromOneElement(XMLElement* element) {
  if (!element) return nullptr;
  Vek::string className = element->Attribute("Class");
  if (className.Length() == 0) return nullptr;
  if (element->HasAttribute("CustomClass")) className = element->Attribute("CustomClass");

  const ContainerWatch self(this);
  std::unique_ptr<ICloneAble> object(CreateInstance(className));
  if (!self.Lives()) return nullptr;
  auto* component = dynamic_cast<Component*>(object.get());
  if (!component) {
    // Nothing registered, or a creator that does not make components.
    LogToViewer("ComponentFromXML: Unregistered class %s", className.CStr());
    return nullptr;
  }
  object.release();

  const ContainerWatch built(component);
  const auto outlived = [&] {
    if (!built.Lives()) return false;
    if (self.Lives()) return true;
    if (!component->GetParentContainer()) delete component;
    return false;
  };
  component->LoadFromXML(element, Vek::Service::Environment::Instance());
  if (!outlived()) return nullptr;
  const std::vector<XMLLoadHook> hooks = xmlLoadHooks_;
  for (const XMLLoadHook& hook : hooks) {
    if (std::find(xmlLoadHooks_.begin(), xmlLoadHooks_.end(), hook) == xmlLoadHooks_.end()) continue;
    hook(element, component);
    if (!outlived()) return nullptr;
  }
  return component;
}

namespace {

constexpr std::size_t kNoneLost = static_cast<std::size_t>(-1);

// A component of the tree being built, with the element it came from and
// the child element to build next. It watches the component: a hook that
// destroys it tells the walk which frames are gone.
struct BuildFrame final : ContainerWatch {
  BuildFrame(std::size_t& lostFrom, std::size_t depth, XMLElement* e, Component* c)
      : ContainerWatch(c), lostFrom(lostFrom), depth(depth), element(e), next(e->FirstChild()), component(c) {}
  void Lost() override { lostFrom = std::min(lostFrom, depth); }

  std::size_t& lostFrom;  // the outermost frame whose component was destroyed
  std::size_t depth;
  XMLElement* element;
  XMLElement* next;
  Component* component;
};

// A component the walk built and gives up: destroyed unless a hook gave it
// a parent, which owns it now.
void GiveUp(const BuildFrame& frame) {
  if (frame.Lives() && !frame.component->GetParentContainer()) delete frame.component;
}

}  // namespace

// Components are made parents first; each is added to its parent once its
// own subtree is complete. The walk keeps its own stack, so the depth of the
// tree costs no call depth. A hook may destroy the component it is given,
// one still being built or one already added, give any of them a parent, or
// destroy the displayer: the elements below a component that was destroyed
// are not read, what was built for it is destroyed, and a tree whose top, or
// whose displayer, was destroyed is not built at all (null).
Component* ComponentDisplayerBase::ComponentFromXML(XMLElement* element) {
  const ContainerWatch self(this);
  Component* top = ComponentFromOneElement(element);
  if (!top) return nullptr;
  std::size_t lostFrom = kNoneLost;
  std::vector<BuildFrame> stack;
  stack.emplace_back(lostFrom, 0, element, top);
  const auto giveUpAll = [&stack] {
    while (!stack.empty()) {
      GiveUp(stack.back());
      stack.pop_back();
    }
  };
  while (!stack.empty()) {
    if (!self.Lives()) {
      giveUpAll();
      return nullptr;
    }
    if (lostFrom != kNoneLost) {
      // The frames from the first one lost on go, with what was built in
      // them; the frame below goes on with its next child element.
      while (stack.size() > lostFrom) {
        GiveUp(stack.back());
        stack.pop_back();
      }
      lostFrom = kNoneLost;
      if (stack.empty()) return nullptr;
    }
    BuildFrame& frame = stack.back();
    if (XMLElement* child = frame.next) {
      frame.next = frame.element->NextSibling(child);
      Component* built = ComponentFromOneElement(child);
      if (built) stack.emplace_back(lostFrom, stack.size(), child, built);
      continue;
    }
    Component* done = frame.component;
    stack.pop_back();
    // A component a hook gave a parent stays where it was put.
    if (!stack.empty() && !done->GetParentContainer()) stack.back().component->AddComponent(done);
  }
  return top;
}

// Parents first, children in order, over each level as it stands when the
// walk reaches it; the walk keeps its own stack. SaveToXML may be overridden
// and may destroy anything: a component that did not outlive writing itself
// is left out with its subtree, and one that did not outlive the whole walk
// has no description (null).
XMLElement* ComponentDisplayerBase::ComponentToXML(Component* component) {
  if (!component) return nullptr;
  const ContainerWatch lives(component);
  // Where each written component's element is, for its children's: by the
  // container each child stands in when its turn comes (the walk checks
  // that it is still the one that listed it).
  std::unordered_map<const ComponentContainer*, XMLElement*> written;
  XMLElement* top = nullptr;
  VisitSubtree(component, true, [&](Component* c) {
    XMLElement* parent = nullptr;
    if (c != component) {
      if (c->GetFlags() & CF_NotSaved) return false;
      parent = written.at(c->GetParentContainer());
    }
    auto element = std::make_unique<XMLElement>("Component", "");
    const ContainerWatch stays(c);
    c->SaveToXML(element.get());
    if (!stays.Lives()) return false;
    element->UpdateAttribute("Class", c->ClassName);
    written[c] = element.get();
    if (parent)
      parent->AddChild(element.release());
    else
      top = element.release();
    return true;
  });
  if (!lives.Lives()) {
    delete top;
    return nullptr;
  }
  return top;
}

void ComponentDisplayerBase::AddXMLLoadHook(const XMLLoadHook& hook) { xmlLoadHooks_.push_back(hook); }

void ComponentDisplayerBase::RemoveXMLLoadHook(const XMLLoadHook& hook) { std::erase(xmlLoadHooks_, hook); }

}  // namespace GUI
