/*
 * Pins how path texts are joined, cleaned, split and compared. The functions work on the text
 * alone, and most take the set of characters that count as separators, here usually both slashes.
 * Each test lists inputs with their exact results, with weight on the edges: drive roots, doubled
 * or trailing separators, ".." steps that run out of folders, and empty texts. Names are compared
 * without regard to case, and whole components have to match.
 */
#include "core/PathUtil.h"

#include <gtest/gtest.h>

namespace P = Vek::PathUtil;
using Vek::string;

namespace {
const string kSeps("\\/");

struct Case2 {
  const char* a;
  const char* b;
  const char* expected;
};
}  // namespace

TEST(PathUtil, Append) {
  // A ".." removes the component before it, except the first one: "C:\\a" with three steps up
  // loses "a", and the two steps left over stay in the result. For the same reason "a" with
  // "..\\b" keeps both. A trailing separator is dropped, but not that of the root "C:\\".
  const Case2 cases[] = {
      {"C:\\games", "save.dat", "C:\\games\\save.dat"},
      {"C:\\games\\", "\\save.dat", "C:\\games\\save.dat"},
      {"", "a\\b", "a\\b"},
      {"C:\\games", "..\\x.txt", "C:\\x.txt"},
      {"C:\\a\\b", "..\\..\\c", "C:\\c"},
      {"a", "..\\b", "a\\..\\b"},
      {"C:\\games\\x\\", "", "C:\\games\\x"},
      {"C:\\", "", "C:\\"},
      {"", "a/b/c", "a\\b\\c"},
      {"a\\\\b", "", "a\\b"},
      {"\\\\srv", "x", "\\srv\\x"},
      {"C:\\a", ".\\b\\.\\c", "C:\\a\\b\\c"},
      {"C:\\a", "..\\..\\..\\b", "C:\\..\\..\\b"},
      {"\\a", "..\\..\\b", "..\\b"},
      {"", "", ""},
  };
  for (const Case2& c : cases) {
    SCOPED_TRACE((string(c.a) + " + " + c.b).CStr());
    EXPECT_EQ(P::Append(c.a, c.b, kSeps), c.expected);
  }
  // The caller's set decides what is read as a separator at the join; the
  // result is always written with backslashes.
  EXPECT_EQ(P::Append("a/", "b", "/"), "a\\b");
  EXPECT_EQ(P::ReplaceFileName("C:\\x\\old.txt", "new.txt", kSeps), "C:\\x\\new.txt");
}

TEST(PathUtil, Normalize) {
  EXPECT_EQ(P::Normalize("a\\b\\..", false, kSeps), "a\\b\\..");
  // With true, ".." is resolved and the separator before the removed "b" stays; with false, as
  // above, the text is left as it is.
  EXPECT_EQ(P::Normalize("a\\b\\..", true, kSeps), "a\\");
  EXPECT_EQ(P::Normalize("abc", true, kSeps), "abc");
  EXPECT_EQ(P::Normalize("", true, kSeps), "");
  // The result has forward slashes here, where Append with the same set writes backslashes.
  EXPECT_EQ(P::Normalize("a/./b//c", true, "/"), "a/b/c");
  EXPECT_EQ(P::Normalize("x\\..\\..\\y", false, kSeps), "x\\..\\..\\y");
}

TEST(PathUtil, Tests) {
  EXPECT_TRUE(P::IsSeparator('/', kSeps));
  // The zero that ends the set's text must not count as one of its members.
  EXPECT_FALSE(P::IsSeparator('\0', kSeps));
  EXPECT_FALSE(P::IsSeparator('\\', ""));
  // The search begins at index 3, behind the slash at 2, and finds the backslash at 4. A start
  // beyond the text gives npos.
  EXPECT_EQ(P::FindFirstOf("ab/c\\d", 3, kSeps), 4u);
  EXPECT_EQ(P::FindFirstOf("ab/c", 9, kSeps), string::npos);

  EXPECT_TRUE(P::IsRelative("\\x", kSeps));
  EXPECT_TRUE(P::IsRelative("x", kSeps));
  EXPECT_TRUE(P::IsRelative("a\\b", kSeps));
  // A drive letter with a colon makes a path absolute even without a separator after it, and so do
  // two leading separators of either kind. One leading separator does not.
  EXPECT_FALSE(P::IsRelative("C:\\x", kSeps));
  EXPECT_FALSE(P::IsRelative("C:x", kSeps));
  EXPECT_FALSE(P::IsRelative("\\/x", kSeps));

  EXPECT_TRUE(P::IsValidFileName("a<b"));
  EXPECT_TRUE(P::IsValidFileName("a\\b|>"));
  for (const char* bad : {"a:b", "a/b", "a\"b", "a*", "?"}) EXPECT_FALSE(P::IsValidFileName(bad)) << bad;
  EXPECT_FALSE(P::IsValidFileName(""));
  EXPECT_TRUE(P::IsValidFileName(string("ok\0:", 4)));  // read up to the first zero byte

  EXPECT_TRUE(P::StartsWith("abc", "ab"));
  EXPECT_TRUE(P::StartsWith("abc", ""));
  // An empty text starts with nothing, not even the empty prefix, although "abc" does start with
  // it.
  EXPECT_FALSE(P::StartsWith("", ""));
  EXPECT_FALSE(P::StartsWith("ab", "abc"));
}

TEST(PathUtil, SeparatorsAtTheEnd) {
  EXPECT_EQ(P::AddSeparator("a", kSeps), "a\\");
  EXPECT_EQ(P::AddSeparator("a/", kSeps), "a/");
  EXPECT_EQ(P::AddSeparator("", kSeps), "\\");
  // One separator is taken off per call, so a doubled one leaves one behind.
  EXPECT_EQ(P::RemoveSeparator("a\\\\", kSeps), "a\\");
  EXPECT_EQ(P::RemoveSeparator("a", kSeps), "a");
}

TEST(PathUtil, PartsOfAPath) {
  EXPECT_EQ(P::Directory("\\file", kSeps), "");
  // The split is at the last separator, so a trailing one leaves an empty file name and the full
  // folder.
  EXPECT_EQ(P::Directory("a\\b\\", kSeps), "a\\b");
  EXPECT_EQ(P::Directory("file", kSeps), "");
  EXPECT_EQ(P::FileName("a\\b\\", kSeps), "");
  EXPECT_EQ(P::FileName("a/b.txt", kSeps), "b.txt");
  EXPECT_EQ(P::FileName("b.txt", kSeps), "b.txt");

  // The last dot of the whole text decides, even if it stands in a folder name. A dot at the very
  // start does not begin an extension, so ".ini" has none.
  EXPECT_EQ(P::Extension("dir.d\\file"), "d\\file");
  EXPECT_EQ(P::StripExtension("dir.d\\file"), "dir");
  EXPECT_EQ(P::Extension(".ini"), "");
  EXPECT_EQ(P::StripExtension(".ini"), ".ini");
  EXPECT_EQ(P::Extension("name."), "");
  EXPECT_EQ(P::Extension("a.tar.gz"), "gz");
  // An empty extension still leaves the dot.
  EXPECT_EQ(P::ReplaceExtension("a.txt", ""), "a.");
  EXPECT_EQ(P::ReplaceExtension("a", "igf"), "a.igf");
  EXPECT_EQ(P::FileTitle("C:\\x\\shot.igf", kSeps), "shot");

  // Columns are path, parent and last component. A trailing separator is removed from texts longer
  // than three characters, which keeps "C:\\" whole: "abc\\" becomes "abc", while "ab\\" stays as
  // it is.
  const Case2 parents[] = {{"C:\\games\\x\\", "C:\\games", "x"},
                           {"C:\\", "C:\\", "C:\\"},
                           {"abc\\", "abc", "abc"},
                           {"ab\\", "ab\\", "ab\\"},
                           {"a\\b", "a", "b"},
                           {"\\x", "", "x"}};
  for (const Case2& c : parents) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(P::ParentDirectory(c.a, kSeps), c.b);
    EXPECT_EQ(P::LastComponent(c.a, kSeps), c.expected);
  }
}

TEST(PathUtil, CommonPathAndIsInFolder) {
  EXPECT_EQ(P::CommonPath("C:\\a\\b", "c:\\A\\c", kSeps), "C:\\a");
  EXPECT_EQ(P::CommonPath("C:\\a", "C:\\b", kSeps), "C:\\");
  // The comparison ends at the first difference, so the equal "a" further on does not count. The
  // spelling of the result comes from the first path.
  EXPECT_EQ(P::CommonPath("C:\\x\\a", "C:\\y\\a", kSeps), "C:\\");
  EXPECT_EQ(P::CommonPath("c:\\A\\", "C:\\a\\", kSeps), "c:\\A\\");
  EXPECT_EQ(P::CommonPath("C:\\a", "", kSeps), "");
  // "ab" and "a" share a letter but not a component, so the drive root is what remains.
  EXPECT_EQ(P::CommonPath("C:\\ab", "C:\\a", kSeps), "C:\\");

  EXPECT_TRUE(P::IsInFolder("C:\\a", "C:\\a\\b", kSeps));
  EXPECT_TRUE(P::IsInFolder("C:\\a\\", "c:\\A\\b", kSeps));
  // A bare drive root is not reported as containing its folders.
  EXPECT_FALSE(P::IsInFolder("C:\\", "C:\\x", kSeps));
  EXPECT_FALSE(P::IsInFolder("C:\\a", "C:\\ab", kSeps));
}

TEST(PathUtil, RelativePath) {
  // The flags say whether each path is a folder. The base is a file here, so counting starts from
  // C:\a\b: one step up to the shared C:\a, then down to c\d.txt.
  EXPECT_EQ(P::RelativePath("C:\\a\\b\\f.txt", false, "C:\\a\\c\\d.txt", false, kSeps), "..\\c\\d.txt");
  EXPECT_EQ(P::RelativePath("C:\\a", true, "C:\\a\\b\\x.txt", false, kSeps), "b\\x.txt");
  EXPECT_EQ(P::RelativePath("C:\\a", true, "C:\\a", true, kSeps), "");
  // With no common part there is no relative way, and the target comes back in full; an empty base
  // below gives the same.
  EXPECT_EQ(P::RelativePath("D:\\x", true, "C:\\y", true, kSeps), "C:\\y");
  EXPECT_EQ(P::RelativePath("C:\\a\\b\\c", true, "C:\\a\\d", true, kSeps), "..\\..\\d");
  EXPECT_EQ(P::RelativePath("", true, "C:\\y", true, kSeps), "C:\\y");
}
