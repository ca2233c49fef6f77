// The registry's root files: a small change in a root of 24 MiB (the whole
// root is written again, flushed and renamed, under the root's lock), a read
// of a root that did not change since (a look at the file's identity), and
// the first read of that root (read and parsed whole); and the file form of
// a root of many small values, written at two sizes, whose cost per value is
// compared.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Start.h"
#include "platform/testing/Registry.h"
#include "platform/testing/TempFolder.h"

namespace {

constexpr size_t kValues = 6144;
constexpr size_t kValueBytes = 4096;  // 6144 values of 4 KiB: 24 MiB

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The name as the registry files it: ASCII letters in capitals.
std::u16string Capitals(const std::string& ascii) {
  std::u16string folded = Wide(ascii);
  for (char16_t& c : folded) c = Platform::AsciiUpper(c);
  return folded;
}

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
      bench->values[Capitals(name)] = Platform::Registry::Value{Wide(name), REG_BINARY,
                                                                std::vector<BYTE>(kValueBytes, 0x5A)};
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
    if (RegSetValueExW(root.Key(), u"count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4) != ERROR_SUCCESS) {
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

// A root as a program's settings fill it: keys of 64 short texts each,
// read back from its file, so that its nodes lie in memory as a loaded
// root's do.
Platform::Registry::Key SettingsRoot(size_t values) {
  Platform::Registry::Key built;
  auto software = std::make_unique<Platform::Registry::Key>();
  software->name = u"Software";
  for (size_t k = 0; k * 64 < values; ++k) {
    const std::string keyName = "Key" + std::to_string(k);
    auto key = std::make_unique<Platform::Registry::Key>();
    key->name = Wide(keyName);
    for (size_t v = 0; v < 64 && k * 64 + v < values; ++v) {
      const std::string name = "Value" + std::to_string(v);
      const std::string text = "setting nr. " + std::to_string(k * 64 + v);
      std::vector<BYTE> data;
      for (const char c : text) data.insert(data.end(), {static_cast<BYTE>(c), 0});
      data.insert(data.end(), {0, 0});
      key->values[Capitals(name)] = Platform::Registry::Value{Wide(name), REG_SZ, data};
    }
    software->keys[Capitals(keyName)] = std::move(key);
  }
  built.keys[u"SOFTWARE"] = std::move(software);
  const std::vector<BYTE> bytes = Platform::Registry::Serialize(built);
  Platform::Registry::Key root;
  Platform::Registry::Parse(bytes.data(), bytes.size(), root);
  return root;
}

void SerializeARoot(benchmark::State& state) {
  const size_t values = static_cast<size_t>(state.range(0));
  const Platform::Registry::Key root = SettingsRoot(values);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<BYTE> out = Platform::Registry::Serialize(root);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["root_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["ns_per_value"] = benchmark::Counter(static_cast<double>(values) * 1e-9,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}
// 0.19 MB and 3.1 MB of file.
BENCHMARK(SerializeARoot)->Arg(3200)->Arg(51200)->Unit(benchmark::kMicrosecond);

}  // namespace
