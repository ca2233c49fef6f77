#include "gamebase/KeyTable.h"

#include <gtest/gtest.h>

#include "gamebase/MultiColumnTable.h"
#include "tests/core/ViewerLog.h"
#include "tests/gamebase/GamebaseTestSupport.h"

using GamebaseTest::Bytes;
using GamebaseTest::LoadFrom;
using GamebaseTest::Saved;
using GamebaseTest::Text;
using Vek::Collections::MultiColumnTable;
using Vek::Database::KeyTable;

namespace {

// Languages 7 and 9, the keys a, b and c, current language 7.
KeyTable ThreeKeys() {
  KeyTable table;
  EXPECT_TRUE(table.AddLanguage(7, 0));
  EXPECT_TRUE(table.AddLanguage(9, 0));
  table.SetLanguage(7);
  for (const char* key : {"a", "b", "c"}) {
    table.SetString(key, Vek::string(key) + "7", 7);
    table.SetString(key, Vek::string(key) + "9", 9);
  }
  return table;
}

std::string TextOf(const KeyTable& table, const char* key, std::uint32_t language) {
  return Text(table.GetString(Vek::string(key), language));
}

}  // namespace

TEST(MultiColumnTable, ColumnNamesAreUniqueExceptTheEmptyOne) {
  MultiColumnTable<Vek::string> table;
  EXPECT_TRUE(table.AddColumn("Name", ""));
  EXPECT_FALSE(table.AddColumn("Name", ""));
  EXPECT_TRUE(table.AddColumn("", ""));
  EXPECT_TRUE(table.AddColumn("", ""));
  EXPECT_EQ(table.ColumnCount(), 3u);
  EXPECT_EQ(Text(table.ColumnName(0)), "Name");
  EXPECT_EQ(Text(table.ColumnName(3)), "");
}

TEST(MultiColumnTable, RowsGetOneCellPerColumn) {
  MultiColumnTable<Vek::string> table;
  table.AddColumn("A", "");
  table.AddColumn("B", "");
  MultiColumnTable<Vek::string>::MultiColumnRow three;
  three.cells = {"1", "2", "3"};
  EXPECT_EQ(table.AddRow(three), 0u);
  EXPECT_EQ(table.AddRow({}), 1u);
  ASSERT_EQ(table.Row(0).cells.size(), 2u);
  EXPECT_EQ(Text(table.Row(0).cells[1]), "2");
  ASSERT_EQ(table.Row(1).cells.size(), 2u);
  EXPECT_EQ(Text(table.Row(1).cells[0]), "");

  // A later column reaches every row with its default.
  table.AddColumn("C", "c");
  EXPECT_EQ(Text(table.Row(0).cells[2]), "c");
  EXPECT_EQ(Text(table.Row(1).cells[2]), "c");

  // Out of range: one shared row without cells.
  EXPECT_TRUE(table.Row(2).cells.empty());
  EXPECT_EQ(&table.Row(-1), &MultiColumnTable<Vek::string>().Row(0));

  table.RemoveRow(0);
  table.RemoveRow(5);
  EXPECT_EQ(table.RowCount(), 1u);
  EXPECT_EQ(Text(table.Row(0).cells[0]), "");
  EXPECT_TRUE(table.SetCell(0, 0, "x"));
  EXPECT_FALSE(table.SetCell(0, 3, "x"));
  EXPECT_FALSE(table.SetCell(1, 0, "x"));
}

TEST(KeyTable, TextsAreFoundByKeyAndLanguage) {
  KeyTable table = ThreeKeys();
  EXPECT_EQ(table.Type(), 1u);
  EXPECT_EQ(table.EntryCount(), 3u);
  EXPECT_EQ(TextOf(table, "b", 0), "b7");
  EXPECT_EQ(TextOf(table, "b", 9), "b9");
  EXPECT_EQ(TextOf(table, "b", 8), "");
  EXPECT_EQ(TextOf(table, "d", 7), "");
  EXPECT_TRUE(table.HasKey("a"));
  EXPECT_FALSE(table.HasKey("A"));
}

TEST(KeyTable, ANewKeyGetsTheValueInEveryLanguageAndLaterSetsChangeOneLanguage) {
  KeyTable table;
  table.AddLanguage(7, 0);
  table.AddLanguage(9, 0);
  table.SetString("k", "first", 9);
  EXPECT_EQ(TextOf(table, "k", 7), "first");
  EXPECT_EQ(TextOf(table, "k", 9), "first");
  table.SetString("k", "sieben", 7);
  EXPECT_EQ(TextOf(table, "k", 7), "sieben");
  EXPECT_EQ(TextOf(table, "k", 9), "first");
}

// A language that a set brings in gets a row for every key, so the keys'
// rows stay the same in every language and the language holds its texts.
TEST(KeyTable, SetStringInANewLanguageKeepsEveryKeysRow) {
  KeyTable table = ThreeKeys();
  table.SetString("d", "d5", 5);
  EXPECT_TRUE(table.HasLanguage(5));
  EXPECT_EQ(TextOf(table, "d", 5), "d5");
  EXPECT_EQ(TextOf(table, "d", 7), "d5");
  EXPECT_EQ(TextOf(table, "d", 9), "d5");
  EXPECT_EQ(TextOf(table, "a", 5), "");
  EXPECT_EQ(TextOf(table, "a", 7), "a7");
  table.SetString("a", "a5", 5);
  EXPECT_EQ(TextOf(table, "a", 5), "a5");
  EXPECT_EQ(TextOf(table, "b", 5), "");
  EXPECT_EQ(TextOf(table, "c", 9), "c9");
}

TEST(KeyTable, IndicesStandForTheirDecimalKeys) {
  KeyTable table;
  table.AddLanguage(7, 0);
  table.SetLanguage(7);
  EXPECT_FALSE(table.HasEntry(5));
  table.SetString(5, "five", 0);
  EXPECT_TRUE(table.HasEntry(5));
  EXPECT_TRUE(table.HasKey("5"));
  EXPECT_EQ(Text(table.GetString(5, 0)), "five");
  table.InsertString(-1, "max");
  EXPECT_EQ(TextOf(table, "4294967295", 7), "max");
  EXPECT_EQ(Text(KeyTable::KeyOf(-1)), "4294967295");
  table.RemoveEntry(5);
  EXPECT_FALSE(table.HasKey("5"));
  EXPECT_EQ(table.EntryCount(), 1u);
}

TEST(KeyTable, RemoveKeyMovesTheLaterRowsDown) {
  KeyTable table = ThreeKeys();
  table.RemoveKey("a");
  table.RemoveKey("zz");
  EXPECT_EQ(table.EntryCount(), 2u);
  EXPECT_EQ(TextOf(table, "b", 7), "b7");
  EXPECT_EQ(TextOf(table, "c", 9), "c9");
  EXPECT_EQ(TextOf(table, "a", 7), "");
  table.SetString("e", "e7", 7);
  EXPECT_EQ(TextOf(table, "e", 9), "e7");
  EXPECT_EQ(TextOf(table, "c", 7), "c7");
}

TEST(KeyTable, RenameKeyKeepsTheTextsAndRefusesATakenKey) {
  KeyTable table = ThreeKeys();
  EXPECT_FALSE(table.RenameKey("a", "b"));
  EXPECT_FALSE(table.RenameKey("x", "y"));
  EXPECT_EQ(TextOf(table, "a", 7), "a7");
  EXPECT_TRUE(table.RenameKey("a", "z"));
  EXPECT_FALSE(table.HasKey("a"));
  EXPECT_EQ(TextOf(table, "z", 9), "a9");
  EXPECT_EQ(Text(table.GetKey(2)), "z");
}

TEST(KeyTable, KeysAreOrderedByTheirBytes) {
  KeyTable table;
  table.SetString("2", "two", 9);
  table.SetString("10", "ten", 9);
  EXPECT_EQ(Text(table.GetKey(0)), "10");
  EXPECT_EQ(Text(table.GetKey(1)), "2");
  EXPECT_EQ(Text(table.GetKey(2)), "");
  EXPECT_EQ(Text(table.GetKey(-1)), "");
  Bytes expected;
  expected.U32(256).U32(1).U32(2).U32(9).Str("10").Str("ten").Str("2").Str("two");
  EXPECT_EQ(Saved(table), expected.Text());
}

TEST(KeyTable, LanguagesAreAddedRenamedAndRemoved) {
  KeyTable table = ThreeKeys();
  EXPECT_TRUE(table.AddLanguage(8, 99));  // copies the lowest language, 7
  EXPECT_EQ(TextOf(table, "b", 8), "b7");
  EXPECT_FALSE(table.AddLanguage(9, 7));
  EXPECT_FALSE(table.RenameLanguage(9, 8));
  EXPECT_FALSE(table.RenameLanguage(3, 4));
  EXPECT_TRUE(table.RenameLanguage(9, 12));
  EXPECT_EQ(TextOf(table, "c", 12), "c9");
  EXPECT_EQ(table.LanguageID(2), 12u);
  EXPECT_EQ(table.LanguageID(3), 0u);
  table.RemoveLanguage(7);
  EXPECT_EQ(table.LanguageCount(), 2u);
  EXPECT_EQ(table.EntryCount(), 3u);  // the keys stay

  // Every language gone, the keys kept: a new language has a row per key.
  table.RemoveLanguage(8);
  table.RemoveLanguage(12);
  EXPECT_TRUE(table.AddLanguage(3, 0));
  table.SetString("b", "b3", 3);
  EXPECT_EQ(TextOf(table, "b", 3), "b3");
  EXPECT_EQ(TextOf(table, "a", 3), "");
  EXPECT_EQ(table.EntryCount(), 3u);

  KeyTable empty;
  EXPECT_TRUE(empty.AddLanguage(4, 1));
  EXPECT_EQ(empty.LanguageCount(), 1u);
}

TEST(KeyTable, SaveAndLoadKeepLanguagesKeysAndTexts) {
  KeyTable table = ThreeKeys();
  table.SetString("10", "ten", 9);
  const std::string once = Saved(table);
  KeyTable loaded;
  EXPECT_TRUE(LoadFrom(loaded, once));
  EXPECT_EQ(loaded.Language(), 7u);
  EXPECT_EQ(loaded.LanguageCount(), 2u);
  EXPECT_EQ(loaded.EntryCount(), 4u);
  for (const char* key : {"a", "b", "c", "10"})
    for (std::uint32_t language : {7u, 9u}) EXPECT_EQ(TextOf(loaded, key, language), TextOf(table, key, language));
  EXPECT_EQ(Saved(loaded), once);
}

TEST(KeyTable, LoadWithoutLanguagesOrWithAWrongTagLeavesAnEmptyTable) {
  KeyTable table = ThreeKeys();
  EXPECT_TRUE(LoadFrom(table, Bytes().U32(256).U32(0).U32(3).Text()));
  EXPECT_EQ(table.EntryCount(), 0u);
  EXPECT_EQ(table.LanguageCount(), 0u);
  EXPECT_EQ(table.Language(), 7u);
  table = ThreeKeys();
  EXPECT_TRUE(LoadFrom(table, Bytes().U32(1).U32(1).U32(1).U32(7).Str("k").Str("v").Text()));
  EXPECT_EQ(table.EntryCount(), 0u);
}

// Texts are placed by key: languages listing different keys, a key twice,
// and cut or forged counts still give each key one row in every language.
// A form cut short answers false and keeps what it holds.
TEST(KeyTable, OddStoredFormsGiveEveryKeyItsOwnRow) {
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;
    std::uint32_t keys;
    std::string a7, a9, b7, b9;
  };
  const Case cases[] = {
      {"different keys per language",
       Bytes().U32(256).U32(2).U32(1).U32(7).Str("a").Str("a7").U32(9).Str("b").Str("b9").Text(), true, 2, "a7", "", "",
       "b9"},
      {"a key twice", Bytes().U32(256).U32(1).U32(2).U32(7).Str("a").Str("one").Str("a").Str("two").Text(), true, 1,
       "two", "", "", ""},
      {"key count far beyond the data",
       Bytes().U32(256).U32(2).U32(0xFFFFFFFF).U32(7).Str("a").Str("a7").Str("b").Str("b7").Text(), false, 2, "a7", "",
       "b7", ""},
      {"cut between key and text", Bytes().U32(256).U32(1).U32(1).U32(7).Str("a").Text(), false, 0, "", "", "", ""},
      {"text longer than the data",
       Bytes().U32(256).U32(1).U32(2).U32(7).Str("a").Str("a7").Str("b").U32(99).Raw("b").Text(), false, 1, "a7", "",
       "", ""},
      {"cut inside the head", Bytes().U32(256).U32(1).Text(), false, 0, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyTable table;
    EXPECT_EQ(LoadFrom(table, c.bytes), c.whole);
    EXPECT_EQ(table.EntryCount(), c.keys);
    EXPECT_EQ(TextOf(table, "a", 7), c.a7);
    EXPECT_EQ(TextOf(table, "a", 9), c.a9);
    EXPECT_EQ(TextOf(table, "b", 7), c.b7);
    EXPECT_EQ(TextOf(table, "b", 9), c.b9);
    const std::string once = Saved(table);
    KeyTable again;
    EXPECT_TRUE(LoadFrom(again, once));
    EXPECT_EQ(Saved(again), once);
  }
}

// Each language of the data holds a key of its own: every key reads in every
// language, but a language stores only the texts it was given.
TEST(KeyTable, TextsALanguageLacksTakeNoRoom) {
  constexpr std::uint32_t kLanguages = 20;
  Bytes data;
  data.U32(256).U32(kLanguages).U32(1);
  for (std::uint32_t i = 0; i < kLanguages; ++i)
    data.U32(i + 1).Str("k" + std::to_string(i)).Str("t" + std::to_string(i));
  KeyTable table;
  ASSERT_TRUE(LoadFrom(table, data.Text()));
  EXPECT_LE(table.StoredTexts(), std::size_t{kLanguages});
  EXPECT_EQ(table.EntryCount(), kLanguages);
  EXPECT_EQ(table.LanguageCount(), kLanguages);
  EXPECT_EQ(TextOf(table, "k5", 6), "t5");
  EXPECT_EQ(TextOf(table, "k5", 7), "");
  EXPECT_EQ(TextOf(table, "k19", 20), "t19");

  // The texts a language lacks are set, removed and renamed like the others.
  table.SetString("k5", "x", 7);
  EXPECT_EQ(TextOf(table, "k5", 7), "x");
  table.RemoveKey("k0");
  EXPECT_EQ(TextOf(table, "k5", 6), "t5");
  EXPECT_EQ(TextOf(table, "k5", 7), "x");
  EXPECT_EQ(TextOf(table, "k19", 20), "t19");
  EXPECT_TRUE(table.RenameKey("k5", "five"));
  EXPECT_EQ(TextOf(table, "five", 7), "x");
  table.SetString("new", "n", 3);
  EXPECT_EQ(TextOf(table, "new", 20), "n");
  EXPECT_EQ(table.EntryCount(), kLanguages);
}

namespace {

// A stored form of the languages 1 to n, each listing one key and text of
// its own.
std::string OwnKeys(std::uint32_t languages) {
  Bytes data;
  data.U32(256).U32(languages).U32(1);
  for (std::uint32_t i = 0; i < languages; ++i) data.U32(i + 1).Str("k" + std::to_string(i)).Str("t");
  return data.Text();
}

}  // namespace

// A stored form stands for every key in every language, and a save writes
// each key once per language: a form that stands for far more than it holds
// is refused with a log line, and the table stays as it was.
TEST(KeyTable, AStoredFormStandingForFarMoreThanItHoldsIsRefused) {
  Bytes sameKey;
  sameKey.U32(256).U32(2000).U32(1);
  for (std::uint32_t i = 0; i < 2000; ++i) sameKey.U32(i + 1).Str("k").Str("t" + std::to_string(i));
  // Few keys, but a long one that each of many languages would repeat.
  Bytes longKey;
  longKey.U32(256).U32(1001).U32(1).U32(1).Str(std::string(10000, 'x')).Str("t");
  for (std::uint32_t i = 0; i < 1000; ++i) longKey.U32(i + 2).Str("a").Str("t");
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;  // null: it loads
  };
  const Case cases[] = {
      {"2,000 languages with a key of their own", OwnKeys(2000),
       "KeyTable::Load 2000 languages by 2000 keys from 34902 bytes, table refused\n"},
      {"a long key and a short one in 1,001 languages", longKey.Text(),
       "KeyTable::Load 1001 languages by 2 keys from 24025 bytes, table refused\n"},
      {"20 languages with a key of their own", OwnKeys(20), nullptr},
      {"one key in 2,000 languages", sameKey.Text(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestViewer::ViewerLog log;
    ASSERT_TRUE(log.Open());
    KeyTable table = ThreeKeys();
    if (c.line == nullptr) {
      EXPECT_TRUE(LoadFrom(table, c.bytes));
      EXPECT_TRUE(log.Lines().empty());
      continue;
    }
    EXPECT_FALSE(LoadFrom(table, c.bytes));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(table.Language(), 7u);
    EXPECT_EQ(table.LanguageCount(), 2u);
    EXPECT_EQ(table.EntryCount(), 3u);
    EXPECT_EQ(TextOf(table, "c", 9), "c9");
  }
}

// A language holds texts for some rows and none for others in between:
// setting, removing and reading keys across such gaps.
TEST(KeyTable, RowsWithoutTextsBetweenOthers) {
  struct Expected {
    const char* key;
    std::uint32_t language;
    const char* text;
  };
  auto expect = [](const KeyTable& table, std::initializer_list<Expected> texts) {
    for (const Expected& e : texts) EXPECT_EQ(TextOf(table, e.key, e.language), e.text) << e.key << " " << e.language;
  };
  KeyTable table;
  table.AddLanguage(7, 0);
  table.AddLanguage(9, 0);
  table.SetString("a", "a", 7);
  table.SetString("b", "", 7);  // a key whose texts are all empty
  table.SetString("c", "c", 7);
  table.SetString("b", "b9", 9);
  expect(table, {{"b", 7, ""}, {"c", 7, "c"}, {"b", 9, "b9"}, {"c", 9, "c"}});
  table.RemoveKey("a");
  expect(table, {{"b", 7, ""}, {"c", 7, "c"}, {"b", 9, "b9"}, {"c", 9, "c"}});
  table.SetString("b", "b7", 7);
  table.SetString("c", "", 9);
  table.SetString("d", "d", 9);
  expect(table, {{"b", 7, "b7"}, {"c", 7, "c"}, {"d", 7, "d"}, {"b", 9, "b9"}, {"c", 9, ""}, {"d", 9, "d"}});
  table.RemoveKey("c");
  expect(table, {{"b", 7, "b7"}, {"d", 7, "d"}, {"b", 9, "b9"}, {"d", 9, "d"}});
  Bytes expected;
  expected.U32(256).U32(2).U32(2);
  expected.U32(7).Str("b").Str("b7").Str("d").Str("d");
  expected.U32(9).Str("b").Str("b9").Str("d").Str("d");
  EXPECT_EQ(Saved(table), expected.Text());
}
