// The frame's console: line editing in the window procedure, the command
// words, the overlay and its font.
#include <vector>

#include "core/Tokenizer.h"
#include "shell/Rondel2d.h"

using Vek::Graphic::GDIPage;
using Vek::Graphic::GFXPage;
using Vek::Tokenizer::Token;
using Vek::Tokenizer::TokenList;

namespace {

// Only typed characters are held to this length; Backspace, Return and F3 still work on a full
// line.
constexpr unsigned kMaxInput = 200;

// The help text, in Windows-1252.
const char* const kHelpLines[] = {
    "set",
    " -gesetzte Variablen anzeigen",
    "set [Variable] [Wert]",
    " -Variable setzen",
    "erase [Variable]",
    " -Variable l\xF6schen",
    "images",
    " -dumpt alle (\xFC"
    "ber den Frame) geladenen Bilder",
    "sounds",
    " -dumpt alle (\xFC"
    "ber den Frame) geladenen Sounds",
    "play [Nummer]",
    " -spielt Sound Nr. Nummer",
    "loop [Nummer]",
    " -loop Sound Nr. Nummer",
    "stop [Nummer]",
    " -spielt Sound Nr. Nummer, ohne Nummer werden alle Sounds gestoppt",
    "toggle",
    " -schaltet zwischen Windowed/Fullscreen um",
    "quit",
    " -beendet das Programm",
};

// The tokens of a line without its blanks.
std::vector<const Token*> Words(const TokenList& tokens) {
  // The pointers refer to elements of the caller's list, so they hold only while that list lives
  // unchanged. Dropping blanks lets the handlers count arguments by index.
  std::vector<const Token*> words;
  for (const Token& token : tokens) {
    if (token.Type != Vek::Tokenizer::Blank) words.push_back(&token);
  }
  return words;
}

// The size is tested first, so asking for a missing argument answers false and does not read past
// the end.
bool IsName(const std::vector<const Token*>& words, size_t i) {
  return words.size() > i && words[i]->Type == Vek::Tokenizer::Identifier;
}
bool IsNumber(const std::vector<const Token*>& words, size_t i) {
  return words.size() > i && words[i]->Type == Vek::Tokenizer::IntegerNumber;
}

}  // namespace

// The two kinds of message must stay apart: VK_F3 is 0x72, which as a character is 'r'. Key
// presses therefore serve only the recall of the last line, and text comes from the character
// messages.
void Rondel::EditConsoleLine(UINT message, WPARAM wParam) {
  if (message == WM_KEYDOWN) {
    if (wParam == VK_F3) consoleInput_ = lastConsoleLine_;
    return;
  }
  if (wParam >= 32) {
    if (consoleInput_.Length() < kMaxInput) consoleInput_ += static_cast<char>(wParam & 0xFF);
  } else if (wParam == 8) {
    // The length test keeps an empty line from asking for a negative count; "abc" becomes "ab".
    if (consoleInput_.Length() > 0) consoleInput_ = consoleInput_.SubString(0, consoleInput_.Length() - 1);
  } else if (wParam == 13 && consoleInput_.Length() > 0) {
    const Vek::string line = consoleInput_;
    Print(">%s", line.CStr());
    // The command may end the frame itself. After that no member may be touched, so the watch is
    // asked before the line is stored and the input emptied.
    const Vek::Watch lives(frameLife_);
    ProcessCommand(line.CStr());
    if (!lives.Lives()) return;
    lastConsoleLine_ = line;
    consoleInput_ = "";
  }
}

// Chooses by the token type of the first word. A known command with a missing or unfit argument
// does nothing and prints nothing.
void Rondel::HandleCommand(TokenList& tokens, const Vek::string& line) {
  const std::vector<const Token*> words = Words(tokens);
  if (words.empty()) return;
  const int first = words[0]->Type;
  if (first == CmdSet) {
    if (words.size() == 1) {
      for (const auto& [name, value] : *static_cast<LocalRegistry*>(this)) Print("%s = %s", name.CStr(), value.CStr());
    } else if (IsName(words, 1)) {
      if (words.size() == 2) {
        Print("%s=%s", words[1]->Text.CStr(), GetVar(words[1]->Text).CStr());
      } else {
        // Just the third word is stored: "set a b c" gives a the value b.
        SetVar(words[1]->Text, words[2]->Text);
      }
    }
  } else if (first == CmdInc || first == CmdDec) {
    if (IsName(words, 1)) SetVarI(words[1]->Text, GetVarI(words[1]->Text) + (first == CmdInc ? 1 : -1));
  } else if (first == CmdErase) {
    if (IsName(words, 1)) {
      // Deleting a variable may end the frame too, and Print is a member; the words belong to the
      // caller's list.
      const Vek::Watch lives(frameLife_);
      DeleteVar(words[1]->Text);
      if (lives.Lives()) Print("%s removed.", words[1]->Text.CStr());
    }
  } else if (first == CmdHelp) {
    for (const char* help : kHelpLines) Print("%s", help);
  } else if (first == CmdInfo) {
    Print("Info available on IMAGES, SOUND.");
  } else if (first == CmdSound) {
    Print("%d sounds loaded", SoundCount());
  } else if (first == CmdPlay) {
    if (IsNumber(words, 1)) PlaySound(words[1]->Value.Int);
  } else if (first == CmdLoop) {
    if (IsNumber(words, 1)) LoopSound(words[1]->Value.Int);
  } else if (first == CmdStop) {
    if (words.size() == 1) {
      StopAllSounds();
    } else if (IsNumber(words, 1)) {
      StopSound(words[1]->Value.Int);
    }
  } else if (first == CmdToggle) {
    ToggleFullscreen();
  } else if (first == CmdQuit) {
    // Posted, not sent, so this command returns through the console code before the window handles
    // the close.
    PostMessageA(GetHWND(), WM_CLOSE, 0, 0);
  } else if (first == Vek::Tokenizer::UnknownCharacter) {
    Print("Syntax error.");
  } else {
    // The whole line goes out, not the split words, so listeners see its blanks and arguments as
    // entered.
    PostEvent(line.CStr(), RondelEvent::ConsoleCommand, 0, 0, 0, 0);
  }
}

// The image commands must be tried before the base class, which answers every line starting with
// CmdInfo with its general text.
void Rondel2d::HandleCommand(TokenList& tokens, const Vek::string& line) {
  const std::vector<const Token*> words = Words(tokens);
  if (!words.empty() && words[0]->Type == CmdInfo && words.size() > 1 && words[1]->Type == imagesCommand_) {
    GFXPage* page = GetPage();
    Print("Page Depth %d", page != nullptr ? static_cast<int>(page->Depth()) : 0);
    return;
  }
  if (!words.empty() && words[0]->Type == imagesCommand_) {
    for (const auto& [name, image] : images_) {
      if (image == nullptr) {
        Print("%s = NULL", name.CStr());
      } else {
        // The number after the name is the image's address in decimal, widened so that a 64-bit
        // pointer is not cut.
        Print("%s = %lld (%dx%dx%d)", name.CStr(), static_cast<long long>(reinterpret_cast<std::intptr_t>(image)),
              static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()),
              static_cast<int>(image->GetDepth()));
      }
    }
    Print("%d images loaded", static_cast<int>(images_.size()));
    return;
  }
  Rondel::HandleCommand(tokens, line);
}

void Rondel2d::DrawConsole() {
  GFXPage* page = GetPage();
  if (consoleFont_ == nullptr || page == nullptr) return;
  const int resy = settings_.GetVarI("resy");
  int y = 4;
  for (const Vek::string& text : Lines()) {
    // Keeps the lines clear of the input row. With resy 480 the last one is drawn at 439 and the
    // input at 465.
    if (y >= resy - 30) break;
    consoleFont_->PrintText(page, 4, y, text, 0x1000);
    y += 15;
  }
  Vek::string input = Vek::string(">") + consoleInput_;
  // The masked count runs from 0 to 1023, so the underscore shows for about half of every 1024 ms.
  if ((GetTickCount() & 0x3FF) > 512) input += '_';
  consoleFont_->PrintText(page, 4, resy - 15, input, 1);
}

// Draws each character on a scratch page of the current page's depth and copies it into an image
// of its own. If that page cannot be made, the font exists but has no letters.
void Rondel2d::CreateConsoleFont() {
  consoleFont_ = new Vek::Font();
  GFXPage* current = GetPage();
  const unsigned depth = current != nullptr ? current->Depth() : pageDepth_;
  GDIPage page;
  if (!page.Create(GetHWND(), 640, 480, depth)) return;
  HDC dc = page.GetDC();
  HFONT font = CreateFontA(12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "Arial");
  HGDIOBJ previous = SelectObject(dc, font);
  for (unsigned code = 1; code <= 255; ++code) {
    const char text[2] = {static_cast<char>(code), '\0'};
    // The opaque dark pass at 0,0 also wipes the previous character from row and column 0, which
    // the pass at 1,1 does not cover. White comes last and transparent, so the shadow stays
    // visible around it.
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, 0x141414);
    SetBkColor(dc, 0);
    TextOutA(dc, 0, 0, text, 1);
    TextOutA(dc, 1, 1, text, 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0xFFFFFF);
    TextOutA(dc, 0, 0, text, 1);
    SIZE size{};
    GetTextExtentPointA(dc, text, 1, &size);
    auto* letter = new Vek::Graphic::Image(static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy), page.Depth(),
                                           0, 0);
    letter->GetImage(&page, 0, 0);
    consoleFont_->SetLetter(code, letter);
  }
  // GDI does not free a font that is still selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, previous);
  DeleteObject(font);
}
