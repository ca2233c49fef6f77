// The frame's device services: the sound service it sets up and the input
// service it creates, owns and relays to its own bus.
#include "core/Environment.h"
#include "core/WADFile.h"
#include "devices/DXInput.h"
#include "devices/DXSound.h"
#include "devices/InputEvent.h"
#include "devices/InputPresses.h"
#include "devices/WinInput.h"
#include "shell/Rondel.h"

class Rondel::InputRelay : public EventListener<Ostra::tInputEvent> {
 public:
  explicit InputRelay(Rondel& frame) : frame_(frame) {}
  // Every input event goes to the frame's bus; its text stays behind.
  bool HandleEvent(const Ostra::tInputEvent& event) override {
    frame_.PostEvent("rondel", RondelEvent::InputEvent, event.type, event.param1, event.param2, 0);
    return false;
  }

 private:
  Rondel& frame_;
};

bool Rondel::SetUpSound() {
  DXSound& sound = DXSound::Instance();
  if (!sound.Initialize(Vek::Service::Environment::Instance(), 16)) {
    Print("Sound initialization failed.");
    return false;
  }
  Print(sound.IsInitialized() ? "Sound initialized." : "No sound available.");
  soundInitialised_ = true;
  return true;
}

bool Rondel::SetUpInput() {
  Ostra::OsBasicInput* input;
  if (flags_ & FlagWindowsInput)
    input = new Ostra::CWinInput;
  else
    input = new Ostra::CDXInput;
  input_ = input;
  Vek::IEnvironment* env = Vek::Service::Environment::Instance();
  // A failed start keeps the object as the frame's input; Shutdown releases it.
  if (!input->Initialize(env)) return false;
  env->SetService("Input", input);
  input->TaskValue = 1000;
  if (!inputRelay_) inputRelay_ = new InputRelay(*this);
  input->AddListener(inputRelay_);
  inputCreated_ = true;
  return true;
}

// Runs whether or not the window still exists: the input service's Release
// takes its window hook out of the handler chain in either case. It runs
// before "Input" leaves the environment, because a service removed from the
// environment no longer reaches the chain it hooked, and a hook left behind
// would call the deleted service at the window's next message.
void Rondel::ReleaseInput() {
  if (input_) {
    if (inputRelay_) input_->RemoveListener(inputRelay_);
    input_->Release();
    Vek::IEnvironment* env = Vek::Service::Environment::Instance();
    if (env->GetService("Input") == static_cast<Vek::IService*>(input_)) env->RemoveService("Input");
    delete input_;
  }
  input_ = nullptr;
  inputCreated_ = false;
  delete inputRelay_;
  inputRelay_ = nullptr;
}

void Rondel::UpdateInput() {
  if (input_) input_->Update();
}
bool Rondel::InputKeyPressedOnce(int button) {
  return input_ && input_->ReleasedKeyPressed(static_cast<std::uint32_t>(button));
}
void Rondel::ForgetInputPresses() {
  if (input_) Ostra::ForgetPresses(*input_);
}
bool Rondel::InputKeyDown(int button) { return input_ && input_->KeyPressed(static_cast<std::uint32_t>(button)); }
bool Rondel::InputAltPressed() { return input_ && input_->AltPressed(); }
int Rondel::InputMouseX() { return input_ ? input_->MouseX() : 0; }
int Rondel::InputMouseY() { return input_ ? input_->MouseY() : 0; }
int Rondel::SoundCount() { return static_cast<int>(DXSound::Instance().SoundCount()); }
void Rondel::PlaySound(int id) { DXSound::Instance().Play(static_cast<std::uint32_t>(id), 0); }
void Rondel::LoopSound(int id) { DXSound::Instance().Loop(static_cast<std::uint32_t>(id)); }
void Rondel::StopSound(int id) { DXSound::Instance().Stop(static_cast<std::uint32_t>(id)); }
void Rondel::StopAllSounds() { DXSound::Instance().StopAll(); }
int Rondel::LoadSound(const char* file, bool is3D) {
  Vek::IO::FileStream stream = CWADFileSystem::Instance().OpenFile(file);
  return static_cast<int>(DXSound::Instance().LoadWave(stream, is3D, 1));
}
