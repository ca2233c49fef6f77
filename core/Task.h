// A task: an object that can be started, stopped and run with a step value.
#pragma once

#include <cstdint>

namespace Vek {

class ITask {
 public:
  virtual ~ITask() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Run(std::int32_t value) = 0;
  virtual void Resume() = 0;
  virtual void Wake() = 0;

  // Set after construction and by Resume and Wake.
  std::uint8_t TaskReady = 1;
  std::uint8_t TaskFlag1 = 0;
  std::uint8_t TaskFlag2 = 0;
  std::int32_t TaskValue = 5000;
};

}  // namespace Vek
