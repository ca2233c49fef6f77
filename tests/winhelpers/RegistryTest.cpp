/*
 * Checks the registry helpers and, further down, the platform's own registry store beneath them.
 * Most tests write through one path and read through another, such as raw Win32 calls against the
 * helpers. Injected faults stand for a full disk or denied access, and a reload drops what is held
 * in memory, so that what follows comes from the files as a new process would find it. The fixture
 * gives each test an empty store in its own folder, so keys need no clean-up at the end. One test
 * starts several real processes to check that counting is a single change of the store.
 */
#include "winhelpers/Registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Programs.h"
#include "tests/winhelpers/Fixture.h"

namespace {

using WinHelpersTest::HelpersTest;
using WinHelpersTest::ScopedEnv;
namespace Reg = Win::RegistryUtil;

class RegistryTest : public HelpersTest {
 protected:
  // Writes a raw value, as another program could have left it.
  void Put(HKEY root, const char16_t* key, const char16_t* name, DWORD type, const void* data, DWORD size) {
    // The wide Win32 calls are used directly, so types and sizes that the helpers would not write
    // can be stored. `size` is in bytes and includes the terminating zero of a text. A failed
    // ASSERT leaves this method only, not the test that called it.
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(k);
  }
  Vek::string Read(HKEY root, const char* key, const char* name) {
    Vek::string text;
    // A missing value fails the test here, so this suits only values that must exist; the tests
    // for absence call ReadString themselves.
    EXPECT_TRUE(Reg::ReadString(root, key, name, text)) << key << " " << name;
    return text;
  }
  bool KeyExists(HKEY root, const char16_t* key) {
    HKEY k;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }
};

TEST_F(RegistryTest, ReadStringByType) {
  const char16_t sz[] = u"plain";
  // The literal's own terminating zero adds the second one that ends a REG_MULTI_SZ list.
  const char16_t multi[] = u"first\0second\0";
  const DWORD number = 7;
  // Set for this test only, so that the expansion has a known result.
  ScopedEnv root("PelvoraTestRoot", "C:\\Win");
  const char16_t expand[] = u"%PelvoraTestRoot%\\system32";
  Put(HKEY_CURRENT_USER, u"Software\\T", u"sz", REG_SZ, sz, sizeof sz);
  Put(HKEY_CURRENT_USER, u"Software\\T", u"multi", REG_MULTI_SZ, multi, sizeof multi);
  Put(HKEY_CURRENT_USER, u"Software\\T", u"dword", REG_DWORD, &number, sizeof number);
  Put(HKEY_CURRENT_USER, u"Software\\T", u"expand", REG_EXPAND_SZ, expand, sizeof expand);
  // An empty name means the key's default value. The size is 8 characters of 2 bytes: the 7
  // letters of "default" and the zero.
  Put(HKEY_CURRENT_USER, u"Software\\T", u"", REG_SZ, u"default", 16);

  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\T", "sz"), Vek::string("plain"));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\T", "multi"), Vek::string("first"));
  // A number read as text counts as found, but gives an empty text.
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\T", "dword"), Vek::string(""));
  const Vek::string expanded = Read(HKEY_CURRENT_USER, "Software\\T", "expand");
  EXPECT_EQ(expanded, Vek::string("C:\\Win\\system32"));
  // The length is checked as well, so that an expansion which counted its terminating zero would
  // be noticed.
  EXPECT_EQ(expanded.Length(), std::strlen("C:\\Win\\system32"));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\T", ""), Vek::string("default"));
  // Names compare without regard to case.
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "SOFTWARE\\t", "SZ"), Vek::string("plain"));

  // The text starts with old content to show that a failed read empties it rather than leaving it.
  Vek::string text = "stale";
  EXPECT_FALSE(Reg::ReadString(HKEY_CURRENT_USER, "Software\\T", "missing", text));
  EXPECT_EQ(text, Vek::string(""));
  EXPECT_FALSE(Reg::ReadString(HKEY_CURRENT_USER, "Software\\Missing", "sz", text));
}

TEST_F(RegistryTest, TextsKeepEveryCharacter) {
  // The literal is split because the "e" would otherwise be read as one more hex digit of \x9F.
  const Vek::string name =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC";
  // The key is written with a capital umlaut and read with the small one, so ignoring case must
  // reach beyond ASCII. The emoji needs two UTF-16 units and must come back as the same four
  // bytes.
  ASSERT_TRUE(
      Reg::WriteString(HKEY_CURRENT_USER, "Software\\\xC3\x84pfel", name.CStr(), "\xF0\x9F\x98\x80 caf\xC3\xA9"));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\\xC3\xA4pfel", name.CStr()),
            Vek::string("\xF0\x9F\x98\x80 caf\xC3\xA9"));
}

TEST_F(RegistryTest, NumbersAndBinaryValues) {
  const BYTE bytes[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(Reg::WriteBinary(HKEY_LOCAL_MACHINE, "Software\\B", "six", bytes, sizeof bytes));
  ASSERT_TRUE(Reg::WriteBinary(HKEY_LOCAL_MACHINE, "Software\\B", "two", bytes, 2));
  std::uint32_t value = 99;
  // Six bytes do not fit a 32-bit number: the read fails and sets the result to 0 instead of
  // keeping 99. Two bytes are accepted, low byte first and the rest zero, so 1, 2 gives 0x0201.
  EXPECT_FALSE(Reg::ReadDWORD(HKEY_LOCAL_MACHINE, "Software\\B", "six", value));
  EXPECT_EQ(value, 0u);
  EXPECT_TRUE(Reg::ReadDWORD(HKEY_LOCAL_MACHINE, "Software\\B", "two", value));
  EXPECT_EQ(value, 0x0201u);

  BYTE buffer[8];
  // The filler shows what the call writes: the two bytes behind the six stored ones must come back
  // as 0, not 0xEE. A buffer of 4 is too small for the value and is refused.
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_TRUE(Reg::ReadBinary(HKEY_LOCAL_MACHINE, "Software\\B", "six", buffer, sizeof buffer));
  const BYTE expected[8] = {1, 2, 3, 4, 5, 6, 0, 0};
  EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);
  EXPECT_FALSE(Reg::ReadBinary(HKEY_LOCAL_MACHINE, "Software\\B", "six", buffer, 4));
  EXPECT_FALSE(Reg::ReadBinary(HKEY_LOCAL_MACHINE, "Software\\B", "missing", buffer, 4));
}

TEST_F(RegistryTest, WriteStringNullsAndDeletes) {
  // A null text makes the key, with its parents, but stores no value. A null name further down
  // stands for the default value.
  EXPECT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\N\\Deep", "v", nullptr));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\N\\Deep"));
  EXPECT_TRUE(Reg::IsKeyEmpty(HKEY_CURRENT_USER, "Software\\N\\Deep"));
  EXPECT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\N\\Deep", nullptr, "def"));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\N\\Deep", ""), Vek::string("def"));
  EXPECT_FALSE(Reg::IsKeyEmpty(HKEY_CURRENT_USER, "Software\\N\\Deep"));
  // A sub-key is enough to make a key count as not empty, while a key that does not exist counts
  // as empty.
  EXPECT_FALSE(Reg::IsKeyEmpty(HKEY_CURRENT_USER, "Software\\N"));
  EXPECT_TRUE(Reg::IsKeyEmpty(HKEY_CURRENT_USER, "Software\\Nowhere"));

  EXPECT_FALSE(Reg::DeleteKey(HKEY_CURRENT_USER, "Software\\N"));  // it has a sub-key
  // Deleting a value that is already gone answers false, as does one in a missing key. The keys
  // then have to go from the deepest up, since a key with a sub-key is refused.
  EXPECT_TRUE(Reg::DeleteValue(HKEY_CURRENT_USER, "Software\\N\\Deep", ""));
  EXPECT_FALSE(Reg::DeleteValue(HKEY_CURRENT_USER, "Software\\N\\Deep", ""));
  EXPECT_FALSE(Reg::DeleteValue(HKEY_CURRENT_USER, "Software\\Nowhere", "x"));
  EXPECT_TRUE(Reg::DeleteKey(HKEY_CURRENT_USER, "Software\\N\\Deep"));
  EXPECT_TRUE(Reg::DeleteKey(HKEY_CURRENT_USER, "Software\\N"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\N"));
  EXPECT_FALSE(Reg::DeleteKey(HKEY_CURRENT_USER, "Software\\N"));
}

TEST_F(RegistryTest, UsageCounts) {
  // Text that is no number counts as 0, so "many" becomes 1. A stored count above 2147483647, the
  // largest signed 32-bit number, is brought down to it.
  const struct {
    const char* before;  // null: no value
    std::uint32_t count;
    const char* after;
  } increments[] = {{nullptr, 1, "1"},
                    {"7", 8, "8"},
                    {"many", 1, "1"},
                    // The count stops at its maximum rather than wrap to a negative one.
                    {"2147483647", 2147483647u, "2147483647"},
                    {"2147483646", 2147483647u, "2147483647"},
                    {"3000000000", 2147483647u, "2147483647"}};
  for (const auto& c : increments) {
    // Removes what the row before left. In the first round there is nothing to delete, and the
    // answer is ignored.
    Reg::DeleteValue(HKEY_LOCAL_MACHINE, "Software\\Counts", "uses");
    if (c.before) Reg::WriteString(HKEY_LOCAL_MACHINE, "Software\\Counts", "uses", c.before);
    // The last argument picks the root: false counts under HKEY_LOCAL_MACHINE and true under
    // HKEY_CURRENT_USER. The key name is taken below "Software".
    EXPECT_EQ(Reg::IncrementUsageCount("Counts", "uses", false), c.count);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "Software\\Counts", "uses"), Vek::string(c.after));
  }
  Vek::string text;
  EXPECT_FALSE(Reg::ReadString(HKEY_CURRENT_USER, "Software\\Counts", "uses", text));

  Reg::WriteString(HKEY_CURRENT_USER, "Software\\Uses", "n", "2");
  Reg::WriteString(HKEY_CURRENT_USER, "Software\\Uses", "other", "x");
  // The answer tells whether the last use is gone: going from 2 to 1 gives false, going from 1 to
  // 0 gives true and deletes the value.
  EXPECT_FALSE(Reg::DecrementUsageCount("Uses", "n", true));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\Uses", "n"), Vek::string("1"));
  EXPECT_TRUE(Reg::DecrementUsageCount("Uses", "n", true));
  EXPECT_FALSE(Reg::ReadString(HKEY_CURRENT_USER, "Software\\Uses", "n", text));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\Uses"));  // another value stays
  // With the other value out of the way, taking the last use removes the key as well. Counting
  // down a count that does not exist still answers true.
  Reg::DeleteValue(HKEY_CURRENT_USER, "Software\\Uses", "other");
  Reg::WriteString(HKEY_CURRENT_USER, "Software\\Uses", "n", "1");
  EXPECT_TRUE(Reg::DecrementUsageCount("Uses", "n", true));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Uses"));
  EXPECT_TRUE(Reg::DecrementUsageCount("Uses", "n", true));

  // A count kept at its maximum still counts down.
  Reg::WriteString(HKEY_CURRENT_USER, "Software\\Uses", "n", "2147483647");
  EXPECT_EQ(Reg::IncrementUsageCount("Uses", "n", true), 2147483647u);
  EXPECT_FALSE(Reg::DecrementUsageCount("Uses", "n", true));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\Uses", "n"), Vek::string("2147483646"));
  // This is the smallest signed 32-bit number, where taking one more away would overflow; a
  // negative count is treated as having no uses left.
  Reg::WriteString(HKEY_CURRENT_USER, "Software\\Uses", "n", "-2147483648");
  EXPECT_TRUE(Reg::DecrementUsageCount("Uses", "n", true));
}

// A count that cannot be written answers what stays stored: the old count,
// or 0 when none is; a last use that cannot be taken away is not gone.
TEST_F(RegistryTest, UsageCountsAnswerWhatIsStored) {
  const struct {
    const char* what;
    const char* call;
    DWORD error;
    const char* before;  // null: no value
    std::uint32_t answer;
  } increments[] = {
      {"a full disk", "RegSetValueExW", ERROR_DISK_FULL, "3", 3},
      {"a full disk, no count yet", "RegSetValueExW", ERROR_DISK_FULL, nullptr, 0},
      {"a folder that cannot be written", "RegCreateKeyExW", ERROR_ACCESS_DENIED, nullptr, 0},
  };
  for (const auto& c : increments) {
    SCOPED_TRACE(c.what);
    // The third row needs the key to be absent, so that creating it is the step that fails.
    Reg::DeleteKey(HKEY_CURRENT_USER, "Software\\Counted");
    if (c.before) {
      ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\Counted", "uses", c.before));
    }
    // Set only after the old count is written, since the same fault would hit that write too. It
    // stays on until it is cleared, so a second try inside the helper would fail as well.
    Platform::Faults::Fail(c.call, c.error, Platform::Faults::kAlways);
    EXPECT_EQ(Reg::IncrementUsageCount("Counted", "uses", true), c.answer);
    Platform::Faults::ClearAll();
    // The check below must see what is stored, not a copy in memory that may already hold the new
    // count.
    Platform::Registry::Reload();
    Vek::string text;
    EXPECT_EQ(Reg::ReadString(HKEY_CURRENT_USER, "Software\\Counted", "uses", text), c.before != nullptr);
    EXPECT_EQ(text, Vek::string(c.before ? c.before : ""));
  }

  ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\Counted", "uses", "1"));
  Platform::Faults::Fail("RegDeleteValueW", ERROR_DISK_FULL, Platform::Faults::kAlways);
  // The count would drop from 1 to 0, but the value cannot be deleted, so the answer is false and
  // "1" remains. Once the fault is cleared, the same call succeeds.
  EXPECT_FALSE(Reg::DecrementUsageCount("Counted", "uses", true)) << "the last use is still stored";
  Platform::Faults::ClearAll();
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\Counted", "uses"), Vek::string("1"));
  EXPECT_TRUE(Reg::DecrementUsageCount("Counted", "uses", true));
}

// Programs counting one use at once lose no count: each increment is one
// change of the store, and each answers a count of its own.
TEST_F(RegistryTest, ProgramsCountingAtOnceLoseNoUse) {
  constexpr int kPrograms = 8;
  constexpr int kEach = 20;
  TestPrograms::Programs programs;
  // Holds the started programs back until all of them exist, so that their increments really
  // overlap.
  TestPrograms::StartGate gate;
  ASSERT_TRUE(gate.Made());
  // One pipe carries the answers of all the programs. A write of four bytes to a pipe is not
  // split, so numbers from different writers cannot mix.
  int answers[2];
  ASSERT_EQ(pipe(answers), 0);
  std::vector<pid_t> counting;
  for (int p = 0; p < kPrograms; ++p) {
    counting.push_back(programs.Start([&] {
      close(answers[0]);
      Platform::Registry::Reload();  // a program of its own reads the store afresh
      gate.Wait();
      for (int i = 0; i < kEach; ++i) {
        const std::uint32_t count = Reg::IncrementUsageCount("Counted", "uses", false);
        // A short or failed write ends the program with 1, which the parent sees when it collects
        // the exit codes.
        if (write(answers[1], &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return 1;
      }
      return 0;
    }));
    ASSERT_GT(counting.back(), 0);
  }
  // The parent gives up its own write end after the last start; while it stayed open, the reading
  // loop could not see the end of the data. It cannot be closed earlier, because the programs
  // started later need it.
  close(answers[1]);
  gate.Open(kPrograms);
  std::vector<std::uint32_t> counts;
  std::uint32_t count;
  while (TestPrograms::ReadWithin(answers[0], &count, sizeof count)) counts.push_back(count);
  close(answers[0]);
  for (pid_t p : counting) EXPECT_EQ(programs.Wait(p), 0);
  // The order of arrival between programs is chance, so the answers are sorted. 8 programs with 20
  // uses each must give exactly 1 to 160; a lost update would show as a number that comes twice.
  std::sort(counts.begin(), counts.end());
  std::vector<std::uint32_t> expected(kPrograms * kEach);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint32_t>(i + 1);
  EXPECT_EQ(counts, expected) << "each increment answers a count of its own";
  // The other processes changed the store, so this one has to read it again before it checks the
  // total of 160.
  Platform::Registry::Reload();
  const std::string total = std::to_string(kPrograms * kEach);
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, "Software\\Counted", "uses"), Vek::string(total.c_str()));
}

TEST_F(RegistryTest, UninstallEntryIsUpdatedInPlace) {
  const char* entry = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
  ASSERT_TRUE(Reg::CreateUninstallEntry("Demo", "Demo 1", "remove1"));
  // A value that the helper does not write itself. It must survive the second call, which shows
  // that the entry is updated and not deleted and made anew.
  ASSERT_TRUE(Reg::WriteString(HKEY_LOCAL_MACHINE, entry, "InstallLocation", "C:\\Demo"));
  ASSERT_TRUE(Reg::CreateUninstallEntry("Demo", "Demo 2", "remove2"));
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, entry, "DisplayName"), Vek::string("Demo 2"));
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, entry, "UninstallString"), Vek::string("remove2"));
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, entry, "InstallLocation"), Vek::string("C:\\Demo"));
  // An entry that cannot be opened for lack of access must be reported as a failure.
  Platform::Faults::Fail("RegOpenKeyExW", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(Reg::CreateUninstallEntry("Demo", "Demo 3", "remove3"));
}

TEST_F(RegistryTest, DocumentTypes) {
  // The extension's default value names a class made of the type and ".Document"; the title, icon
  // and open command are stored under that class.
  Reg::RegisterDocumentType(".xyz", "Demo", "C:\\demo.exe,0", "C:\\demo.exe \"%1\"");
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, ".xyz", ""), Vek::string("Demo.Document"));
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "Demo.Document", ""), Vek::string("Demo"));
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "Demo.Document\\DefaultIcon", ""), Vek::string("C:\\demo.exe,0"));
  EXPECT_EQ(Read(HKEY_CLASSES_ROOT, "Demo.Document\\shell\\open\\command", ""), Vek::string("C:\\demo.exe \"%1\""));
  EXPECT_TRUE(Reg::IsDocumentTypeRegistered(".xyz", "Demo"));
  // The stored class name now differs in case only, and the extension and type are asked for in
  // capitals: the match ignores case for both.
  Reg::WriteString(HKEY_CLASSES_ROOT, ".xyz", nullptr, "demo.document");
  EXPECT_TRUE(Reg::IsDocumentTypeRegistered(".XYZ", "DEMO"));
  EXPECT_FALSE(Reg::IsDocumentTypeRegistered(".xyz", "Other"));
  // An extension that belongs to another type is left alone and the answer is false. For its own
  // type only the extension's key goes; the class with its open command stays.
  EXPECT_FALSE(Reg::UnregisterDocumentType(".xyz", "Other"));
  EXPECT_TRUE(Reg::UnregisterDocumentType(".xyz", "Demo"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, u".xyz"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Demo.Document\\shell\\open\\command"));
  EXPECT_FALSE(Reg::IsDocumentTypeRegistered(".xyz", "Demo"));

  // Without icon and command their keys are made, empty.
  Reg::RegisterDocumentType(".abc", "Bare", nullptr, nullptr);
  EXPECT_TRUE(Reg::IsKeyEmpty(HKEY_CLASSES_ROOT, "Bare.Document\\DefaultIcon"));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, u"Bare.Document\\shell\\open\\command"));
}

TEST_F(RegistryTest, ConversionsOfEmptyTextAskNothing) {
  // The counters watch the platform's conversion calls, so a count of 0 proves that empty text is
  // answered without asking the system.
  Platform::Test::CallCounter toWide("MultiByteToWideChar");
  Platform::Test::CallCounter toUtf8("WideCharToMultiByte");
  EXPECT_EQ(Win::UTF8ToWide(""), u"");
  EXPECT_EQ(Win::WideToUTF8(u""), Vek::string(""));
  EXPECT_EQ(toWide.Count(), 0u);
  EXPECT_EQ(toUtf8.Count(), 0u);
  // The lengths are given because the texts hold a zero in the middle, which must not end them. In
  // the way back, 3 UTF-16 units become 4 bytes, since the accented letter takes two in UTF-8.
  EXPECT_EQ(Win::UTF8ToWide(Vek::string("a\0b", 3)), std::u16string(u"a\0b", 3));
  EXPECT_EQ(Win::WideToUTF8(std::u16string(u"\u00e9\0x", 3)), Vek::string("\xC3\xA9\0x", 4));
  // A conversion that the system refuses gives an empty text rather than part of one.
  Platform::Faults::Fail("MultiByteToWideChar", ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Win::UTF8ToWide("abc"), u"");
}

// ---- The layer's registry store ------------------------------------------

TEST_F(RegistryTest, ValuesSurviveARestart) {
  ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\Keep", "v", "kept"));
  struct stat st;
  // Each root has a file of its own, named after it, and it must already be on disk when the write
  // returns.
  EXPECT_EQ(stat(Host("registry/HKEY_CURRENT_USER.reg").c_str(), &st), 0);
  Platform::Registry::Reload();  // as a new process would find it
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\Keep", "v"), Vek::string("kept"));
}

TEST_F(RegistryTest, ACrashDuringAWriteLeavesThePreviousFileWhole) {
  ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\Keep", "v", "first"));
  // The fault hits the saving of the file, after the change has been asked for. It is used up by
  // this one write: "third" below succeeds without a ClearAll in between.
  Platform::Faults::Fail("RegistrySave", ERROR_WRITE_PROTECT);
  EXPECT_FALSE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\Keep", "v", "second"));
  // The failed change is not kept in memory either.
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\Keep", "v"), Vek::string("first"));
  Platform::Registry::Reload();
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\Keep", "v"), Vek::string("first"));
  ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, "Software\\Keep", "v", "third"));
  Platform::Registry::Reload();
  EXPECT_EQ(Read(HKEY_CURRENT_USER, "Software\\Keep", "v"), Vek::string("third"));
}

TEST_F(RegistryTest, ADamagedFileIsKeptAsideNotOverwritten) {
  // The store's folder has to be made by hand, because the damaged file must be there before the
  // registry writes anything.
  ASSERT_TRUE(temp_.MakeFolder("registry"));
  ASSERT_TRUE(temp_.WriteFile("registry/HKEY_LOCAL_MACHINE.reg", "PVREG\x1A\x01\x00garbage"));
  Platform::Registry::Reload();
  Vek::string text;
  // A damaged root reads as one without values. The file itself is moved to a name ending in
  // ".damaged", so that a later save cannot destroy what might still be recovered from it.
  EXPECT_FALSE(Reg::ReadString(HKEY_LOCAL_MACHINE, "Software\\X", "v", text));
  struct stat st;
  EXPECT_EQ(stat(Host("registry/HKEY_LOCAL_MACHINE.reg.damaged").c_str(), &st), 0);
}

TEST_F(RegistryTest, HandlesAndAccess) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\H", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\H", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  const DWORD one = 1;
  // A handle has only the rights it was opened with: one made for querying may not set a value, so
  // a second handle with full access does the writing.
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
  DWORD size = 1;
  BYTE small[1];
  HKEY writer;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\H", 0, KEY_ALL_ACCESS, &writer), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(writer, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  // `size` goes in as 1, the room in the buffer, and comes back as 4, the room that the value
  // needs.
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegCloseKey(writer), ERROR_SUCCESS);
  // Closing a handle a second time must be reported, not ignored.
  EXPECT_EQ(RegCloseKey(writer), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\H", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
  // A key can be deleted while a handle to it is open. The handle then answers ERROR_KEY_DELETED
  // instead of old data, and it still has to be closed.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\H"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  RegCloseKey(key);
}

TEST_F(RegistryTest, FileFormRoundTripsAndRefusesDamage) {
  Platform::Registry::Key root;
  // Children and values are filed under a lower-case name, while the name as written is kept
  // inside the entry.
  auto& sub = root.keys[u"a"];
  sub = std::make_unique<Platform::Registry::Key>();
  sub->name = u"A";
  sub->values[u"v"] = Platform::Registry::Value{u"V", REG_BINARY, {1, 2, 3}};
  const std::vector<BYTE> bytes = Platform::Registry::Serialize(root);
  Platform::Registry::Key back;
  ASSERT_TRUE(Platform::Registry::Parse(bytes.data(), bytes.size(), back));
  // The two trees are compared through their bytes: writing the parsed one again must give the
  // same file.
  EXPECT_EQ(Platform::Registry::Serialize(back), bytes);
  // Each shorter length is tried, from 0 to one byte less than the whole, so a file cut off at any
  // point is refused.
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(Platform::Registry::Parse(bytes.data(), cut, back)) << cut;
  std::vector<BYTE> longer = bytes;
  // A single byte behind the end is refused too, so a valid start is not enough.
  longer.push_back(0);
  EXPECT_FALSE(Platform::Registry::Parse(longer.data(), longer.size(), back));
}

TEST_F(RegistryTest, ShellFoldersAreSeededFromTheUserFolders) {
  ASSERT_TRUE(temp_.MakeFolder("config"));
  // The fixture points XDG_CONFIG_HOME at "config" and XDG_DATA_HOME at "data", so the desktop
  // comes from this file and the AppData and Programs folders from the data folder, all given in
  // Windows drive form.
  ASSERT_TRUE(temp_.WriteFile("config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + Host("desk") + "\"\n"));
  // The folders are filled in when the store is loaded, so the file above must exist before the
  // reload.
  Platform::Registry::Reload();
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  EXPECT_EQ(Read(HKEY_CURRENT_USER, key, "Desktop"), Vek::string(temp_.Windows("desk").c_str()));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, key, "AppData"), Vek::string(temp_.Windows("data").c_str()));
  EXPECT_EQ(Read(HKEY_CURRENT_USER, key, "Programs"), Vek::string(temp_.Windows("data/applications").c_str()));
  EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, key, "Common Desktop"), Vek::string(temp_.Windows("desk").c_str()));
  // A value the user changed is not seeded over.
  ASSERT_TRUE(Reg::WriteString(HKEY_CURRENT_USER, key, "Desktop", "C:\\Mine"));
  Platform::Registry::Reload();
  EXPECT_EQ(Read(HKEY_CURRENT_USER, key, "Desktop"), Vek::string("C:\\Mine"));
}

}  // namespace
