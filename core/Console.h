// The console core: output lines and the command words of a text console.
// What the words mean is up to a derived class's HandleCommand.
#pragma once

#include <list>

#include "core/String.h"
#include "core/Tokenizer.h"

class Console {
 public:
  static constexpr unsigned kMaxLines = 49;

  // Registers the twelve command words; on a fresh tokenizer they get the
  // token types 29 (set) to 40 (info).
  Console();
  virtual ~Console() = default;

  // The word becomes a tokenizer symbol; answers its token type. A word
  // registered again keeps its first type.
  int RegisterCommand(const char* word);
  // Appends one printf-style line (at most 2999 characters, not split at line
  // breaks); the oldest line goes when there would be more than 49.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Tokenizes the line (blanks stay in) and hands it to HandleCommand; a null
  // line does nothing.
  virtual void ProcessCommand(const char* line);
  // Ignores every line; derived classes act on the tokens.
  virtual void HandleCommand(Vek::Tokenizer::TokenList& tokens, const Vek::string& line);

  // The output lines, oldest first.
  const std::list<Vek::string>& Lines() const { return lines_; }

  int CmdSet = 0;
  int CmdInc = 0;
  int CmdDec = 0;
  int CmdErase = 0;
  int CmdToggle = 0;
  int CmdQuit = 0;
  int CmdHelp = 0;
  int CmdSound = 0;
  int CmdPlay = 0;
  int CmdStop = 0;
  int CmdLoop = 0;
  int CmdInfo = 0;

 protected:
  std::list<Vek::string> lines_;
  Vek::Tokenizer::Tokenizer tokenizer_;
};
