/*
 * Keeps the process-wide table of services by name and passes word of changes and messages among
 * them and to event handlers. A callback may register or remove services or end the environment,
 * so the code works from copied entries and uses a Watch on life_ and StillRegistered to find out
 * whether it may go on.
 */
#include "core/Environment.h"

#include <algorithm>
#include <cstdio>

#include "core/Debug.h"

namespace Vek::Service {

IEnvironment* Environment::Instance() {
  static Environment* environment = new Environment();  // never destroyed: used during exit
  return environment;
}

std::vector<Environment::Entry> Environment::SnapshotServices() const {
  return std::vector<Entry>(services_.begin(), services_.end());
}

// Both name and pointer must match, so a different service registered meanwhile under the same
// name does not pass for the old one.
bool Environment::StillRegistered(const Entry& entry) const {
  auto it = services_.find(entry.first);
  return it != services_.end() && it->second == entry.second;
}

void Environment::SetService(const char* name, IService* service) {
  // A name stays taken even when it was registered with a null service.
  if (services_.count(name)) {
    LogToViewer("IEnvironment::SetService Service %s already registered!", name);
    return;
  }
  const Vek::string key(name);
  services_[key] = service;
  const Vek::Watch lives(life_);
  // A service its owner removes (and may destroy) while it is being started
  // is told nothing more, nor are the others told of it.
  if (service) {
    service->SetEnvironment(this);
    if (!lives.Lives() || !StillRegistered({key, service})) return;
    service->ServiceInit();
    if (!lives.Lives() || !StillRegistered({key, service})) return;
  }
  for (const Entry& entry : SnapshotServices()) {
    // The snapshot leaves out services added during this loop; removed ones are skipped here, as
    // their objects may be gone.
    if (!entry.second || entry.second == service || !StillRegistered(entry)) continue;
    entry.second->ServiceAdded(key.CStr(), service);
    if (!lives.Lives()) return;
  }
  FireEvent(EventServiceSet, key.CStr(), "", service);
}

void Environment::RemoveService(const char* name) {
  auto it = services_.find(name);
  if (it == services_.end()) return;
  // Copied, because callbacks may erase the map entry, and name itself may point into its key, as
  // GetServiceName hands such pointers out.
  const Entry leaving = *it;
  IService* service = leaving.second;
  const Vek::Watch lives(life_);
  // A removal of the same entry made meanwhile (whose owner may then destroy
  // the service) has done what is left.
  if (service) {
    // The entry is still in the table during this call, so GetService finds the service until the
    // others have been told.
    service->ServiceExit();
    if (!lives.Lives() || !StillRegistered(leaving)) return;
    service->SetEnvironment(nullptr);
    if (!lives.Lives() || !StillRegistered(leaving)) return;
  }
  for (const Entry& entry : SnapshotServices()) {
    if (!entry.second || entry.second == service || !StillRegistered(entry)) continue;
    entry.second->ServiceRemoved(leaving.first.CStr(), service);
    if (!lives.Lives()) return;
  }
  // The service may have been removed (or replaced) while the others were told.
  if (StillRegistered(leaving)) services_.erase(leaving.first);
  FireEvent(EventServiceRemoved, leaving.first.CStr(), "", service);
}

IService* Environment::GetService(const char* name) {
  auto it = services_.find(name);
  return it == services_.end() ? nullptr : it->second;
}

const char* Environment::GetServiceName(IService* service) {
  if (service) {
    for (const auto& [name, registered] : services_)
      if (registered == service) return name.CStr();
  }
  return "";
}

bool Environment::NotifyService(const char* target, const char* message, IService* sender) {
  auto it = services_.find(target);
  if (it == services_.end()) {
    LogToViewer("IEnvironment::NotifyService Service %s unknown!", target);
    return false;
  }
  const Entry entry = *it;
  char text[2048];
  // The receiver sees the sender's name before the message, for example "Logger.refresh"; a null
  // or unregistered sender gives ".refresh". Text beyond 2047 characters is cut.
  std::snprintf(text, sizeof text, "%s.%s", GetServiceName(sender), message);
  const Vek::Watch lives(life_);
  const bool handled = entry.second ? entry.second->ProcessNotification(text, sender) : false;
  if (lives.Lives()) FireEvent(EventServiceNotified, entry.first.CStr(), message, entry.second);
  return handled;
}

void Environment::AddHandler(const Handler& handler) { handlers_.Add(handler); }

void Environment::RemoveHandler(const Handler& handler) { handlers_.Remove(handler); }

void Environment::FireEvent(EnvironmentEvent event, const char* name, const char* detail, IService* service) {
  handlers_.Call(event, name, detail, service);
}

}  // namespace Vek::Service
