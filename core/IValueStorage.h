// The service "ValueStorage": the user folder and the application folder,
// and file names joined to either. Implemented by
// Vek::Gamebase::ValueStorage (gamebase/ValueStorage.h).
#pragma once

#include "core/Service.h"

namespace Vek::Gamebase {

class IValueStorage : public Vek::IService {
 public:
  // The name joined to the folder. The text stays valid until the next call
  // of the same operation.
  virtual const char* UserFile(const char* name) = 0;
  virtual const char* AppFile(const char* name) = 0;
};

}  // namespace Vek::Gamebase
