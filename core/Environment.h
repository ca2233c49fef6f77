// The process-wide registry of named services.
#pragma once

#include <map>
#include <vector>

#include "core/DelegateList.h"
#include "core/Service.h"
#include "core/String.h"
#include "core/Watch.h"

namespace Vek::Service {

// Services and handlers are not owned: each owner registers its service and
// removes it again before destroying it. Names are compared byte by byte.
// Services and handlers may register or remove services while they are being
// told of a change: the walks run over a copy and skip what left meanwhile.
// They may also destroy the environment: the walk, and the operation that
// started it, end with that call.
class Environment : public IEnvironment {
 public:
  // The one environment of the process, created on first use and never
  // destroyed, so that nothing running at exit reaches a dead registry.
  static IEnvironment* Instance();

  void SetService(const char* name, IService* service) override;
  void RemoveService(const char* name) override;
  IService* GetService(const char* name) override;
  const char* GetServiceName(IService* service) override;
  bool NotifyService(const char* target, const char* message, IService* sender) override;
  void AddHandler(const Handler& handler) override;
  void RemoveHandler(const Handler& handler) override;
  void FireEvent(EnvironmentEvent event, const char* name, const char* detail, IService* service) override;

 private:
  using Entry = std::pair<Vek::string, IService*>;

  std::vector<Entry> SnapshotServices() const;
  bool StillRegistered(const Entry& entry) const;

  Vek::DelegateList<Handler> handlers_;
  std::map<Vek::string, IService*> services_;
  Vek::Watched life_;  // for the walks over services
};

}  // namespace Vek::Service
