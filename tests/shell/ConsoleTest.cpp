/*
 * Drives the frame's text console as a user would, by sending key messages to its window, and
 * reads the results from its line list, input line, variables and events. The fixture starts the
 * frame and opens the console, so each test can type at once. Commands run inside SendMessageA, so
 * their output can be read straight after Enter; events and closing need their queue or a pass to
 * be run first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/FrameSupport.h"

namespace {

using ShellTest::FrameTest;
using ShellTest::TestFrame;

class ConsoleTest : public FrameTest {
 protected:
  // The order matters: the window must exist before it can take characters, and the console starts
  // closed, so a single toggle opens it.
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(frame.Init());
    frame.EventProducer<RondelEvent>::AddListener(&frame);
    frame.ToggleConsole();
  }
  void Type(const std::string& text) {
    // Unsigned, so that a byte above 127 is not sign-extended into a huge WPARAM.
    for (unsigned char c : text) SendMessageA(frame.GetHWND(), WM_CHAR, c, 0);
  }
  void Enter(const std::string& line) {
    Type(line);
    SendMessageA(frame.GetHWND(), WM_CHAR, 13, 0);
  }
  // Gives the lines added after the list had `count` entries. This works by position, so it holds
  // only while no older line is dropped from the front.
  std::vector<std::string> LinesSince(size_t count) {
    std::vector<std::string> out;
    size_t i = 0;
    for (const auto& line : frame.Lines()) {
      if (i++ >= count) out.emplace_back(line.CStr());
    }
    return out;
  }
  TestFrame frame;
};

TEST_F(ConsoleTest, TheInputLineTakesTwoHundredCharactersBackspaceAndRecall) {
  Type(std::string(201, 'x'));
  EXPECT_EQ(frame.ConsoleInput().Length(), 200u);
  frame.ToggleConsole();
  Type("y");  // closed: typing goes nowhere
  EXPECT_EQ(frame.ConsoleInput().Length(), 200u);
  frame.ToggleConsole();
  // Five more backspaces than there are characters: on an empty line they must do nothing.
  for (int i = 0; i < 205; ++i) SendMessageA(frame.GetHWND(), WM_CHAR, 8, 0);
  EXPECT_EQ(frame.ConsoleInput().Length(), 0u);
  const size_t before = frame.Lines().size();
  SendMessageA(frame.GetHWND(), WM_CHAR, 13, 0);  // empty: nothing
  SendMessageA(frame.GetHWND(), WM_CHAR, 7, 0);   // other control characters: ignored
  EXPECT_EQ(frame.Lines().size(), before);
  Enter("set a 5");
  EXPECT_EQ(frame.LastConsoleLine(), Vek::string("set a 5"));
  EXPECT_EQ(frame.ConsoleInput().Length(), 0u);
  // F3 brings back the last entered line for editing, without running it.
  SendMessageA(frame.GetHWND(), WM_KEYDOWN, VK_F3, 0);
  EXPECT_EQ(frame.ConsoleInput(), Vek::string("set a 5"));
}

// Each entered line is echoed with a ">" in front, and its answer, if it has one, follows. A
// variable that does not exist counts from 0, so two "inc lives" give 2, while speed goes from 5
// to 4. "set" with just a name prints that value; "set" alone lists all of them.
TEST_F(ConsoleTest, VariableCommandsActOnTheFramesOwnStore) {
  size_t mark = frame.Lines().size();
  Enter("set speed 5");
  EXPECT_EQ(frame.GetVar("speed"), Vek::string("5"));
  EXPECT_FALSE(frame.Settings().HasVar("speed"));
  Enter("inc lives");
  Enter("inc lives");
  Enter("dec speed");
  Enter("set speed");
  Enter("set");
  Enter("erase lives");
  Enter("set 7 8");  // no name: nothing
  EXPECT_EQ(frame.GetVarI("speed"), 4);
  EXPECT_FALSE(frame.HasVar("lives"));
  const std::vector<std::string> expected = {">set speed 5", ">inc lives",   ">inc lives",     ">dec speed",
                                             ">set speed",   "speed=4",      ">set",           "lives = 2",
                                             "speed = 4",    ">erase lives", "lives removed.", ">set 7 8"};
  EXPECT_EQ(LinesSince(mark), expected);
}

TEST_F(ConsoleTest, InfoHelpImagesSyntaxErrorsAndUnknownLines) {
  frame.AddImage("logo", new Vek::Graphic::Image(4, 2, 16));
  const size_t mark = frame.Lines().size();
  Enter("info");
  Enter("info sound");
  Enter("info images");
  Enter("images");
  Enter("sound");
  Enter("stop word");
  Enter("?");
  Enter("   ");
  // "info" lines take two entries each, echo and answer. "images" takes three, 6 to 8, so the
  // answer to "sound" is at 10. "stop word" adds only its echo at 11, which puts the answer to "?"
  // at 13.
  const std::vector<std::string> lines = LinesSince(mark);
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[1], "Info available on IMAGES, SOUND.");
  EXPECT_EQ(lines[3], "Info available on IMAGES, SOUND.");
  EXPECT_EQ(lines[5], "Page Depth " + std::to_string(frame.WindowPage()->Depth()));
  EXPECT_EQ(lines[7].substr(0, 7), "logo = ");
  EXPECT_NE(lines[7].find("(4x2x16)"), std::string::npos);
  EXPECT_EQ(lines[8], "1 images loaded");
  EXPECT_EQ(lines[10], "0 sounds loaded");
  EXPECT_EQ(lines[11], ">stop word");
  EXPECT_EQ(lines[13], "Syntax error.");
  const size_t help = frame.Lines().size();
  Enter("help");
  const std::vector<std::string> helpLines = LinesSince(help);
  ASSERT_EQ(helpLines.size(), 21u);
  // The help text is in a one-byte encoding, where F6 is "ö" and FC is "ü".
  EXPECT_EQ(helpLines[6], " -Variable l\xF6schen");
  // Split in two because "b" and "e" are hex digits and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(helpLines[8],
            " -dumpt alle (\xFC"
            "ber den Frame) geladenen Bilder");
  EXPECT_EQ(helpLines[20], " -beendet das Programm");
  // Delivers and drops what the earlier lines queued, so that only the event of "jump high" can be
  // found below.
  frame.ProcessListenerQueues();
  frame.events.clear();
  Enter("jump high");
  frame.ProcessListenerQueues();
  bool found = false;
  for (const auto& e : frame.events) {
    if (e.type == RondelEvent::ConsoleCommand) {
      EXPECT_EQ(e.text, Vek::string("jump high"));
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(ConsoleTest, QuitClosesTheWindowAndToggleSwitchesTheDisplay) {
  // The full-screen size that "toggle" switches to.
  frame.Settings().SetVarI("fs_resx", 640);
  frame.Settings().SetVarI("fs_resy", 480);
  Enter("toggle");
  EXPECT_TRUE(frame.IsFullscreen());
  Enter("toggle");
  EXPECT_FALSE(frame.IsFullscreen());
  Enter("quit");
  frame.RunPass();
  EXPECT_TRUE(frame.IsQuitting());
}

// Lines are 15 rows apart from row 4 on, so the eighteenth starts at 4 + 17 * 15 = 259. A
// nineteenth would start at 274, and the input line stands at 285.
TEST_F(ConsoleTest, TheOverlayShowsEighteenLinesAndTheInputLineOnA300RowPage) {
  for (int i = 0; i < 40; ++i) frame.Print("line %d", i);
  Type("abc");
  ASSERT_NE(frame.ConsoleFont(), nullptr);
  ASSERT_NE(frame.ConsoleFont()->GetLetter('A'), nullptr);
  Vek::Graphic::GFXPage* page = frame.GetPage();
  // Mapped to the page's own pixel format, since GetPixel's values are compared with it.
  const unsigned black = page->MapColor(0);
  page->Box(0, 0, page->Width() - 1, page->Height() - 1, black, true);
  frame.DrawConsole();
  auto rowHasText = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 200; ++x)
        if (page->GetPixel(x, y) != black) return true;
    return false;
  };
  EXPECT_TRUE(rowHasText(4, 16));      // the first line
  EXPECT_TRUE(rowHasText(259, 271));   // the eighteenth
  EXPECT_FALSE(rowHasText(274, 284));  // no nineteenth
  EXPECT_TRUE(rowHasText(285, 297));   // the input line
}

}  // namespace
