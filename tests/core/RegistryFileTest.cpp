/*
 * Drives LocalRegistry through its binary, text and XML forms, in memory streams and in files of a
 * temporary folder. Most tests fill a local store, save it, compare the bytes where the layout
 * matters, and load the result into the fixture's store, whose listener counts the events. The
 * rest deal with trouble: damaged input, failing writes, names XML cannot hold, a listener that
 * deletes the store during a load, and a process killed while it saves.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/LocalRegistry.h"
#include "core/MemoryStream.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/TempFolder.h"
#include "tests/core/BufferBytes.h"
#include "tests/support/HostFiles.h"
#include "tests/support/RefusingStreams.h"

using Vek::string;

namespace {

using BufferTest::Bytes;

using TestFiles::ReadHostFile;

// Counts the listener calls of each kind.
struct Events {
  int added = 0, changed = 0, removed = 0;
  // An event that is neither an addition nor a change is counted as a removal.
  void On(LocalRegistry::LocalRegistryEvent event, const string&) {
    (event == LocalRegistry::VariableAdded ? added : event == LocalRegistry::VariableChanged ? changed : removed)++;
  }
};

class RegistryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Host().empty());
    // The listener stays on for the whole test, so events_ also counts the SetVar calls a test
    // makes on store_ itself.
    store_.AddListener(LocalRegistry::Listener(&events_, &Events::On));
  }
  // A failed ASSERT leaves a test early; clearing here keeps a fault it had armed from reaching
  // the next test.
  void TearDown() override { Platform::Faults::ClearAll(); }
  // File gives the path in the form the registry takes, Host the path of the same file for reading
  // its bytes directly.
  string File(const char* name) const { return temp_.Windows(name).c_str(); }
  std::string Host(const char* name) const { return temp_.Host() + "/" + name; }

  Platform::Test::TempFolder temp_;
  LocalRegistry store_;
  Events events_;
};

TEST_F(RegistryFiles, BinaryForm) {
  LocalRegistry source;
  source.SetVar("b", "2");
  source.SetVar("a", "1");
  ByteBuffer out;
  MemoryStream writer(out, 2);
  EXPECT_TRUE(source.Save(writer));
  // The layout is a count in four bytes, low byte first, then for each pair the name and the
  // value, each as a four-byte length and its bytes. The pairs come out in name order: "a" stands
  // first although "b" was set first.
  EXPECT_EQ(Bytes(out), (std::vector<std::uint8_t>{2, 0,   0, 0, 1, 0, 0,   0, 'a', 1, 0, 0,
                                                   0, '1', 1, 0, 0, 0, 'b', 1, 0,   0, 0, '2'}));
  store_.SetVar("old", "x");
  MemoryStream reader(static_cast<const ByteBuffer&>(out), 1);
  ASSERT_TRUE(store_.Load(reader));
  EXPECT_FALSE(store_.HasVar("old"));
  EXPECT_STREQ(store_.GetVar("a").CStr(), "1");
  EXPECT_STREQ(store_.GetVar("b").CStr(), "2");
  // The binary reader reports the removal of "old" but not the two pairs it fills in.
  EXPECT_EQ(events_.added, 1);  // only the "old" variable set above
  EXPECT_EQ(events_.removed, 1);

  ASSERT_TRUE(source.Save(File("store.bin").CStr()));
  ASSERT_TRUE(store_.Load(File("store.bin")));
  EXPECT_STREQ(store_.GetVar("b").CStr(), "2");
}

TEST_F(RegistryFiles, BinaryCountsAndDamage) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool loads;
    size_t variables;
  } cases[] = {
      {{0, 0, 0, 0}, true, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, true, 0},  // negative count
      {{}, false, 0},
      {{0, 0}, false, 0},
      // Two pairs announced, one there: read to the end, then refused, and
      // the pair before the cut is not kept.
      {{2, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0, '1'}, false, 0},
      // A count of a billion pairs stops at the end of the stream.
      {{0x00, 0xCA, 0x9A, 0x3B, 1, 0, 0, 0, 'a'}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    MemoryStream in(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), 1);
    EXPECT_EQ(store_.Load(in), c.loads);
    EXPECT_EQ(store_.Variables().size(), c.variables);
  }
  MemoryStream closed;
  // With a variable in the store, the check below shows that even a load from a stream that is not
  // open empties it before failing.
  store_.SetVar("x", "1");
  EXPECT_FALSE(store_.Load(closed));
  EXPECT_TRUE(store_.IsEmpty());
  EXPECT_FALSE(store_.Load(File("missing.bin")));
}

TEST_F(RegistryFiles, TextForm) {
  // Each line is split at its first '=', so x gets "1=2", "=5" has an empty name and "y=" an empty
  // value. The two lines without '=' add nothing, which leaves four variables. Only one '\r'
  // belongs to the line end, so the value of a keeps the other.
  const char text[] = "x=1=2\r\n=5\r\ny=\r\nnothing here\r\n\r\na=b\r\r\n";
  // The size leaves out the literal's terminating zero, which is not part of the text.
  MemoryStream in(text, sizeof text - 1, 1);
  ASSERT_TRUE(store_.LoadText(in));
  EXPECT_EQ(store_.Variables().size(), 4u);
  EXPECT_STREQ(store_.GetVar("x").CStr(), "1=2");
  EXPECT_STREQ(store_.GetVar("").CStr(), "5");
  EXPECT_TRUE(store_.HasVar("y"));
  EXPECT_STREQ(store_.GetVar("a").CStr(), "b\r");
  EXPECT_EQ(events_.added, 0);

  LocalRegistry source;
  source.SetVar("k", "v");
  // This pair does not survive the text form. It is written as "eq=name=line" and "break" on a
  // line of its own; read back, the first gives eq the value "name=line" and the second, having no
  // '=', is dropped.
  source.SetVar("eq=name", "line\nbreak");
  ASSERT_TRUE(source.SaveText(File("store.txt")));
  EXPECT_EQ(ReadHostFile(Host("store.txt")), "eq=name=line\nbreak\r\nk=v\r\n");
  ASSERT_TRUE(store_.LoadText(File("store.txt").CStr()));
  EXPECT_STREQ(store_.GetVar("eq").CStr(), "name=line");
  EXPECT_STREQ(store_.GetVar("k").CStr(), "v");
}

TEST_F(RegistryFiles, XMLForm) {
  LocalRegistry source;
  // Each dot opens a nested element, and a.b and a.c share one a. Empty parts vanish: ".lead"
  // becomes lead and "p..q" becomes q inside p. "trail." gives an empty element without its 6, and
  // the variable with the empty name does not appear in the file.
  source.SetVar("a.b", "1");
  source.SetVar("a.c", "2 < 3");
  source.SetVar("x.a.y", "3");
  source.SetVar(".lead", "4");
  source.SetVar("p..q", "5");
  source.SetVar("trail.", "6");
  source.SetVar("", "7");
  ASSERT_TRUE(source.SaveXML(File("store.xml")));
  EXPECT_EQ(ReadHostFile(Host("store.xml")),
            "<Registry>\r\n"
            "  <lead>4</lead>\r\n"
            "  <a>\r\n"
            "    <b>1</b>\r\n"
            "    <c>2 &lt; 3</c>\r\n"
            "  </a>\r\n"
            "  <p>\r\n"
            "    <q>5</q>\r\n"
            "  </p>\r\n"
            "  <trail />\r\n"
            "  <x>\r\n"
            "    <a>\r\n"
            "      <y>3</y>\r\n"
            "    </a>\r\n"
            "  </x>\r\n"
            "</Registry>\r\n");
  ASSERT_TRUE(store_.LoadXML(File("store.xml").CStr()));
  EXPECT_STREQ(store_.GetVar("a.c").CStr(), "2 < 3");
  EXPECT_STREQ(store_.GetVar("x.a.y").CStr(), "3");
  EXPECT_STREQ(store_.GetVar("lead").CStr(), "4");
  EXPECT_STREQ(store_.GetVar("p.q").CStr(), "5");
  EXPECT_TRUE(store_.HasVar("a"));  // every element becomes a variable
  EXPECT_STREQ(store_.GetVar("a").CStr(), "");
  EXPECT_EQ(store_.Variables().size(), 10u);  // lead, a, a.b, a.c, p, p.q, trail, x, x.a, x.a.y
  EXPECT_GT(events_.added, 0);                // the XML reader goes through SetVar
}

// A listener may destroy the store while a reader empties or fills it: the
// reader stops there and touches nothing of it.
TEST_F(RegistryFiles, AListenerMayDestroyTheStoreWhileItLoads) {
  const std::uint8_t binary[] = {1, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0, '1'};
  const char text[] = "a=1\r\nb=2\r\n";
  ASSERT_TRUE(temp_.WriteFile("load.xml", "<Registry><a>1</a><b>2</b></Registry>"));
  struct Case {
    const char* what;
    bool empty;  // nothing to remove first: the first addition destroys it
    std::function<void(LocalRegistry&)> load;
  };
  const Case cases[] = {
      {"binary", false,
       [&](LocalRegistry& r) {
         MemoryStream in(binary, sizeof binary, 1);
         r.Load(in);
       }},
      {"text", false,
       [&](LocalRegistry& r) {
         MemoryStream in(text, sizeof text - 1, 1);
         r.LoadText(in);
       }},
      {"XML", false, [&](LocalRegistry& r) { r.LoadXML(File("load.xml")); }},
      {"XML, while filling", true, [&](LocalRegistry& r) { r.LoadXML(File("load.xml")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* r = new LocalRegistry();
    if (!c.empty) {
      // Two variables, so that the first removal destroys the store while another is still waiting
      // to be removed.
      r->SetVar("old", "x");
      r->SetVar("older", "y");
    }
    int told = 0;
    struct Doom {
      // A reference to the test's own pointer, so that the deletion can be seen there after the
      // load.
      LocalRegistry*& r;
      int& told;
      void On(LocalRegistry::LocalRegistryEvent, const string&) {
        ++told;
        delete r;
        // The listener object lives on the test's stack, not in the store, so its members can
        // still be used after the delete.
        r = nullptr;
      }
    } destroyer{r, told};
    r->AddListener(LocalRegistry::Listener(&destroyer, &Doom::On));
    c.load(*r);
    EXPECT_EQ(r, nullptr);
    // A second call would mean that the reader went on with the remaining variables after the
    // store was gone.
    EXPECT_EQ(told, 1);
  }
}

TEST_F(RegistryFiles, DeeplyNestedXMLNamesEachElement) {
  // 9,000 nested elements: each name is its parent's plus one part.
  constexpr int kDepth = 9000;
  std::string text = "<Registry>";
  for (int i = 0; i < kDepth; ++i) text += "<e>";
  text += "v";
  for (int i = 0; i < kDepth; ++i) text += "</e>";
  text += "</Registry>";
  ASSERT_TRUE(temp_.WriteFile("deep.xml", text));
  ASSERT_TRUE(store_.LoadXML(File("deep.xml")));
  // Only the innermost element holds text, yet each level counts as a variable of its own; the
  // Registry root does not.
  EXPECT_EQ(store_.Variables().size(), static_cast<size_t>(kDepth));
  std::string deepest = "e";
  // The full name has 9,000 parts and 8,999 dots, 17,999 characters in all.
  for (int i = 1; i < kDepth; ++i) deepest += ".e";
  EXPECT_STREQ(store_.GetVar(deepest.c_str()).CStr(), "v");
  EXPECT_TRUE(store_.HasVar("e.e"));
}

TEST_F(RegistryFiles, FileWritersReportShortWrites) {
  LocalRegistry source;
  source.SetVar("name", "value");
  // The second write of each form fails, as on a full disk.
  Platform::Faults::Fail("WriteFile", 112, 1, 1);
  EXPECT_FALSE(source.Save(File("a.bin")));
  Platform::Faults::Fail("WriteFile", 112, 1, 1);
  EXPECT_FALSE(source.SaveText(File("a.txt")));
  Platform::Faults::Fail("WriteFile", 112);
  EXPECT_FALSE(source.SaveXML(File("a.xml")));
  // The same saves succeed once the faults are gone, which shows that nothing else made them fail.
  Platform::Faults::ClearAll();
  EXPECT_TRUE(source.Save(File("a.bin")));
  EXPECT_TRUE(source.SaveText(File("a.txt")));
  EXPECT_TRUE(source.SaveXML(File("a.xml")));
  // A save does not create the folders on the way to its file.
  EXPECT_FALSE(source.Save(File("no/such/folder/a.bin")));
}

// The binary form written to a stream of the caller's answers whether the
// stream took every byte.
TEST_F(RegistryFiles, TheBinaryFormIntoAStreamAnswersWhetherItWentThrough) {
  LocalRegistry source;
  source.SetVar("name", "value");
  source.SetVar("other", "text");
  TestStreams::ExpectRefusedEverywhere([&](IIOStream& out) { return source.Save(out); });
}

TEST_F(RegistryFiles, XMLFormRefusesUnreadableNames) {
  // The file exists beforehand, so that each refused save can be seen to leave its bytes alone.
  ASSERT_TRUE(temp_.WriteFile("keep.xml", "<Registry><v>1</v></Registry>"));
  // In "a.b/c" and "a.?q" the bad character comes after a dot, so each part of a name has to be
  // checked, not only its start.
  for (const char* name : {"with blank", "a.b/c", "quote\"d", "!bang", "a.?q", "lt<"}) {
    SCOPED_TRACE(name);
    LocalRegistry source;
    // One bad name refuses the whole save, not just its own variable.
    source.SetVar("fine", "1");
    source.SetVar(name, "x");
    EXPECT_FALSE(source.SaveXML(File("keep.xml")));
    EXPECT_EQ(ReadHostFile(Host("keep.xml")), "<Registry><v>1</v></Registry>");
  }
  EXPECT_FALSE(store_.LoadXML(File("missing.xml")));
  // The root element has to be Registry. The declaration ahead of it is no obstacle: decl.xml,
  // which has one too, loads as an empty store.
  ASSERT_TRUE(temp_.WriteFile("other.xml", "<?xml version=\"1.0\"?><Other/>"));
  EXPECT_FALSE(store_.LoadXML(File("other.xml")));
  ASSERT_TRUE(temp_.WriteFile("decl.xml", "<?xml version=\"1.0\"?><Registry/>"));
  EXPECT_TRUE(store_.LoadXML(File("decl.xml")));
  EXPECT_TRUE(store_.IsEmpty());
}

// A process killed while it saves, again and again, leaves the old file or
// the new one, never a broken one.
TEST_F(RegistryFiles, AKilledSaveLeavesTheOldOrTheNewFile) {
  using Saver = std::function<bool(LocalRegistry&, const string&)>;
  const struct {
    const char* form;
    Saver save;
  } forms[] = {
      {"binary", [](LocalRegistry& r, const string& f) { return r.Save(f); }},
      {"text", [](LocalRegistry& r, const string& f) { return r.SaveText(f); }},
  };
  // Two stores big enough that a save takes many writes.
  LocalRegistry one, two;
  for (int i = 0; i < 2000; ++i) {
    one.SetVar(("name" + std::to_string(i)).c_str(), "first");
    // The value differs from the first store's in each pair, so the two saved files can be told
    // apart.
    two.SetVar(("name" + std::to_string(i)).c_str(), "the second value");
  }
  for (const auto& form : forms) {
    SCOPED_TRACE(form.form);
    ASSERT_TRUE(form.save(one, File("one")));
    ASSERT_TRUE(form.save(two, File("two")));
    const std::string first = ReadHostFile(Host("one")), second = ReadHostFile(Host("two"));
    // A whole file is in place before the first kill, so a child stopped during its very first
    // save still has an old file to leave behind.
    ASSERT_TRUE(form.save(one, File("store")));
    int broken = 0;
    for (int round = 0; round < 25; ++round) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The child loops until it is killed and so never runs the parent's checks. It starts with
        // the second store and alternates, so successive saves write different contents.
        for (int i = 0;; ++i) form.save(i % 2 ? one : two, File("store"));
      }
      // The waits are spread between 300 and 8,299 microseconds so that the kills hit different
      // points of a save: round 5 waits 300 + 7985 = 8285, round 6 wraps to 300 + 1582 = 1882.
      std::this_thread::sleep_for(std::chrono::microseconds(300 + 1597 * round % 8000));
      kill(child, SIGKILL);
      int status = 0;
      // The file may be read only after the child has really ended, since kill does not wait for
      // that; this also reaps the child.
      ASSERT_EQ(waitpid(child, &status, 0), child);
      const std::string now = ReadHostFile(Host("store"));
      if (now != first && now != second) ++broken;
    }
    EXPECT_EQ(broken, 0);
  }
}

}  // namespace
