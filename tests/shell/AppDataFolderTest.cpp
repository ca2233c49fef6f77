/*
 * Checks that SetAppDataFolder makes a folder below the user's AppData and that AppDataFile then
 * builds its paths inside it.
 */
#include <gtest/gtest.h>

#include "shell/Rondel.h"
#include "tests/winhelpers/Fixture.h"
#include "winhelpers/FileUtil.h"
#include "winhelpers/Shell.h"

namespace {

class AppDataFolder : public WinHelpersTest::HelpersTest {};

TEST_F(AppDataFolder, CreatesTheNamedFolderBelowTheUsersAppDataAndNamesItsFiles) {
  const Vek::string appData = Win::Shell::ShellFolder("AppData", true);
  ASSERT_GT(appData.Length(), 0u);
  // Neither level needs to exist beforehand: one call makes both. The escaped bytes are a UTF-8
  // "ä", which must survive into the folder's name.
  ASSERT_TRUE(Rondel::SetAppDataFolder("Pelvora DX\\Spielst\xC3\xA4nde"));
  EXPECT_TRUE(Win::Util::DirectoryExists(appData + "\\Pelvora DX\\Spielst\xC3\xA4nde"));
  EXPECT_EQ(Rondel::AppDataFile("save.dat"), appData + "\\Pelvora DX\\Spielst\xC3\xA4nde\\save.dat");
}

TEST_F(AppDataFolder, AnExistingFolderIsKeptAsItIs) {
  ASSERT_TRUE(Rondel::SetAppDataFolder("Pelvora DX"));
  const Vek::string file = Rondel::AppDataFile("keep.txt");
  ASSERT_TRUE(Win::Util::WriteWholeFile(file, Vek::string("kept")));
  // Choosing a folder that already exists counts as success, and the file in it proves that it was
  // not emptied or made anew.
  EXPECT_TRUE(Rondel::SetAppDataFolder("Pelvora DX"));
  EXPECT_EQ(Win::Util::ReadFileToString(file), Vek::string("kept"));
}

TEST_F(AppDataFolder, AFolderThatCannotBeMadeAnswersFalse) {
  // A file stands where the folder should be.
  ASSERT_TRUE(Rondel::SetAppDataFolder("Pelvora DX"));
  ASSERT_TRUE(Win::Util::WriteWholeFile(Rondel::AppDataFile("taken"), Vek::string("x")));
  EXPECT_FALSE(Rondel::SetAppDataFolder("Pelvora DX\\taken"));
}

}  // namespace
