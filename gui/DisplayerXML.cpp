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

Component* ComponentDisplayerBase::ComponentFromXML(XMLElement* element) {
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
  for (XMLElement* child = element->FirstChild(); child; child = element->NextSibling(child))
    if (Component* built = ComponentFromXML(child)) component->AddComponent(built);
  return component;
}

XMLElement* ComponentDisplayerBase::ComponentToXML(Component* component) {
  if (!component) return nullptr;
  auto* element = new XMLElement("Component", "");
  component->SaveToXML(element);
  element->UpdateAttribute("Class", component->ClassName);
  for (Component* child : component->Children())
    if (!(child->GetFlags() & CF_NotSaved)) element->AddChild(ComponentToXML(child));
  return element;
}

void ComponentDisplayerBase::AddXMLLoadHook(const XMLLoadHook& hook) { xmlLoadHooks_.push_back(hook); }

void ComponentDisplayerBase::RemoveXMLLoadHook(const XMLLoadHook& hook) { std::erase(xmlLoadHooks_, hook); }

}  // namespace GUI
