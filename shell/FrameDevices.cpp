// The frame's device services: the sound service it sets up and the input
// service it creates, owns and relays.
//
// The device library does not offer its input and sound services yet; until
// it does, the frame starts without an input service and reports that no
// sound is available, as a sound service without a device would.
#include "shell/Rondel.h"

bool Rondel::SetUpSound() {
  Print("No sound available.");
  soundInitialised_ = true;
  return true;
}

bool Rondel::SetUpInput() { return true; }
void Rondel::ReleaseInput() {
  input_ = nullptr;
  inputCreated_ = false;
}
void Rondel::UpdateInput() {}
bool Rondel::InputKeyPressedOnce(int) { return false; }
bool Rondel::InputAltPressed() { return false; }
int Rondel::InputMouseX() { return 0; }
int Rondel::InputMouseY() { return 0; }
int Rondel::SoundCount() { return 0; }
void Rondel::PlaySound(int) {}
void Rondel::LoopSound(int) {}
void Rondel::StopSound(int) {}
void Rondel::StopAllSounds() {}
int Rondel::LoadSound(const char*, bool) { return 0; }
