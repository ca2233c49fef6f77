#include "game/Quillon.h"

#include "core/AppPath.h"
#include "core/ResourceStream.h"
#include "core/WADFile.h"
#include "devices/DXSound.h"
#include "devices/OsInput.h"
#include "game/GameStates.h"
#include "game/TextScreen.h"
#include "gui/GUIComponentDisplayer.h"
#include "platform/Resource.h"

namespace Game {

bool FrameKeys::KeyPressed(int button) {
  Ostra::OsInput* input = frame_.Input();
  return input != nullptr && input->KeyPressed(static_cast<std::uint32_t>(button));
}

bool FrameKeys::ReleasedKeyPressed(int button) {
  Ostra::OsInput* input = frame_.Input();
  return input != nullptr && input->ReleasedKeyPressed(static_cast<std::uint32_t>(button));
}

bool FrameKeys::ShiftPressed() {
  Ostra::OsInput* input = frame_.Input();
  return input != nullptr && input->ShiftPressed();
}

int FrameKeys::MouseButtons() {
  Ostra::OsInput* input = frame_.Input();
  return input != nullptr ? input->MouseButtons() : 0;
}

int FrameKeys::MouseX() {
  Ostra::OsInput* input = frame_.Input();
  return input != nullptr ? input->MouseX() : 0;
}

int FrameKeys::MouseY() {
  Ostra::OsInput* input = frame_.Input();
  return input != nullptr ? input->MouseY() : 0;
}

bool DeviceSounds::Play(int id) {
  if (id <= 0) return false;
  return DXSound::Instance().PlayChannel(static_cast<std::uint32_t>(id), -1, 0, 100, 0, 0, false);
}

}  // namespace Game

namespace {
// The first application object made, while it lives.
CQuillon*& FirstApp() {
  static CQuillon* app = nullptr;
  return app;
}

constexpr WORD kFontResource = 110;
constexpr WORD kIconGroup = 101;
constexpr WORD kDeathSound = 105;
constexpr WORD kPickupSound = 106;
constexpr WORD kMenuSound = 107;

std::uint32_t LoadSoundResource(WORD id) {
  return DXSound::Instance().LoadWaveResource(MAKEINTRESOURCEW(id), u"WAVE", 1);
}
}  // namespace

CQuillon::CQuillon() {
  if (FirstApp() == nullptr) FirstApp() = this;
}

CQuillon::~CQuillon() {
  if (FirstApp() == this) {
    FirstApp() = nullptr;
    Game::SetKeys(nullptr);
    Game::SetSounds(nullptr);
  }
}

CQuillon* CQuillon::Instance() { return FirstApp(); }

void CQuillon::ConvertFontToPage() {
  Vek::Graphic::GFXPage* page = GetPage();
  if (page != nullptr) Game::Screen().ConvertFont(page->Depth());
}

bool CQuillon::Init() {
  Game::CTextScreen& screen = Game::Screen();
  MemoryStream font = Win::Helpers::ResourceToStream(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kFontResource),
                                                     "WAVE");
  screen.LoadFont(font);
  applicationName_ = "Pelvora DX";
  iconId_ = kIconGroup;
  CWADFileSystem::Instance().AddSource(AppFile("").CStr());
  if (!Create2d(ScreenWidth, ScreenHeight, 16, FlagCaption)) return false;
  // Glyphs are recoloured with the page's own colour values: the glyph image
  // must be in the page's pixel format for those values to mean the same.
  ConvertFontToPage();

  Game::SoundIds& ids = Game::SoundId();
  ids.pickup = static_cast<int>(LoadSoundResource(kPickupSound));
  ids.death = static_cast<int>(LoadSoundResource(kDeathSound));
  ids.menu = static_cast<int>(LoadSoundResource(kMenuSound));
  ids.jump = static_cast<int>(DXSound::Instance().LoadWave(Misc::AppFilePath("jump.wav").CStr(), false, 1));
  Game::SetKeys(&keys_);
  Game::SetSounds(&sounds_);

  settings_.SetVarI("fs_resx", ScreenWidth);
  settings_.SetVarI("fs_resy", FullscreenHeight);
  settings_.SetVarF("frametime", 50000.0f);

  PushState(static_cast<Game::CGSMenu*>(Game::CGSMenu::Create()));
  // What components would send reaches the top state through the manager.
  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  displayer->RemoveListener(static_cast<EventListener<GUI::OutputEvent>*>(this));
  displayer->AddListener(static_cast<EventListener<GUI::OutputEvent>*>(this));
  return true;
}

void CQuillon::Exit() {
  while (!States().empty()) PopState();
  // The displayer outlives the run (it goes only at the process's exit,
  // before a static application would): it stops sending here now.
  GUIComponentDisplayer::Instance()->RemoveListener(static_cast<EventListener<GUI::OutputEvent>*>(this));
}

void CQuillon::UpdateFixed() {
  if ((flags_ & FlagConsole) != 0) return;
  if (GameState* state = CurrentState()) state->UpdateFixed();
  // A press no state took closes the window.
  if (Game::Keys().ReleasedKeyPressed(Game::Key::Escape)) PostClose();
}

void CQuillon::UpdateFrame(float elapsed) {
  UpdateStates(elapsed);
  GUIComponentDisplayer::Instance()->Update(elapsed);
}

bool CQuillon::Overdrawn() const {
  return CursorShown() || (flags_ & FlagConsole) != 0 || GUIComponentDisplayer::Instance()->GetFirstChild() != nullptr;
}

// A flip leaves the full-screen page holding an older frame, so only the
// window page can hold the last one.
bool CQuillon::HoldsLastFrame(const Vek::Graphic::GFXPage* page) {
  if (!drawn_.held || page != WindowPage() || drawn_.page != PagesMade() || drawn_.states != States().size() ||
      Overdrawn())
    return false;
  if (drawn_.steps == StepCount()) return true;
  if (!drawn_.keyed || !StackedPictures(pictures_) || pictures_ != drawn_.pictures) return false;
  drawn_.steps = StepCount();
  return true;
}

bool CQuillon::StackedPictures(std::vector<std::uint64_t>& keys) const {
  keys.clear();
  for (const auto* state : States()) {
    const auto* keyed = dynamic_cast<const Game::KeyedPicture*>(state);
    if (keyed == nullptr) return false;
    keys.push_back(keyed->PictureKey());
  }
  return true;
}

void CQuillon::DisplayFrame(Vek::Graphic::GFXPage* page) {
  if (page == nullptr) return;
  // The game's frames change only with its logic steps: a pass that ran
  // none, or only steps that left every stacked state's picture key as it
  // was, leaves the page as the last frame left it.
  if (HoldsLastFrame(page)) return;
  drawn_.held = page == WindowPage() && !Overdrawn();
  drawn_.page = PagesMade();
  drawn_.steps = StepCount();
  drawn_.states = States().size();
  drawn_.keyed = StackedPictures(drawn_.pictures);
  Game::CTextScreen& screen = Game::Screen();
  screen.SetPage(page);
  const bool bands = page->Width() == ScreenWidth && page->Height() == FullscreenHeight;
  if (bands) {
    // Both bands are black before the states draw: the map's row above the
    // text screen and its two rows below show in them.
    page->Box(0, 0, ScreenWidth - 1, BandHeight - 1, 0, true);
    page->Box(0, BandHeight + ScreenHeight, ScreenWidth - 1, FullscreenHeight - 1, 0, true);
    page->SetOffset(0, BandHeight);
  }
  DisplayStates(page);
  if (bands) page->SetOffset(0, 0);
  screen.SetPage(nullptr);
  // Components stand over the game screen, on the whole page.
  GUIComponentDisplayer* displayer = GUIComponentDisplayer::Instance();
  displayer->SetTargetPage(page);
  displayer->SetSize(page->Width(), page->Height());
  displayer->Display();
}

bool CQuillon::HandleEvent(const RondelEvent& event) {
  if (event.type == RondelEvent::DisplayChanged) {
    // The glyphs are made anew in the page's format.
    drawn_.held = false;
    ConvertFontToPage();
  }
  return false;
}

bool CQuillon::HandleEvent(const GUI::OutputEvent& event) {
  if (!States().empty()) States().back()->HandleGUIEvent(event);
  return false;
}

void CQuillon::FillArea(int x, int y, int width, int height, unsigned char glyph, unsigned char foreground,
                        unsigned char background) {
  drawn_.held = false;
  Game::CTextScreen& screen = Game::Screen();
  screen.SetPage(GetPage());
  screen.FillArea(x, y, width, height, glyph, foreground, background);
}

void CQuillon::PrintString(int x, int y, const char* text, unsigned char foreground, unsigned char background) {
  drawn_.held = false;
  Game::CTextScreen& screen = Game::Screen();
  screen.SetPage(GetPage());
  screen.PrintString(x, y, text, foreground, background);
}

int RunGame(CQuillon& app) {
  app.Run();
  return 0;
}
