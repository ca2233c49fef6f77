// A chain of named window-procedure handlers for one window.
//
// The window procedure hands each message to Dispatch; the handler registered
// last runs first and either answers the message or passes it on with
// CallNext, and after the last handler DefWindowProcA answers. Handlers may be
// added, replaced and removed at any time; a removal made while a handler of
// the chain runs waits until the outermost dispatch returns. Until then the
// handler keeps its place, so that a CallNext of it still finds the next one,
// but no call reaches it again: its owner may have destroyed what it works
// on. A handler may also destroy the chain: every dispatch and CallNext of it
// then returns the answer it got without touching the chain.
#pragma once

#include <list>

#include "core/Service.h"
#include "core/String.h"
#include "core/Watch.h"
#include "platform/Types.h"

class ISubclassManager : public Vek::Service::Service {
 public:
  // A window procedure with the handler's user data in front.
  using HandlerProc = LRESULT (*)(void* userData, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  ~ISubclassManager() override = default;
  virtual bool AddHandler(const char* name, void* userData, HandlerProc callback) = 0;
  virtual bool RemoveHandler(const char* name) = 0;
  virtual bool IsEmpty() = 0;
  virtual LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT CallNext(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

class SubclassManager : public ISubclassManager {
 public:
  struct tSubclassInfo {
    void* UserData;
    HandlerProc Callback;
    Vek::string Name;
  };

  SubclassManager() = default;
  ~SubclassManager() override = default;
  SubclassManager(const SubclassManager&) = delete;
  SubclassManager& operator=(const SubclassManager&) = delete;

  // A known name gets the new callback and user data in its place (and a
  // removal still pending for it is cancelled); a new one goes to the front.
  bool AddHandler(const char* name, void* userData, HandlerProc callback) override;
  bool RemoveHandler(const char* name) override;
  bool IsEmpty() override { return handlers_.empty(); }
  LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Called by a handler: passes the message to the handler after it.
  LRESULT CallNext(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Calls the first handler from `from` on whose removal does not wait, or
  // DefWindowProcA after the last; the running list's top names it meanwhile.
  LRESULT CallFrom(std::list<tSubclassInfo>::iterator from, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  bool Leaving(const Vek::string& name) const;
  bool WorkOffRemovals();

  std::list<tSubclassInfo> handlers_;  // the first is called first
  std::list<Vek::string> running_;     // the handler now running on top
  std::list<Vek::string> removals_;    // oldest first
  int depth_ = 0;
  Vek::Watched life_;
};
