// Named services: the interface every service implements and the default
// implementations most services derive from.
#pragma once

#include "core/FastDelegate.h"

namespace Vek {

class IService;

// The registry services are registered in (see Service::Environment).
class IEnvironment {
 public:
  // The kind of change passed to handlers.
  enum EnvironmentEvent {
    EventServiceSet = 1,
    EventServiceRemoved = 2,
    EventServiceNotified = 3,
  };
  // (event, name, detail, service)
  using Handler = fastdelegate::FastDelegate4<EnvironmentEvent, const char*, const char*, IService*>;

  virtual ~IEnvironment() = default;
  virtual void SetService(const char* name, IService* service) = 0;
  virtual void RemoveService(const char* name) = 0;
  // Null when the name is not registered.
  virtual IService* GetService(const char* name) = 0;
  // The first name (in name order) the service is registered under, or "".
  virtual const char* GetServiceName(IService* service) = 0;
  virtual bool NotifyService(const char* target, const char* message, IService* sender) = 0;
  virtual void AddHandler(const Handler& handler) = 0;
  virtual void RemoveHandler(const Handler& handler) = 0;
  virtual void FireEvent(EnvironmentEvent event, const char* name, const char* detail, IService* service) = 0;
};

class IService {
 public:
  virtual ~IService() = default;
  // True when the notification was handled.
  virtual bool ProcessNotification(const char* text, IService* sender) = 0;
  virtual void ServiceAdded(const char* name, IService* service) = 0;
  virtual void ServiceRemoved(const char* name, IService* service) = 0;
  virtual void ServiceInit() = 0;
  virtual void ServiceExit() = 0;
  virtual bool NotifyService(const char* target, const char* message) = 0;
  // The environment the service is registered in; null once it leaves.
  virtual void SetEnvironment(IEnvironment* environment) = 0;
};

namespace Service {

// The default service operations on top of a service interface T (one that
// derives from IService and adds operations of its own).
template <class T>
class ServiceImpl : public T {
 public:
  bool ProcessNotification(const char*, IService*) override { return false; }
  void ServiceAdded(const char*, IService*) override {}
  void ServiceRemoved(const char*, IService*) override {}
  void ServiceInit() override {}
  void ServiceExit() override {}
  // Passes the message through the environment with this service as sender.
  bool NotifyService(const char* target, const char* message) override {
    return environment_ ? environment_->NotifyService(target, message, this) : false;
  }
  void SetEnvironment(IEnvironment* environment) override { environment_ = environment; }

  IEnvironment* GetEnvironment() const { return environment_; }

 private:
  IEnvironment* environment_ = nullptr;
};

// The base of most services.
class Service : public ServiceImpl<IService> {};

}  // namespace Service
}  // namespace Vek
