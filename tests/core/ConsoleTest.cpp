/*
 * Checks how a console numbers its command words, stores printed lines and turns typed lines into
 * tokens. ProcessCommand passes the tokens to the virtual HandleCommand, where a recording
 * subclass copies them for inspection. Print fills a separate list, bounded in both line count and
 * text length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Core.h"

namespace {

// Records what reaches HandleCommand.
class RecordingConsole : public Console {
 public:
  // The base constructor has already run and taken the types up to 40, so this word gets 41.
  RecordingConsole() { CmdImages = RegisterCommand("images"); }
  void HandleCommand(Vek::Tokenizer::TokenList& tokens, const Vek::string& line) override {
    calls.push_back({tokens, std::string(line.CStr())});
  }
  struct Call {
    Vek::Tokenizer::TokenList tokens;
    std::string line;
  };
  std::vector<Call> calls;
  int CmdImages = 0;
};

TEST(Console, CommandWordsGetTheTypes29To40) {
  const Console console;
  // The order matters: the element at index i must hold type 29 + i.
  const int types[] = {console.CmdSet,    console.CmdInc,  console.CmdDec,  console.CmdErase,
                       console.CmdToggle, console.CmdQuit, console.CmdHelp, console.CmdSound,
                       console.CmdPlay,   console.CmdStop, console.CmdLoop, console.CmdInfo};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(types[i], 29 + i) << i;

  RecordingConsole derived;
  EXPECT_EQ(derived.CmdImages, 41);
  EXPECT_EQ(derived.RegisterCommand("set"), 29);  // keeps its first type
  EXPECT_EQ(derived.RegisterCommand("images"), 41);
}

TEST(Console, KeepsAtMost49Lines) {
  Console console;
  for (int i = 1; i <= 49; ++i) console.Print("line %d", i);
  EXPECT_EQ(console.Lines().size(), 49u);
  EXPECT_EQ(console.Lines().front(), Vek::string("line 1"));
  console.Print("line %d", 50);
  EXPECT_EQ(console.Lines().size(), 49u);
  EXPECT_EQ(console.Lines().front(), Vek::string("line 2"));
  EXPECT_EQ(console.Lines().back(), Vek::string("line 50"));
}

TEST(Console, PrintKeepsLineBreaksAndBoundsTheText) {
  Console console;
  console.Print("Rondel V%d.%02d", 1, 1);
  console.Print("a\nb");
  const std::string longText(4000, 'x');
  console.Print("%s", longText.c_str());
  auto it = console.Lines().begin();
  EXPECT_EQ(*it++, Vek::string("Rondel V1.01"));
  EXPECT_EQ(*it++, Vek::string("a\nb"));
  // Of the 4000 characters printed, 2999 are kept.
  EXPECT_EQ(it->Length(), 2999u);
}

TEST(Console, ProcessCommandHandsTokensOn) {
  RecordingConsole console;
  // A null line never reaches HandleCommand, whereas an empty one does, with no tokens.
  console.ProcessCommand(nullptr);
  EXPECT_TRUE(console.calls.empty());

  console.ProcessCommand("");
  ASSERT_EQ(console.calls.size(), 1u);
  EXPECT_TRUE(console.calls[0].tokens.empty());
  EXPECT_EQ(console.calls[0].line, "");

  console.ProcessCommand("set x  5");
  ASSERT_EQ(console.calls.size(), 2u);
  // This reference points into the calls vector, so another ProcessCommand before its last use
  // could reallocate the vector and leave it dangling.
  const auto& tokens = console.calls[1].tokens;
  ASSERT_EQ(tokens.size(), 4u);  // set, x (with its space), a blank, 5
  EXPECT_EQ(tokens[0].Type, console.CmdSet);
  EXPECT_EQ(tokens[1].Type, Vek::Tokenizer::Identifier);
  EXPECT_EQ(tokens[2].Type, Vek::Tokenizer::Blank);
  EXPECT_EQ(tokens[3].Value.Int, 5);
  EXPECT_EQ(console.calls[1].line, "set x  5");
}

TEST(Console, PlainConsoleIgnoresLines) {
  Console console;
  console.ProcessCommand("quit");
  EXPECT_TRUE(console.Lines().empty());
}

}  // namespace
