/*
 * Covers the text database: its byte layout, its loading and saving, and its ownership of tables.
 * Tests build a file as raw bytes or fill a database through SetTable, pass it through Load or
 * Save, then compare texts, bytes and log lines. Load fails in three ways that must stay distinct:
 * a wrong magic number empties the database, a refused table leaves it as it was, and data cut
 * short keeps what was read. Tables given to SetTable are on the heap and belong to the database
 * from then on.
 */
#include "gamebase/Database.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/FileStream.h"
#include "gamebase/KeyTable.h"
#include "gamebase/SimpleTable.h"
#include "platform/testing/TempFolder.h"
#include "tests/core/ViewerLog.h"
#include "tests/gamebase/GamebaseTestSupport.h"
#include "tests/support/HostFiles.h"
#include "tests/support/RefusingStreams.h"

using GamebaseTest::Bytes;
using GamebaseTest::LoadFrom;
using GamebaseTest::Saved;
using GamebaseTest::Text;
using Vek::Database::Database;
using Vek::Database::KeyTable;
using Vek::Database::SimpleTable;
using Vek::Database::Table;

namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(log_.Open()); }

  // A key table holding one text in language 7.
  static KeyTable* OneKey(const char* text) {
    // Callers pass the result straight on to SetTable or keep the pointer for comparisons only,
    // since the database deletes the table.
    auto* table = new KeyTable;
    table->SetString("k", text, 7);
    return table;
  }

  TestViewer::ViewerLog log_;
};

using TestFiles::ReadHostFile;

// A simple table "Old" in the form of versions 1 and 2.
std::string OldFormatTable() { return Bytes().Str("Old").U32(1).Str("text").Str("dropped").Text(); }

TEST_F(DatabaseTest, AnEmptyDatabaseSavesSixteenBytesAndLoadsBack) {
  Database db;
  db.SetLanguage(9);
  const std::string bytes = Saved(db);
  // Four little-endian words: the magic number 0x1234, version 4, language 9 and no tables. The
  // length is given because the text contains zero bytes and would otherwise end at the third one.
  EXPECT_EQ(bytes, std::string("\x34\x12\0\0\x04\0\0\0\x09\0\0\0\0\0\0\0", 16));
  Database loaded;
  EXPECT_TRUE(LoadFrom(loaded, bytes));
  EXPECT_EQ(loaded.TableCount(), 0u);
  EXPECT_EQ(loaded.Language(), 9u);
}

TEST_F(DatabaseTest, TheFixtureLoadsWithBothTableKindsAndThreeLanguages) {
  Vek::IO::FileStream file(GamebaseTest::DataFile("texts.db").c_str(), 1);
  ASSERT_TRUE(file.IsOpen());
  Database db;
  ASSERT_TRUE(db.Load(file));
  // Load closes the stream it was given, also when it fails, as later tests check.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(db.Language(), 9u);
  ASSERT_EQ(db.TableCount(), 2u);
  EXPECT_EQ(Text(db.GetTableName(0)), "Menu");
  EXPECT_EQ(Text(db.GetTableName(1)), "Strings");

  Table* menu = db.GetTable("Menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Type(), 0u);
  EXPECT_EQ(menu->LanguageCount(), 3u);
  // After a load each table stands on its lowest language.
  EXPECT_EQ(menu->Language(), 7u);
  // Language 0 means the table's current one, 7 at this point; after the switch to 12 below, the
  // same call gives "Taille". The literal is split because the "e" would otherwise be read as a
  // further digit of the hex escape.
  EXPECT_EQ(Text(menu->GetString(1, 0)),
            "Gr\xC3\xB6\xC3\x9F"
            "e");
  EXPECT_EQ(Text(menu->GetString(0, 12)),
            "D\xC3\xA9"
            "but du jeu");

  auto* strings = dynamic_cast<KeyTable*>(db.GetTable("Strings"));
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->EntryCount(), 3u);
  EXPECT_EQ(Text(strings->GetString(Vek::string("title"), 12)), "Titre");
  // The table has three entries, yet 10 is found: for a key table the integer is a key and not a
  // position.
  EXPECT_EQ(Text(strings->GetString(10, 9)), "ten");

  db.SetLanguage(12);
  EXPECT_EQ(Text(menu->GetString(1, 0)), "Taille");
  EXPECT_EQ(Text(strings->GetString(2, 0)), "deux");

  // Written back, the file comes out byte for byte as it was.
  db.SetLanguage(9);
  // The current language is part of the saved header, so it has to be back at 9 before the bytes
  // can match the fixture.
  EXPECT_EQ(Saved(db), ReadHostFile(GamebaseTest::HostDataFile("texts.db")));
}

TEST_F(DatabaseTest, SavedToAFileAndReadBackTheDatabaseIsEqual) {
  Platform::Test::TempFolder temp;
  ASSERT_FALSE(temp.Host().empty());
  Database db;
  auto* simple = new SimpleTable;
  simple->AddLanguage(7, 0);
  simple->SetLanguage(7);
  simple->SetString(0, "eins", 0);
  // The new language takes its texts from language 7, so "eins" has to be set first; it is read
  // back under language 9 below.
  simple->AddLanguage(9, 7);
  db.SetTable("b", simple);
  db.SetTable("A", OneKey("x"));
  db.SetTable("a", OneKey("y"));
  db.SetLanguage(7);
  {
    // The inner block ends the life of the output stream, so the file is closed before it is
    // opened for reading.
    Vek::IO::FileStream out(temp.Windows("db.dat").c_str(), 2);
    ASSERT_TRUE(out.IsOpen());
    ASSERT_TRUE(db.Save(out));
  }
  Vek::IO::FileStream in(temp.Windows("db.dat").c_str(), 1);
  Database loaded;
  ASSERT_TRUE(loaded.Load(in));
  // Two names are put in beforehand to show that GetTableNames appends: 2 + 3 gives 5, and the
  // table names start at index 2.
  std::vector<Vek::string> names{"first", "second"};
  loaded.GetTableNames(names);
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(Text(names[0]), "first");
  EXPECT_EQ(Text(names[2]), "A");
  EXPECT_EQ(Text(names[3]), "a");
  EXPECT_EQ(Text(names[4]), "b");
  EXPECT_EQ(Text(loaded.GetTable("b")->GetString(0, 9)), "eins");
  EXPECT_EQ(Saved(loaded), Saved(db));
}

TEST_F(DatabaseTest, AWrongMagicNumberEmptiesTheDatabaseAndIsLogged) {
  struct Case {
    std::string bytes;
    const char* line;
  };
  // The last case holds the first two bytes of the right number and still reads as 0: a word cut
  // short counts as 0, not as the 0x1234 its bytes would suggest.
  const Case cases[] = {
      {Bytes().U32(0x5678).U32(4).Text(), "Database::Load Missing Magic Number (Read 5678)\n"},
      {"", "Database::Load Missing Magic Number (Read 0)\n"},
      {"\x34\x12", "Database::Load Missing Magic Number (Read 0)\n"},
  };
  for (const Case& c : cases) {
    Database db;
    db.SetTable("keep", OneKey("x"));
    log_.Clear();
    MemoryStream in(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), 1);
    EXPECT_FALSE(db.Load(in));
    EXPECT_FALSE(in.IsOpen());
    // The table put in before the load is gone, unlike after a refused table.
    EXPECT_EQ(db.TableCount(), 0u);
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(DatabaseTest, EveryVersionIsReadInItsOwnLayout) {
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t language;
    std::uint32_t tables;
  };
  const std::string simple = Bytes().U32(1).U32(1).U32(1).U32(5).Str("five").Text();
  // The layouts differ in what follows the version word. Version 0 reads no further, so its 7 and
  // 1 are ignored; version 1 has no language word, so the 3 set below stays; version 3 has names
  // without a type in front. A count of 0x80000000 is negative as a signed number and gives no
  // tables, but the load still succeeds.
  const Case cases[] = {
      {"version 0: no tables, language kept", Bytes().U32(0x1234).U32(0).U32(7).U32(1).Text(), 3, 0},
      {"version 1: the count follows the version", Bytes().U32(0x1234).U32(1).U32(1).Raw(OldFormatTable()).Text(), 3,
       1},
      {"version 2: old tables after the language",
       Bytes().U32(0x1234).U32(2).U32(6).U32(1).Raw(OldFormatTable()).Text(), 6, 1},
      {"version 3: stored forms without types", Bytes().U32(0x1234).U32(3).U32(6).U32(1).Str("New").Raw(simple).Text(),
       6, 1},
      {"version 5 reads like version 4", Bytes().U32(0x1234).U32(5).U32(6).U32(1).U32(0).Str("New").Raw(simple).Text(),
       6, 1},
      {"negative table count", Bytes().U32(0x1234).U32(4).U32(6).U32(0x80000000).U32(0).Str("New").Text(), 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Database db;
    // Language 3 shows whether a layout brings its own language, and the table "gone" shows that a
    // successful load replaces what was there.
    db.SetLanguage(3);
    db.SetTable("gone", OneKey("x"));
    EXPECT_TRUE(LoadFrom(db, c.bytes));
    EXPECT_EQ(db.Language(), c.language);
    EXPECT_EQ(db.TableCount(), c.tables);
    EXPECT_EQ(db.GetTable("gone"), nullptr);
  }

  Database old;
  // The lookups by position tie these checks to the order of the cases: 2 is the version 2 file
  // and 3 the version 3 file.
  ASSERT_TRUE(LoadFrom(old, cases[2].bytes));
  Table* table = old.GetTable("Old");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Type(), 0u);
  // Old tables carry no language, so their texts are filed under 0. The second text of the old
  // form is read past and does not become an entry.
  EXPECT_EQ(table->LanguageID(0), 0u);
  EXPECT_EQ(Text(table->GetString(0, 0)), "text");
  EXPECT_EQ(table->EntryCount(), 1u);

  Database v3;
  ASSERT_TRUE(LoadFrom(v3, cases[3].bytes));
  EXPECT_EQ(Text(v3.GetTable("New")->GetString(0, 5)), "five");
}

TEST_F(DatabaseTest, AnUnknownTableTypeRefusesTheFileAndKeepsTheDatabase) {
  Database db;
  db.SetLanguage(3);
  db.SetTable("keep", OneKey("x"));
  const std::string simple = Bytes().U32(1).U32(0).U32(0).Text();
  const std::string bytes =
      Bytes().U32(0x1234).U32(4).U32(8).U32(2).U32(0).Str("ok").Raw(simple).U32(7).Str("bad").Text();
  // The stream is built by hand instead of through LoadFrom so that its closing can be checked.
  MemoryStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
  EXPECT_FALSE(db.Load(in));
  EXPECT_FALSE(in.IsOpen());
  // The file's language 8 and its good first table "ok" were read before the unknown type turned
  // up. Neither may reach the database, so a load has to finish before anything is replaced.
  EXPECT_EQ(db.Language(), 3u);
  ASSERT_EQ(db.TableCount(), 1u);
  EXPECT_NE(db.GetTable("keep"), nullptr);
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"Database::Load Unknown table type 7, file refused\n"});
}

// A file cut short answers false and keeps the tables it holds up to the
// cut; what was read saves as a whole file that loads back equal.
TEST_F(DatabaseTest, ACutFileAnswersFalseAndKeepsTheTablesItHolds) {
  const std::string full = ReadHostFile(GamebaseTest::HostDataFile("texts.db"));
  ASSERT_GT(full.size(), 100u);
  // At 8 bytes the magic number and version are complete, so no cut fails for the magic number. A
  // step of 7 shares no factor with the word size of 4, so the cuts fall at varying places inside
  // words.
  for (std::size_t size = 8; size < full.size(); size += 7) {
    SCOPED_TRACE(size);
    Database db;
    EXPECT_FALSE(LoadFrom(db, full.substr(0, size)));
    EXPECT_LE(db.TableCount(), 2u);
    const std::string once = Saved(db);
    Database again;
    // The first load was cut, but its saved result must load with true: a table read in part is
    // still written with counts that match its contents.
    EXPECT_TRUE(LoadFrom(again, once));
    EXPECT_EQ(Saved(again), once);
  }
  // Each table read before the cut is kept whole.
  Database db;
  EXPECT_FALSE(LoadFrom(db, full.substr(0, full.size() - 1)));
  ASSERT_NE(db.GetTable("Menu"), nullptr);
  EXPECT_EQ(Text(db.GetTable("Menu")->GetString(0, 12)),
            "D\xC3\xA9"
            "but du jeu");
  // A table count far beyond the data reads what is there.
  const std::string forged = Bytes().U32(0x1234).U32(4).U32(0).U32(0x7FFFFFFF).U32(1).Str("k").Text();
  // The forged file names one key table and ends there. It still counts as a table, the ones from
  // the load before are replaced, and the huge count must not lead to a matching number of reads
  // or allocations.
  EXPECT_FALSE(LoadFrom(db, forged));
  EXPECT_EQ(db.TableCount(), 1u);
  // A cut is answered with false alone; log lines are kept for a wrong magic number and for
  // refused tables.
  EXPECT_TRUE(log_.Lines().empty());
}

// Saved into a stream that takes only part of it, or none of it, the
// database answers false; the part a full disk let through loads with false
// and the texts up to the cut.
TEST_F(DatabaseTest, SaveAnswersWhetherTheStreamTookEveryByte) {
  Database db;
  auto* menu = new SimpleTable;
  menu->AddLanguage(7, 0);
  menu->SetLanguage(7);
  menu->SetString(0, "Start", 0);
  db.SetTable("Menu", menu);
  auto* strings = new KeyTable;
  // The table is made large so that the cut falls inside it. "Menu" sorts before it and is written
  // first, so it comes through whole.
  for (int i = 0; i < 2000; ++i)
    strings->SetString(Vek::string(("key" + std::to_string(i)).c_str()),
                       Vek::string(("text" + std::to_string(i)).c_str()), 7);
  db.SetTable("Strings", strings);
  const std::string cut = TestStreams::ExpectRefusedEverywhere([&](IIOStream& out) { return db.Save(out); });

  Database loaded;
  EXPECT_FALSE(LoadFrom(loaded, cut));
  ASSERT_NE(loaded.GetTable("Menu"), nullptr);
  EXPECT_EQ(Text(loaded.GetTable("Menu")->GetString(0, 7)), "Start");
  auto* keys = dynamic_cast<KeyTable*>(loaded.GetTable("Strings"));
  ASSERT_NE(keys, nullptr);
  EXPECT_GT(keys->EntryCount(), 0u);
  // Fewer than 2000 keys came through, and the loop checks that those which did hold the same
  // texts as the source table, which db still owns.
  EXPECT_LT(keys->EntryCount(), 2000u);
  for (std::uint32_t i = 0; i < keys->EntryCount(); ++i) {
    const Vek::string key = keys->GetKey(static_cast<int>(i));
    EXPECT_EQ(Text(keys->GetString(key, 7)), Text(strings->GetString(key, 7))) << Text(key);
  }
}

// A table whose languages and keys stand for far more than the file holds
// (every key reads in every language, and a save writes each key once per
// language) refuses the whole file with a log line, as a table of unknown
// type does: the database stays as it was.
TEST_F(DatabaseTest, ATableTheFileCannotAccountForRefusesTheFile) {
  // 2,000 languages with one key of their own each: 32,037 bytes that would
  // save as 48 MB.
  Bytes keys;
  keys.U32(256).U32(2000).U32(1);
  // Each entry takes 16 bytes, three words and the length word of an empty text, so the table is
  // 12 + 2000 * 16 = 32012 bytes. The file around it adds 25: four header words, the type word and
  // the name "T" with its length.
  for (std::uint32_t i = 0; i < 2000; ++i) keys.U32(i + 1).U32(4).U32(i).Str("");
  // One language repeated 2,000 times and 2,000 others named once.
  Bytes entries;
  entries.U32(1).U32(4000).U32(1);
  // An entry takes 9 bytes here, so 12 + 4000 * 9 = 36012. Language 7 has 2000 entries and the
  // 2000 others one each, which makes 2001 languages; filled up to the longest, that is 2001 *
  // 2000 texts.
  for (std::uint32_t i = 0; i < 2000; ++i) entries.U32(7).Str("r");
  for (std::uint32_t i = 0; i < 2000; ++i) entries.U32(100 + i).Str("o");
  struct Case {
    std::uint32_t type;
    std::string table;
    std::size_t fileSize;
    const char* line;
  };
  const Case cases[] = {
      {1, keys.Text(), 32037, "KeyTable::Load 2000 languages by 2000 keys from 32012 bytes, table refused\n"},
      {0, entries.Text(), 36037, "SimpleTable::Load 2001 languages by 2000 entries from 36012 bytes, table refused\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Database db;
    db.SetLanguage(3);
    db.SetTable("keep", OneKey("x"));
    log_.Clear();
    const std::string file = Bytes().U32(0x1234).U32(4).U32(8).U32(1).U32(c.type).Str("T").Raw(c.table).Text();
    // Guards the built bytes themselves, since the expected log lines quote sizes that depend on
    // them.
    EXPECT_EQ(file.size(), c.fileSize);
    EXPECT_FALSE(LoadFrom(db, file));
    EXPECT_EQ(db.Language(), 3u);
    ASSERT_EQ(db.TableCount(), 1u);
    EXPECT_NE(db.GetTable("keep"), nullptr);
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(DatabaseTest, ANameUsedTwiceInAFileKeepsTheLaterTable) {
  const std::string first = Bytes().U32(1).U32(1).U32(1).U32(7).Str("first").Text();
  const std::string second = Bytes().U32(256).U32(1).U32(1).U32(7).Str("k").Str("second").Text();
  const std::string bytes =
      Bytes().U32(0x1234).U32(4).U32(0).U32(2).U32(0).Str("t").Raw(first).U32(1).Str("t").Raw(second).Text();
  Database db;
  ASSERT_TRUE(LoadFrom(db, bytes));
  ASSERT_EQ(db.TableCount(), 1u);
  // The first table is a simple one (type 0) and the second a key table (type 1), so the type
  // tells which was kept.
  EXPECT_EQ(db.GetTable("t")->Type(), 1u);
}

TEST_F(DatabaseTest, TablesAreFoundByNameAndPositionInByteOrder) {
  Database db;
  KeyTable* b = OneKey("b");
  KeyTable* upper = OneKey("A");
  KeyTable* lower = OneKey("a");
  db.SetTable("b", b);
  db.SetTable("A", upper);
  db.SetTable("a", lower);
  // Positions follow byte order, capitals before small letters, whatever the order of insertion.
  // They therefore shift when a table is added or renamed.
  EXPECT_EQ(db.GetTable(0), upper);
  EXPECT_EQ(db.GetTable(1), lower);
  EXPECT_EQ(db.GetTable(2), b);
  EXPECT_EQ(db.GetTable(3), nullptr);
  EXPECT_EQ(db.GetTable(-1), nullptr);
  EXPECT_EQ(Text(db.GetTableName(3)), "");
  EXPECT_EQ(Text(db.GetTableName(-1)), "");
  EXPECT_EQ(db.GetTable("B"), nullptr);
}

TEST_F(DatabaseTest, TablesAreReplacedDeletedAndRenamed) {
  Database db;
  KeyTable* first = OneKey("1");
  db.SetTable("t", first);
  db.SetTable("t", first);  // the table the name holds stays
  EXPECT_EQ(db.GetTable("t"), first);
  KeyTable* second = OneKey("2");
  db.SetTable("t", second);  // destroys the first (the sanitizer sees a leak or double free otherwise)
  EXPECT_EQ(db.GetTable("t"), second);
  db.SetTable("null", nullptr);
  EXPECT_EQ(db.TableCount(), 1u);

  // On the stack and not held by the database, so DeleteTable must compare pointers and leave it
  // alone; deleting it would be an error.
  KeyTable stranger;
  db.DeleteTable(&stranger);
  db.DeleteTable(nullptr);
  EXPECT_EQ(db.TableCount(), 1u);

  db.SetTable("u", OneKey("3"));
  // A table's own current name counts as used as well, so both calls are denied with the same
  // line.
  db.RenameTable(second, "t");
  db.RenameTable(second, "u");
  EXPECT_EQ(db.GetTable("t"), second);
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Database::RenameTable denied, target name already used\n",
                                                    "Database::RenameTable denied, target name already used\n"}));
  log_.Clear();
  db.RenameTable(second, "v");
  // A table the database does not hold is passed over in silence, unlike a name already taken.
  db.RenameTable(&stranger, "w");
  EXPECT_EQ(db.GetTable("t"), nullptr);
  EXPECT_EQ(db.GetTable("v"), second);
  EXPECT_EQ(db.GetTable("w"), nullptr);
  EXPECT_TRUE(log_.Lines().empty());

  // Destroys the table as well as its entry, so second must not be used from here on. "u" is left,
  // hence the count of 1.
  db.DeleteTable(second);
  EXPECT_EQ(db.GetTable("v"), nullptr);
  EXPECT_EQ(db.TableCount(), 1u);
  db.Clear();
  EXPECT_EQ(db.TableCount(), 0u);
}

TEST_F(DatabaseTest, SetLanguageReachesEveryTable) {
  Database db;
  db.SetTable("a", OneKey("x"));
  db.SetTable("b", new SimpleTable);
  db.SetLanguage(7);
  EXPECT_EQ(db.Language(), 7u);
  EXPECT_EQ(db.GetTable("a")->Language(), 7u);
  // The language is taken over even by a table that has no texts in it.
  EXPECT_EQ(db.GetTable("b")->Language(), 7u);
  EXPECT_EQ(Text(dynamic_cast<KeyTable*>(db.GetTable("a"))->GetString(Vek::string("k"), 0)), "x");
}

TEST_F(DatabaseTest, TheProcessWideDatabaseIsOneObject) {
  Database& db = Database::Instance();
  EXPECT_EQ(&db, &Database::Instance());
  db.SetTable("instance", OneKey("x"));
  EXPECT_NE(Database::Instance().GetTable("instance"), nullptr);
  // This database outlives the test, and a table left in it would be seen by later tests in the
  // same process.
  db.Clear();
}

}  // namespace
