/*
 * Checks a table of texts addressed by entry position and language number, both through its calls
 * and through its stored bytes. Most tests build a stored form with Bytes, load it with LoadFrom,
 * change the table and compare the texts listed by Entries or the bytes given by Saved. The stored
 * form is a tag of 1, a language count and an entry count, then for each language its number and
 * its texts. The rule behind most cases is that all languages answer the same number of entries,
 * with empty texts filling up a short one. Damaged, repeated and oversized forms test that rule
 * from the loading side.
 */
#include "gamebase/SimpleTable.h"

#include <gtest/gtest.h>

#include "tests/core/ViewerLog.h"
#include "tests/gamebase/GamebaseTestSupport.h"

using GamebaseTest::Bytes;
using GamebaseTest::LoadFrom;
using GamebaseTest::Saved;
using GamebaseTest::Text;
using Vek::Database::SimpleTable;

namespace {

// Languages 7 and 9 with three entries each, current language 7.
SimpleTable TwoLanguages() {
  // The table stays on language 7 because a load starts on the lowest number it read, so the tests
  // can pass language 0 to mean 7.
  SimpleTable table;
  Bytes data;
  data.U32(1).U32(2).U32(3);
  data.U32(7).Str("a7").Str("b7").Str("c7");
  data.U32(9).Str("a9").Str("b9").Str("c9");
  EXPECT_TRUE(LoadFrom(table, data.Text()));
  return table;
}

std::string Entries(const SimpleTable& table, std::uint32_t language) {
  std::string all;
  // The walk ends at the first answer that begins with "Invalid", which is how the table reports
  // an index past the end. A language the table lacks therefore gives an empty string at once,
  // while an empty entry still adds its comma. Test texts must not begin with that word
  // themselves, or the list would be cut short.
  for (int i = 0; table.GetString(i, language).Compare(0, 7, "Invalid") != 0; ++i)
    all += Text(table.GetString(i, language)) + ",";
  return all;
}

}  // namespace

TEST(SimpleTable, ReadsEntriesByPositionAndLanguage) {
  SimpleTable table = TwoLanguages();
  EXPECT_EQ(table.Type(), 0u);
  EXPECT_EQ(table.Language(), 7u);
  EXPECT_EQ(table.EntryCount(), 3u);
  // Language 0 stands for the current language, here 7, while 9 is asked for by its own number.
  EXPECT_EQ(Text(table.GetString(1, 0)), "b7");
  EXPECT_EQ(Text(table.GetString(1, 9)), "b9");
  EXPECT_TRUE(table.HasEntry(2));
  EXPECT_FALSE(table.HasEntry(3));
  EXPECT_FALSE(table.HasEntry(-1));
}

TEST(SimpleTable, EntriesOutOfRangeAnswerTheInvalidIndexText) {
  SimpleTable table = TwoLanguages();
  EXPECT_EQ(Text(table.GetString(7, 0)), "Invalid Index (7)");
  EXPECT_EQ(Text(table.GetString(-1, 0)), "Invalid Index (-1)");
  // Index 0 exists in languages 7 and 9, but language 8 is absent. The answer is the same text as
  // for a bad index and names the index, not the language.
  EXPECT_EQ(Text(table.GetString(0, 8)), "Invalid Index (0)");
  EXPECT_EQ(Text(SimpleTable().GetString(0, 0)), "Invalid Index (0)");
}

TEST(SimpleTable, SetStringReplacesOneLanguageOrAppendsToAll) {
  SimpleTable table = TwoLanguages();
  table.SetString(1, "B9", 9);
  EXPECT_EQ(Entries(table, 7), "a7,b7,c7,");
  EXPECT_EQ(Entries(table, 9), "a9,B9,c9,");
  // Index 3 equals the entry count, so this appends, and the text goes to both languages to keep
  // them the same length. Index 1 above was inside the range and changed language 9 alone.
  table.SetString(3, "new", 0);
  EXPECT_EQ(Entries(table, 7), "a7,b7,c7,new,");
  EXPECT_EQ(Entries(table, 9), "a9,B9,c9,new,");
  // With four entries the next free index is 4, so 5 would leave a gap and nothing is added. A
  // text for the absent language 8 is dropped as well and does not create that language.
  table.SetString(5, "gap", 0);
  table.SetString(0, "absent", 8);
  EXPECT_EQ(table.EntryCount(), 4u);
  EXPECT_FALSE(table.HasLanguage(8));
}

TEST(SimpleTable, InsertStringPutsTheValueInTheCurrentLanguageOnly) {
  SimpleTable table = TwoLanguages();
  // The other language gets an empty text at the same position, so that an index keeps meaning the
  // same entry in both. That is the lone comma at the front of the list for 9.
  table.InsertString(0, "first");
  EXPECT_EQ(Entries(table, 7), "first,a7,b7,c7,");
  EXPECT_EQ(Entries(table, 9), ",a9,b9,c9,");
  // Four entries are held by now, so index 4 is the end and is allowed; 9 lies beyond the
  // resulting five and changes nothing.
  table.InsertString(4, "last");
  EXPECT_EQ(Entries(table, 9), ",a9,b9,c9,,");
  table.InsertString(9, "beyond");
  EXPECT_EQ(table.EntryCount(), 5u);
  // SetLanguage takes a number the table does not hold. The insert then has no language to write
  // to and must leave the others untouched, without even the empty filler texts.
  table.SetLanguage(8);
  table.InsertString(0, "no language");
  EXPECT_EQ(Entries(table, 7), "first,a7,b7,c7,last,");
}

TEST(SimpleTable, RemoveEntryRemovesItFromEveryLanguage) {
  SimpleTable table = TwoLanguages();
  table.RemoveEntry(1);
  EXPECT_EQ(Entries(table, 7), "a7,c7,");
  EXPECT_EQ(Entries(table, 9), "a9,c9,");
  // Two entries remain, so index 2 is just past the end; neither it nor a negative index removes
  // anything.
  table.RemoveEntry(2);
  table.RemoveEntry(-1);
  EXPECT_EQ(table.EntryCount(), 2u);
}

TEST(SimpleTable, LanguagesAreAddedRenamedAndRemoved) {
  SimpleTable table = TwoLanguages();
  EXPECT_TRUE(table.AddLanguage(10, 99));  // copies the lowest language, 7
  EXPECT_EQ(Entries(table, 10), "a7,b7,c7,");
  EXPECT_TRUE(table.AddLanguage(11, 9));
  EXPECT_EQ(Entries(table, 11), "a9,b9,c9,");
  // A number already in use is refused, so the texts of language 7 are not overwritten by those of
  // 9.
  EXPECT_FALSE(table.AddLanguage(7, 9));
  EXPECT_EQ(table.LanguageCount(), 4u);

  // A rename fails when the old number is absent or the new one is taken; here 8 is missing and 10
  // was added above.
  EXPECT_FALSE(table.RenameLanguage(8, 12));
  EXPECT_FALSE(table.RenameLanguage(9, 10));
  EXPECT_TRUE(table.RenameLanguage(7, 12));
  EXPECT_FALSE(table.HasLanguage(7));
  EXPECT_EQ(Entries(table, 12), "a7,b7,c7,");
  // The current language stays on a number the table no longer holds.
  EXPECT_EQ(table.Language(), 7u);
  // EntryCount measures the current language. That is still 7, which the rename took away, so the
  // count is 0 although the other languages hold three entries.
  EXPECT_EQ(table.EntryCount(), 0u);

  table.RemoveLanguage(12);
  table.RemoveLanguage(99);
  EXPECT_EQ(table.LanguageCount(), 3u);
  // Languages 9, 10 and 11 are left after 12 is removed, and position 0 is the lowest of them.
  // Removing the absent 99 changes nothing.
  EXPECT_EQ(table.LanguageID(0), 9u);

  SimpleTable empty;
  // With no language to copy from, the new one is still added, but with no entries.
  EXPECT_TRUE(empty.AddLanguage(5, 1));
  EXPECT_EQ(empty.LanguageCount(), 1u);
  empty.SetLanguage(5);
  EXPECT_EQ(empty.EntryCount(), 0u);
}

TEST(SimpleTable, LoadOrdersLanguagesAndStartsOnTheLowest) {
  SimpleTable table;
  Bytes data;
  // Language 9 is stored ahead of 7 on purpose, so that the order checked below must come from the
  // table and not from the bytes.
  data.U32(1).U32(2).U32(1).U32(9).Str("nine").U32(7).Str("seven");
  EXPECT_TRUE(LoadFrom(table, data.Text()));
  EXPECT_EQ(table.LanguageID(0), 7u);
  EXPECT_EQ(table.LanguageID(1), 9u);
  // A position out of range answers 0. A table can also hold a language numbered 0, as the old
  // format test shows, so the count is what tells the two apart.
  EXPECT_EQ(table.LanguageID(2), 0u);
  EXPECT_EQ(table.LanguageID(-1), 0u);
  EXPECT_EQ(table.Language(), 7u);
  EXPECT_EQ(Text(table.GetString(0, 0)), "seven");
}

TEST(SimpleTable, EmptyTableSavesTwelveBytesAndLoadsBack) {
  const std::string bytes = Saved(SimpleTable());
  EXPECT_EQ(bytes, std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12));
  SimpleTable table = TwoLanguages();
  // The table is filled first, so the load has to clear both languages rather than find nothing
  // there.
  EXPECT_TRUE(LoadFrom(table, bytes));
  EXPECT_EQ(table.LanguageCount(), 0u);
  EXPECT_EQ(table.Language(), 7u);  // no languages: the current one is kept
}

TEST(SimpleTable, AWrongTagLeavesTheTableEmptyAndReadsNoFurther) {
  SimpleTable table = TwoLanguages();
  const std::string bytes = Bytes().U32(2).U32(1).U32(1).U32(5).Str("x").Text();
  // The stream is made here instead of through LoadFrom because its position is checked
  // afterwards: 4 means that the tag was read and nothing behind it. The load still answers true,
  // so a caller can't tell a wrong tag from an empty table by the result.
  MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
  EXPECT_TRUE(table.Load(in));
  EXPECT_EQ(in.GetPosition(), 4);
  EXPECT_EQ(table.LanguageCount(), 0u);
  EXPECT_EQ(table.Language(), 7u);
}

TEST(SimpleTable, SaveWritesEveryLanguageInAscendingOrder) {
  SimpleTable table = TwoLanguages();
  Bytes expected;
  expected.U32(1).U32(2).U32(3);
  expected.U32(7).Str("a7").Str("b7").Str("c7");
  expected.U32(9).Str("a9").Str("b9").Str("c9");
  EXPECT_EQ(Saved(table), expected.Text());
}

// A cut or forged stored form loads what it holds and answers false: counts
// are not trusted, and languages that came out short are padded so all stay
// one length.
TEST(SimpleTable, CountsBeyondTheDataStopTheLoadAndShortLanguagesArePadded) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t languages;
    std::string entries7, entries9;
  };
  // A text is stored as a four-byte length and its characters, so a length of 1000 before two
  // characters can't be met and that text is dropped. Language 9 was already begun, so it stays
  // with no text of its own and is padded to one empty entry, listed as ",". In the cut second
  // language "c" survives and one empty entry follows, giving "c,,". A head that ends before the
  // entry count gives no language at all.
  const Case cases[] = {
      {"entry count far beyond the data", Bytes().U32(1).U32(1).U32(0xFFFFFFFF).U32(7).Str("a").Str("b").Text(), 1,
       "a,b,", ""},
      {"language count far beyond the data", Bytes().U32(1).U32(0xFFFFFFFF).U32(0).U32(7).U32(9).Text(), 2, "", ""},
      {"second language cut", Bytes().U32(1).U32(2).U32(2).U32(7).Str("a").Str("b").U32(9).Str("c").Text(), 2, "a,b,",
       "c,,"},
      {"text longer than the data", Bytes().U32(1).U32(2).U32(1).U32(7).Str("a").U32(9).U32(1000).Raw("xy").Text(), 2,
       "a,", ","},
      {"cut inside the head", Bytes().U32(1).U32(2).Text(), 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimpleTable table;
    EXPECT_FALSE(LoadFrom(table, c.bytes));
    EXPECT_EQ(table.LanguageCount(), c.languages);
    EXPECT_EQ(Entries(table, 7), c.entries7);
    EXPECT_EQ(Entries(table, 9), c.entries9);
    // Whatever was read saves as a well-formed table that reads back equal.
    const std::string once = Saved(table);
    SimpleTable again;
    EXPECT_TRUE(LoadFrom(again, once));
    EXPECT_EQ(Saved(again), once);
  }
}

TEST(SimpleTable, ARepeatedLanguageContinuesItsListAndTheOthersArePadded) {
  SimpleTable table;
  Bytes data;
  // The head promises one entry for each language, but 7 comes twice and so collects two. Language
  // 9 is then padded from one entry to two.
  data.U32(1).U32(3).U32(1).U32(7).Str("a").U32(9).Str("x").U32(7).Str("b");
  EXPECT_TRUE(LoadFrom(table, data.Text()));
  EXPECT_EQ(Entries(table, 7), "a,b,");
  EXPECT_EQ(Entries(table, 9), "x,,");
  Bytes expected;
  // The saved head counts two languages of two entries, not the three blocks of one entry that
  // were read, and the padding of 9 is stored as an empty text.
  expected.U32(1).U32(2).U32(2).U32(7).Str("a").Str("b").U32(9).Str("x").Str("");
  EXPECT_EQ(Saved(table), expected.Text());
}

TEST(SimpleTable, OldFormatKeepsEveryOtherTextInTheCurrentLanguage) {
  SimpleTable table;
  // The count is of pairs: 2 stands for four texts, of which the first of each pair is kept. A new
  // table has 0 as its current language, and the texts go there.
  const std::string bytes = Bytes().U32(2).Str("A").Str("X").Str("B").Str("Y").Text();
  MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
  EXPECT_TRUE(table.LoadOldFormat(in));
  EXPECT_EQ(table.LanguageCount(), 1u);
  EXPECT_EQ(table.LanguageID(0), 0u);
  EXPECT_EQ(Entries(table, 0), "A,B,");

  // The data ends after the first half of the second pair. "B" is kept all the same, the answer is
  // false, and the list is replaced and not appended to, since it does not become "A,B,A,B,".
  const std::string forged = Bytes().U32(0xFFFFFFFF).Str("A").Str("X").Str("B").Text();
  MemoryStream cut(forged.data(), static_cast<std::uint32_t>(forged.size()), 1);
  EXPECT_FALSE(table.LoadOldFormat(cut));
  EXPECT_EQ(Entries(table, 0), "A,B,");
}

// One language repeated many times makes one long list; the many languages
// named once read as padded to it, but the padding takes no room.
TEST(SimpleTable, PaddingOfShortLanguagesTakesNoRoom) {
  constexpr std::uint32_t kRepeats = 50, kOthers = 50;
  Bytes data;
  data.U32(1).U32(kRepeats + kOthers).U32(1);
  for (std::uint32_t i = 0; i < kRepeats; ++i) data.U32(7).Str("r");
  for (std::uint32_t i = 0; i < kOthers; ++i) data.U32(100 + i).Str("o");
  SimpleTable table;
  ASSERT_TRUE(LoadFrom(table, data.Text()));
  // The table answers as 51 languages of 50 entries, 2,550 in all, but may hold no more than the
  // 100 texts that were read.
  EXPECT_LE(table.StoredTexts(), std::size_t{kRepeats + kOthers});
  EXPECT_EQ(table.LanguageCount(), kOthers + 1);
  // This is language 149, the last of the others. It holds one text of its own, so index 49 reads
  // as padding and index 50 is out of range.
  table.SetLanguage(100 + kOthers - 1);
  EXPECT_EQ(table.EntryCount(), kRepeats);
  EXPECT_EQ(Text(table.GetString(0, 0)), "o");
  EXPECT_EQ(Text(table.GetString(kRepeats - 1, 0)), "");
  EXPECT_EQ(Text(table.GetString(kRepeats, 0)), "Invalid Index (50)");
  EXPECT_EQ(Text(table.GetString(kRepeats - 1, 7)), "r");
}

// Every language of a simple table holds the entry count of the longest: a
// stored form whose padding stands for far more than it holds is refused
// with a log line, and the table stays as it was.
TEST(SimpleTable, AStoredFormStandingForFarMoreThanItHoldsIsRefused) {
  // Builds language 7 with the given number of repeats, and as many other languages as asked with
  // one text each. Every block takes nine bytes: four for the number, four for the text length and
  // one character. With 4,000 blocks and the 12-byte head that makes the 36012 bytes of the log
  // line.
  auto padded = [](std::uint32_t repeats, std::uint32_t others) {
    Bytes data;
    data.U32(1).U32(repeats + others).U32(1);
    for (std::uint32_t i = 0; i < repeats; ++i) data.U32(7).Str("r");
    for (std::uint32_t i = 0; i < others; ++i) data.U32(100 + i).Str("o");
    return data.Text();
  };
  Bytes wide;
  wide.U32(1).U32(2000).U32(2);
  for (std::uint32_t i = 0; i < 2000; ++i) wide.U32(i + 1).Str("a").Str("b");
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;  // null: it loads
  };
  // The refused form holds 4,000 texts but stands for 2001 times 2000, about four million entries.
  // The last case also has 4,000 texts and nearly as many languages, but none of its entries is
  // padding. The small case is padded too, at 11 languages by 10 entries, and loads, so padding
  // alone is no ground for refusal.
  const Case cases[] = {
      {"one language 2,000 times, 2,000 others once", padded(2000, 2000),
       "SimpleTable::Load 2001 languages by 2000 entries from 36012 bytes, table refused\n"},
      {"one language 10 times, 10 others once", padded(10, 10), nullptr},
      {"2,000 languages of two entries", wide.Text(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestViewer::ViewerLog log;
    ASSERT_TRUE(log.Open());
    // The table starts with content so that a refused load can be seen to keep it. This differs
    // from a wrong tag, which empties the table.
    SimpleTable table = TwoLanguages();
    if (c.line == nullptr) {
      EXPECT_TRUE(LoadFrom(table, c.bytes));
      EXPECT_TRUE(log.Lines().empty());
      continue;
    }
    EXPECT_FALSE(LoadFrom(table, c.bytes));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(table.Language(), 7u);
    EXPECT_EQ(Entries(table, 9), "a9,b9,c9,");
  }
}

// Every change treats the entries a short language pads with as entries of
// its own, and what is saved reads back the same.
TEST(SimpleTable, ChangesReachThePaddingOfAShortLanguage) {
  struct Case {
    const char* what;
    void (*change)(SimpleTable&);
    std::string entries7, entries9;
  };
  // Each case starts from 7 with "a" and "b" and 9 with "x" and one padded entry. An index is
  // judged against the common count of two, not against the one text 9 holds: index 1 can be set
  // in 9, index 2 appends to both and index 3 is ignored.
  const Case cases[] = {
      {"nothing", [](SimpleTable&) {}, "a,b,", "x,,"},
      {"set a padded entry", [](SimpleTable& t) { t.SetString(1, "y", 9); }, "a,b,", "x,y,"},
      {"set an entry past the end", [](SimpleTable& t) { t.SetString(3, "y", 9); }, "a,b,", "x,,"},
      {"append", [](SimpleTable& t) { t.SetString(2, "c", 9); }, "a,b,c,", "x,,c,"},
      {"append an empty text", [](SimpleTable& t) { t.SetString(2, "", 7); }, "a,b,,", "x,,,"},
      {"insert after the stored entries", [](SimpleTable& t) { t.InsertString(2, "c"); }, "a,b,c,", "x,,,"},
      {"insert into the padding",
       [](SimpleTable& t) {
         t.SetLanguage(9);
         // The new text takes index 1, where the padding began, and the padded entry moves to
         // index 2. Language 7 gets an empty text at index 1, so its "b" moves along too.
         t.InsertString(1, "z");
       },
       "a,,b,", "x,z,,"},
      {"insert at the very end in the short language",
       [](SimpleTable& t) {
         t.SetLanguage(9);
         // Index 2 lies behind the padded entry, so an empty text must stand between "x" and "z".
         // Placing "z" right after the last stored text would give "x,z," instead.
         t.InsertString(2, "z");
       },
       "a,b,,", "x,,z,"},
      {"remove a padded entry", [](SimpleTable& t) { t.RemoveEntry(1); }, "a,", "x,"},
      {"remove a stored entry", [](SimpleTable& t) { t.RemoveEntry(0); }, "b,", ","},
      {"remove past the end", [](SimpleTable& t) { t.RemoveEntry(2); }, "a,b,", "x,,"},
      {"copy the short language",
       [](SimpleTable& t) {
         // The copy has to read as long as its source, padding included. Going through 8 and back
         // to 9 lets the same expected lists serve.
         t.AddLanguage(8, 9);
         t.RemoveLanguage(9);
         t.RenameLanguage(8, 9);
       },
       "a,b,", "x,,"},
      {"every language gone, one added",
       [](SimpleTable& t) {
         t.RemoveLanguage(7);
         t.RemoveLanguage(9);
         t.AddLanguage(9, 0);
         t.SetLanguage(9);
         // The count is 0 after all languages went, so setting index 0 is an append. The old
         // length of two must not return as padding.
         t.SetString(0, "n", 0);
       },
       "", "n,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimpleTable table;
    Bytes data;
    data.U32(1).U32(3).U32(1).U32(7).Str("a").U32(9).Str("x").U32(7).Str("b");
    ASSERT_TRUE(LoadFrom(table, data.Text()));
    c.change(table);
    EXPECT_EQ(Entries(table, 7), c.entries7);
    EXPECT_EQ(Entries(table, 9), c.entries9);
    // The lists are checked again after a round trip, which catches a change that reads correctly
    // in memory but is saved with the wrong length.
    const std::string once = Saved(table);
    SimpleTable again;
    EXPECT_TRUE(LoadFrom(again, once));
    EXPECT_EQ(Entries(again, 7), c.entries7);
    EXPECT_EQ(Entries(again, 9), c.entries9);
    EXPECT_EQ(Saved(again), once);
  }
}
