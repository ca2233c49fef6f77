// The value storage (service "ValueStorage"): the user folder and the
// application folder, and file names joined to them. It holds no values.
#pragma once

#include "core/IValueStorage.h"
#include "core/String.h"

namespace Vek::Gamebase {

class ValueStorage : public Vek::Service::ServiceImpl<IValueStorage> {
 public:
  // The folder joined with the name (a backslash between them unless the
  // folder is empty or ends with a separator; "\" and "/" both count),
  // normalised. The text stays valid until the next call of the same
  // operation.
  const char* UserFile(const char* name) override;
  const char* AppFile(const char* name) override;

  void SetUserFolder(const Vek::string& folder) { userFolder_ = folder; }
  void SetAppFolder(const Vek::string& folder) { appFolder_ = folder; }
  const Vek::string& UserFolder() const { return userFolder_; }
  const Vek::string& AppFolder() const { return appFolder_; }

 private:
  Vek::string userFolder_;
  Vek::string appFolder_;
};

}  // namespace Vek::Gamebase
