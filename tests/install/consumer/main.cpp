#include "core/Core.h"

#include <cstdio>

int main() {
  Vek::string text("pelvora");
  text += Vek::string(" ok");
  std::printf("%s\n", text.CStr());
  return text.Length() == 10 ? 0 : 1;
}
