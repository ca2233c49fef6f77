// The registry's root files: a small change in a root of 24 MiB (the whole
// root is written again, flushed and renamed, under the root's lock), a read
// of a root that did not change since (a look at the file's identity), and
// the first read of that root (read and parsed whole).
#include <benchmark/benchmark.h>

#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Start.h"
#include "platform/testing/Registry.h"
#include "platform/testing/TempFolder.h"

#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr size_t kValues = 6144;
constexpr size_t kValueBytes = 4096;  // 6144 values of 4 KiB: 24 MiB

// A temporary registry folder with a current-user root of 24 MiB.
class LargeRoot {
 public:
  LargeRoot() {
    Platform::Start("headless");
    Platform::Registry::Key root;
    auto software = std::make_unique<Platform::Registry::Key>();
    software->name = u"Software";
    auto bench = std::make_unique<Platform::Registry::Key>();
    bench->name = u"Bench";
    for (size_t i = 0; i < kValues; ++i) {
      const std::string name = "value" + std::to_string(i);
      const std::u16string wide(name.begin(), name.end());
      std::u16string folded = wide;
      for (char16_t& c : folded) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
      bench->values[folded] = Platform::Registry::Value{wide, REG_BINARY, std::vector<BYTE>(kValueBytes, 0x5A)};
    }
    software->keys[u"BENCH"] = std::move(bench);
    root.keys[u"SOFTWARE"] = std::move(software);
    const std::vector<BYTE> bytes = Platform::Registry::Serialize(root);
    temp_.MakeFolder("registry");
    std::ofstream(temp_.Host() + "/registry/HKEY_CURRENT_USER.reg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Platform::Registry::SetFolder(temp_.Host() + "/registry");
    size_ = bytes.size();
  }
  ~LargeRoot() {
    if (key_) RegCloseKey(key_);
    Platform::Registry::SetFolder("");
  }
  LargeRoot(const LargeRoot&) = delete;
  LargeRoot& operator=(const LargeRoot&) = delete;

  HKEY Key() {
    if (!key_) RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Bench", 0, KEY_ALL_ACCESS, &key_);
    return key_;
  }
  size_t Size() const { return size_; }
  void Forget() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
    Platform::Registry::Reload();
  }

 private:
  Platform::Test::TempFolder temp_;
  HKEY key_ = nullptr;
  size_t size_ = 0;
};

void SmallChangeInALargeRoot(benchmark::State& state) {
  LargeRoot root;
  DWORD count = 0;
  for (auto _ : state) {
    ++count;
    if (RegSetValueExW(root.Key(), u"count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4) !=
        ERROR_SUCCESS) {
      state.SkipWithError("the change failed");
      return;
    }
  }
  state.counters["root_MiB"] = static_cast<double>(root.Size()) / (1 << 20);
}
BENCHMARK(SmallChangeInALargeRoot)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads one value of the root; false, the benchmark stopped, when it fails.
bool ReadOne(LargeRoot& root, benchmark::State& state) {
  BYTE data[kValueBytes];
  DWORD size = sizeof data;
  if (RegQueryValueExW(root.Key(), u"value17", nullptr, nullptr, data, &size) != ERROR_SUCCESS) {
    state.SkipWithError("the read failed");
    return false;
  }
  benchmark::DoNotOptimize(data);
  return true;
}

void ReadOfAnUnchangedLargeRoot(benchmark::State& state) {
  LargeRoot root;
  for (auto _ : state)
    if (!ReadOne(root, state)) return;
}
BENCHMARK(ReadOfAnUnchangedLargeRoot)->Unit(benchmark::kMicrosecond)->UseRealTime();

void FirstReadOfALargeRoot(benchmark::State& state) {
  LargeRoot root;
  for (auto _ : state) {
    root.Forget();  // as a program that starts now, or after another program's change
    if (!ReadOne(root, state)) return;
  }
}
BENCHMARK(FirstReadOfALargeRoot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
