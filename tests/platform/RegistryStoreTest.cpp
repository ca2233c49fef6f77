// The registry's files shared by several programs at once: each program here
// is a real process (a fork of the test program that forgets the loaded
// roots, as a freshly started program would have none).
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/testing/Registry.h"
#include "platform/testing/TempFolder.h"

namespace {

using Platform::Registry::Key;

constexpr const char16_t* kKey = u"Software\\Shared";

std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

LSTATUS Set(const std::u16string& name, const std::u16string& text, const char16_t* key = kKey) {
  HKEY k;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExW(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(k);
  return status;
}

// The value's text; an empty text with the status when it cannot be read.
LSTATUS Get(const std::u16string& name, std::u16string& text, const char16_t* key = kKey) {
  text.clear();
  HKEY k;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k);
  if (status != ERROR_SUCCESS) return status;
  char16_t buffer[256] = {};
  DWORD size = sizeof buffer - 2;
  status = RegQueryValueExW(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(k);
  if (status == ERROR_SUCCESS) text = buffer;
  return status;
}

std::u16string Get(const std::u16string& name, const char16_t* key = kKey) {
  std::u16string text;
  Get(name, text, key);
  return text;
}

// The whole of a file, read straight from the disk; false when it cannot be.
bool ReadFile(const std::string& path, std::vector<BYTE>& bytes) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  BYTE chunk[65536];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  close(fd);
  return n == 0;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Host().empty());
    Platform::Registry::SetFolder(Folder());
  }
  void TearDown() override {
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    Platform::Registry::SetFolder("");
  }

  std::string Folder() const { return temp_.Host() + "/registry"; }
  std::string RootFile() const { return Folder() + "/HKEY_CURRENT_USER.reg"; }

  // Another program: runs `body` in a child process and ends with its result.
  pid_t Program(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      Platform::Registry::Reload();
      _exit(body());
    }
    if (pid > 0) children_.push_back(pid);
    return pid;
  }
  // The program's exit code (-1 when it did not end by itself).
  int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    std::erase(children_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The names in the registry's folder that end in `suffix`.
  std::vector<std::string> FilesEndingIn(const std::string& suffix) const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(Folder().c_str())) {
      while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
          names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }

  Platform::Test::TempFolder temp_;
  std::vector<pid_t> children_;
};

TEST_F(RegistryStore, AProgramSeesAnothersChangesAndKeepsThem) {
  ASSERT_EQ(Set(u"mine", u"1"), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"doomed", u"x"), ERROR_SUCCESS);
  // This program holds the root; another one changes it and ends.
  const pid_t other = Program([] {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return 1;
    const LSTATUS deleted = RegDeleteValueW(k, u"doomed");
    RegCloseKey(k);
    return deleted == ERROR_SUCCESS && Set(u"theirs", u"2") == ERROR_SUCCESS ? 0 : 2;
  });
  ASSERT_EQ(Wait(other), 0);
  EXPECT_EQ(Get(u"theirs"), u"2");
  std::u16string text;
  EXPECT_EQ(Get(u"doomed", text), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
  // A change of this program keeps the other's.
  ASSERT_EQ(Set(u"mine", u"3"), ERROR_SUCCESS);
  Platform::Registry::Reload();
  EXPECT_EQ(Get(u"theirs"), u"2");
  EXPECT_EQ(Get(u"mine"), u"3");
}

TEST_F(RegistryStore, TwoWritersAndAReaderLoseNothingAndSeeNoTornRoot) {
  constexpr int kValues = 300;
  ASSERT_EQ(Set(u"sentinel", u"here"), ERROR_SUCCESS);
  int stop[2], report[2];
  ASSERT_EQ(pipe(stop), 0);
  ASSERT_EQ(pipe(report), 0);

  // The reader reads the file straight from the disk and through the calls,
  // over and over, until the writers are done.
  const std::string file = RootFile();
  const pid_t reader = Program([&] {
    close(stop[1]);
    int counts[3] = {0, 0, 0};  // reads, damaged or missing files, failed queries
    fcntl(stop[0], F_SETFL, fcntl(stop[0], F_GETFL) | O_NONBLOCK);
    for (char byte;;) {
      std::vector<BYTE> bytes;
      Key root;
      if (!ReadFile(file, bytes) || !Platform::Registry::Parse(bytes.data(), bytes.size(), root)) ++counts[1];
      if (Get(u"sentinel") != u"here") ++counts[2];
      ++counts[0];
      if (read(stop[0], &byte, 1) == 0) break;  // the writers are done
    }
    return WriteAll(report[1], counts, sizeof counts) ? 0 : 1;
  });
  ASSERT_GT(reader, 0);
  close(stop[0]);

  std::vector<pid_t> writers;
  for (int w = 0; w < 2; ++w) {
    writers.push_back(Program([w] {
      int failed = 0;
      for (int i = 0; i < kValues; ++i) {
        const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i);
        if (Set(U16(name), U16("v" + std::to_string(i))) != ERROR_SUCCESS) ++failed;
      }
      return failed > 255 ? 255 : failed;
    }));
    ASSERT_GT(writers.back(), 0);
  }
  for (pid_t writer : writers) EXPECT_EQ(Wait(writer), 0) << "writes answered with an error";
  close(stop[1]);
  ASSERT_EQ(Wait(reader), 0);
  int counts[3] = {-1, -1, -1};
  ASSERT_EQ(read(report[0], counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
  close(report[0]);
  close(report[1]);
  EXPECT_GT(counts[0], 0);
  EXPECT_EQ(counts[1], 0) << "damaged or missing roots seen of " << counts[0] << " reads";
  EXPECT_EQ(counts[2], 0) << "roots without the first value seen of " << counts[0] << " reads";

  Platform::Registry::Reload();
  int lost = 0;
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < kValues; ++i)
      if (Get(U16("w" + std::to_string(w) + "-" + std::to_string(i))) != U16("v" + std::to_string(i))) ++lost;
  EXPECT_EQ(lost, 0) << "of " << 2 * kValues << " values";
  EXPECT_EQ(Get(u"sentinel"), u"here");
  EXPECT_TRUE(FilesEndingIn(".damaged").empty());
  EXPECT_TRUE(FilesEndingIn(".tmp").empty());
}

TEST_F(RegistryStore, AKilledWriterLeavesAWholeRootAndNoLock) {
  // A large value makes each write long enough to be cut short.
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const std::vector<BYTE> filler(1 << 20, 0x5A);
  ASSERT_EQ(RegSetValueExW(k, u"filler", 0, REG_BINARY, filler.data(), static_cast<DWORD>(filler.size())),
            ERROR_SUCCESS);
  RegCloseKey(k);

  for (int round = 0; round < 3; ++round) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    // The writer says which value it wrote after each one that succeeded.
    const pid_t writer = Program([&] {
      close(done[0]);
      for (std::int32_t i = 0;; ++i) {
        if (Set(U16("r" + std::to_string(round) + "-" + std::to_string(i)), u"v") != ERROR_SUCCESS) return 1;
        if (!WriteAll(done[1], &i, sizeof i)) return 2;
      }
    });
    ASSERT_GT(writer, 0);
    close(done[1]);
    std::int32_t last = -1, i;
    while (last < 3 && read(done[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) last = i;
    ASSERT_EQ(last, 3);
    usleep(static_cast<useconds_t>(1000 + 3000 * round));  // somewhere in a later write
    ASSERT_EQ(kill(writer, SIGKILL), 0);
    EXPECT_EQ(Wait(writer), -1);
    while (read(done[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) last = i;
    close(done[0]);

    std::vector<BYTE> bytes;
    Key root;
    ASSERT_TRUE(ReadFile(RootFile(), bytes));
    EXPECT_TRUE(Platform::Registry::Parse(bytes.data(), bytes.size(), root)) << "round " << round;
    // Every write the writer was told of is there, and the lock is free.
    ASSERT_EQ(Set(u"after", U16(std::to_string(round))), ERROR_SUCCESS);
    Platform::Registry::Reload();
    for (std::int32_t n = 0; n <= last; ++n)
      EXPECT_EQ(Get(U16("r" + std::to_string(round) + "-" + std::to_string(n))), u"v") << round << " " << n;
    EXPECT_EQ(Get(u"after"), U16(std::to_string(round)));
    EXPECT_TRUE(FilesEndingIn(".damaged").empty());
    // The next write took away what the killed one left half-written.
    EXPECT_TRUE(FilesEndingIn(".tmp").empty());
  }
}

// Takes every free file descriptor for the life of the object.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    getrlimit(RLIMIT_NOFILE, &old_);
    const int lowest = dup(0);  // every descriptor below the lowest free one is taken
    close(lowest);
    rlimit tight = old_;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    setrlimit(RLIMIT_NOFILE, &tight);
  }
  ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &old_); }
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

 private:
  rlimit old_{};
};

TEST_F(RegistryStore, ARootThatCannotBeReadFailsTheCallAndIsNotWrittenOver) {
  ASSERT_EQ(Set(u"kept", u"yes"), ERROR_SUCCESS);
  Platform::Registry::Reload();  // as a program that starts now
  LSTATUS read, written;
  std::u16string text;
  {
    NoFreeDescriptors none;
    read = Get(u"kept", text);
    written = Set(u"during", u"no");
  }
  EXPECT_EQ(read, static_cast<LSTATUS>(ERROR_TOO_MANY_OPEN_FILES));
  EXPECT_EQ(written, static_cast<LSTATUS>(ERROR_TOO_MANY_OPEN_FILES));
  // The failed read was not taken for an empty root.
  EXPECT_EQ(Get(u"kept"), u"yes");
  ASSERT_EQ(Set(u"later", u"also"), ERROR_SUCCESS);
  Platform::Registry::Reload();
  EXPECT_EQ(Get(u"kept"), u"yes");
  EXPECT_EQ(Get(u"later"), u"also");
  EXPECT_EQ(Get(u"during", text), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryStore, ARootThatFailsToReadIsNotSetAsideAsDamaged) {
  // A folder in the root file's place opens, and then every read of it fails.
  ASSERT_TRUE(temp_.MakeFolder("registry"));
  ASSERT_TRUE(temp_.MakeFolder("registry/HKEY_CURRENT_USER.reg"));
  std::u16string text;
  EXPECT_EQ(Get(u"any", text), static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
  EXPECT_NE(Set(u"any", u"x"), ERROR_SUCCESS);
  struct stat st;
  EXPECT_EQ(stat(RootFile().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_TRUE(FilesEndingIn(".damaged").empty());
}

// The lock file is never opened through a link: a change refuses a link in
// its place rather than follow it and make the file it points at.
TEST_F(RegistryStore, ALinkInTheLocksPlaceIsNotFollowed) {
  ASSERT_EQ(Set(u"kept", u"yes"), ERROR_SUCCESS);
  const std::string lock = RootFile() + ".lock";
  const std::string pointed = temp_.Host() + "/made";
  ASSERT_EQ(unlink(lock.c_str()), 0);
  ASSERT_EQ(symlink(pointed.c_str(), lock.c_str()), 0);
  EXPECT_NE(Set(u"during", u"no"), ERROR_SUCCESS);
  struct stat st;
  EXPECT_NE(lstat(pointed.c_str(), &st), 0) << "the link was followed";
  ASSERT_EQ(lstat(lock.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  Platform::Registry::Reload();
  EXPECT_EQ(Get(u"kept"), u"yes");
  std::u16string text;
  EXPECT_EQ(Get(u"during", text), static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryStore, NamesCompareOverTheWholeOfUnicodesCase) {
  const struct {
    const char16_t* made;
    const char16_t* asked;
    bool same;
  } cases[] = {
      {u"Ключ", u"КЛЮЧ", true},
      {u"Ωmega", u"ωMEGA", true},
      {u"Ärger", u"äRGER", true},
      {u"\u00FFes", u"\u0178ES", true},  // y with diaeresis has its capital outside Latin-1
      {u"\u01C5", u"\u01C6", true},      // the title-case digraph and its small form
      {u"Straße", u"STRASSE", false},    // no single capital for sharp s
      {u"\u212A", u"k", false},          // the Kelvin sign's capital is itself
      {u"Ab", u"Ac", false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::u16string key = std::u16string(u"Software\\") + c.made;
    ASSERT_EQ(Set(c.made, u"value", key.c_str()), ERROR_SUCCESS);
    const std::u16string asked = std::u16string(u"Software\\") + c.asked;
    std::u16string text;
    // The key by the other name, and the value by the other name in the key.
    EXPECT_EQ(Get(c.made, text, asked.c_str()) == ERROR_SUCCESS, c.same) << "case " << i;
    EXPECT_EQ(Get(c.asked, text, key.c_str()) == ERROR_SUCCESS, c.same) << "case " << i;
  }
}

TEST_F(RegistryStore, CaseVariantsInAnOlderFileAreOneKey) {
  // An older program compared only Latin-1 without case and could store both.
  Key root;
  for (const char16_t* name : {u"Ключ", u"КЛЮЧ"}) {
    auto sub = std::make_unique<Key>();
    sub->name = name;
    sub->values[u"V"] = Platform::Registry::Value{name, REG_BINARY, {1}};
    sub->values[u"SHARED"] = Platform::Registry::Value{u"shared", REG_BINARY, {2}};
    root.keys[name] = std::move(sub);
  }
  const std::vector<BYTE> bytes = Platform::Registry::Serialize(root);
  Key back;
  ASSERT_TRUE(Platform::Registry::Parse(bytes.data(), bytes.size(), back));
  ASSERT_EQ(back.keys.size(), 1u);
  const Key& merged = *back.keys.begin()->second;
  EXPECT_EQ(merged.values.size(), 2u);  // the one value name, and "shared" once
  // The same name twice is still damage.
  Key twice;
  for (int i = 0; i < 2; ++i) {
    auto sub = std::make_unique<Key>();
    sub->name = u"Same";
    twice.keys[i ? u"a" : u"b"] = std::move(sub);
  }
  const std::vector<BYTE> damaged = Platform::Registry::Serialize(twice);
  EXPECT_FALSE(Platform::Registry::Parse(damaged.data(), damaged.size(), back));
}

// A key's count of bytes is remembered from one write to the next; a value
// changed behind the key's back, through a reference kept from before the
// write, is still written whole and exactly.
TEST(RegistryFileForm, AValueChangedAfterAWriteIsWrittenExactly) {
  using Platform::Registry::Value;
  struct Case {
    const char* what;
    std::function<void(Key& key, Value& kept)> change;
  };
  const Case cases[] = {
      {"data grown", [](Key&, Value& kept) { kept.data.assign(70000, 7); }},
      {"data emptied", [](Key&, Value& kept) { kept.data.clear(); }},
      {"name longer", [](Key&, Value& kept) { kept.name += u" and then some"; }},
      {"value added",
       [](Key& key, Value&) {
         key.values[u"NEW"] = Value{u"new", REG_DWORD, {1, 2, 3, 4}};
       }},
      {"value taken out", [](Key& key, Value&) { key.values.erase(u"V1"); }},
      {"values moved away", [](Key& key, Value&) { Key().values = std::move(key.values); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Key written, fresh;
    for (Key* root : {&written, &fresh}) {
      auto sub = std::make_unique<Key>();
      sub->name = u"Settings";
      for (int i = 0; i < 3; ++i)
        sub->values[U16("V" + std::to_string(i))] = Value{U16("v" + std::to_string(i)), REG_BINARY,
                                                          std::vector<BYTE>(10 + i, static_cast<BYTE>(i))};
      root->keys[u"SETTINGS"] = std::move(sub);
    }
    Key& key = *written.keys.at(u"SETTINGS");
    Value& kept = key.values.find(u"V2")->second;
    const std::vector<BYTE> before = Platform::Registry::Serialize(written);
    c.change(key, kept);
    Key& other = *fresh.keys.at(u"SETTINGS");
    c.change(other, other.values.find(u"V2")->second);

    const std::vector<BYTE> after = Platform::Registry::Serialize(written);
    EXPECT_EQ(after, Platform::Registry::Serialize(fresh));
    EXPECT_NE(after, before);
    Key back;
    EXPECT_TRUE(Platform::Registry::Parse(after.data(), after.size(), back));
  }
}

}  // namespace
