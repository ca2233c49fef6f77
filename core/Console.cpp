/*
 * Turns words and input lines into tokens through one tokenizer_ and keeps the recent output
 * lines. The constructor stores the token type of each command word, and ProcessCommand tokenizes
 * with the same tokenizer_, so an overriding HandleCommand can compare token types with the Cmd
 * fields.
 */
#include "core/Console.h"

#include <cstdarg>
#include <cstdio>

Console::Console() {
  // The call order decides the token types, so a word inserted midway renumbers those after it.
  CmdSet = RegisterCommand("set");
  CmdInc = RegisterCommand("inc");
  CmdDec = RegisterCommand("dec");
  CmdErase = RegisterCommand("erase");
  CmdToggle = RegisterCommand("toggle");
  CmdQuit = RegisterCommand("quit");
  CmdHelp = RegisterCommand("help");
  CmdSound = RegisterCommand("sound");
  CmdPlay = RegisterCommand("play");
  CmdStop = RegisterCommand("stop");
  CmdLoop = RegisterCommand("loop");
  CmdInfo = RegisterCommand("info");
}

int Console::RegisterCommand(const char* word) {
  Vek::Tokenizer::Tokenizer& tokenizer = tokenizer_;
  return tokenizer.AddSymbol(Vek::Tokenizer::Tokenizer::Symbol(word != nullptr ? word : ""));
}

void Console::Print(const char* format, ...) {
  char buffer[3000];
  // A null format still appends a line, an empty one.
  buffer[0] = 0;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
  }
  lines_.emplace_back(buffer);
  if (lines_.size() > kMaxLines) lines_.pop_front();
}

void Console::ProcessCommand(const char* line) {
  if (line == nullptr) return;
  const Vek::Tokenizer::Tokenizer& tokenizer = tokenizer_;
  const Vek::string text(line);
  Vek::Tokenizer::TokenList tokens = tokenizer.Tokenize(text);
  HandleCommand(tokens, text);
}

void Console::HandleCommand(Vek::Tokenizer::TokenList&, const Vek::string&) {}
