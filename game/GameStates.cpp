#include "game/GameStates.h"

#include <cstdint>

#include "core/CloneFactory.h"
#include "core/EventQueue.h"
#include "core/Format.h"
#include "game/Quillon.h"
#include "game/TextScreen.h"

namespace Game {
namespace {

template <class T>
T* Named(T* state, const char* name) {
  state->ClassName = name;
  return state;
}

// The editor maps the mouse into the text screen while the page is the
// full-screen one.
bool FullScreenPage() {
  CQuillon* app = CQuillon::Instance();
  if (app == nullptr) return false;
  StatePage* page = app->GetPage();
  return page != nullptr && page->Height() == 480;
}

}  // namespace

// The play state.

ICloneAble* CGSGame::Create() { return Named(new CGSGame(), "GSGame"); }
CGSGame::CGSGame() = default;
ICloneAble* CGSGame::Clone() { return Named(new CGSGame(*this), "GSGame"); }

void CGSGame::Init() {
  auto it = Parameters.find(Vek::string("LoadGame"));
  if (it == Parameters.end() || it->second != Vek::string("1")) return;
  // The player asked to resume: a new game shown instead says so (the reason
  // is in the log), and the file stays as it was.
  if (!session_.LoadGame(session_.savePath)) session_.Level().SetMessage("Game not loaded!");
}

// Each state's screen is drawn in layers, held until it is whole.
void CGSGame::Display(StatePage*) {
  const CTextScreen::HeldFrame held(Screen());
  session_.Draw();
}
void CGSGame::UpdateFixed() { session_.Step(); }

// The title menu.

ICloneAble* CGSMenu::Create() { return Named(new CGSMenu(), "GSMenu"); }
CGSMenu::CGSMenu() = default;
ICloneAble* CGSMenu::Clone() { return Named(new CGSMenu(*this), "GSMenu"); }
void CGSMenu::Display(StatePage*) {
  const CTextScreen::HeldFrame held(Screen());
  Draw();
}
void CGSMenu::UpdateFixed() { Step(); }

void CGSMenu::RequestChangeState(const char* target) {
  IEventQueue* queue = EventQueue::Instance();
  tGlobalEvent event;
  event.Type = queue->RegisterEvent("App.ChangeState");
  event.Text = target;
  if (!RequestFlag) {
    RequestFlag = true;
    const auto address = reinterpret_cast<std::uintptr_t>(static_cast<IGameState<StatePage>*>(this));
    event.Params[Vek::string("PopState")] =
        (Misc::CFormat(Vek::string("%1%")) % static_cast<unsigned long long>(address)).str();
  }
  queue->QueueEvent(event);
}

// The end screen.

ICloneAble* CGSDone::Create() { return Named(new CGSDone(), "GSDone"); }
CGSDone::CGSDone() = default;
ICloneAble* CGSDone::Clone() { return Named(new CGSDone(*this), "GSDone"); }
void CGSDone::Display(StatePage*) {
  const CTextScreen::HeldFrame held(Game::Screen());
  screen_.Draw();
}

void CGSDone::UpdateFixed() {
  if (!screen_.Step()) return;
  IGameStateManager<StatePage>* manager = Manager;
  auto* menu = Named(new CGSMenu(), "GSMenu");
  if (manager == nullptr) {
    delete menu;
    return;
  }
  // The end screen is gone after the pop: nothing of it is touched below.
  manager->PopState();
  manager->PushState(menu);
}

// The level editor.

ICloneAble* CGSEdit::Create() { return Named(new CGSEdit(), "GSEdit"); }
CGSEdit::CGSEdit() = default;
ICloneAble* CGSEdit::Clone() { return Named(new CGSEdit(*this), "GSEdit"); }
void CGSEdit::Display(StatePage*) {
  const CTextScreen::HeldFrame held(Screen());
  session_.Draw();
}
void CGSEdit::UpdateFixed() { session_.Step(FullScreenPage()); }

void RegisterStates() {
  CloneFactory& factory = CloneFactory::Instance();
  factory.RegisterClass(Vek::string("GSDone"), &CGSDone::Create, true);
  factory.RegisterClass(Vek::string("GSEdit"), &CGSEdit::Create, true);
  factory.RegisterClass(Vek::string("GSGame"), &CGSGame::Create, true);
  factory.RegisterClass(Vek::string("GSMenu"), &CGSMenu::Create, true);
}

namespace {
// The states are known by name before the program's main function runs.
const bool g_registered = (RegisterStates(), true);
}  // namespace

}  // namespace Game
