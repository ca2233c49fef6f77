// The framework's settings chunk, its reaction to setting changes, and the
// key bindings.
#include <algorithm>
#include <cstdint>

#include "core/ChunkFile.h"
#include "core/MemoryStream.h"
#include "gamebase/Framework.h"
#include "gamebase/TableStream.h"

namespace Vek::Gamebase {

namespace {

// A library name from stored settings: only a bare file name is taken, so
// settings cannot point the framework at a library outside the application
// folder; anything else reads as empty (the default library).
Vek::string BareLibraryName(const Vek::string& name) {
  const char* text = name.CStr();
  for (std::uint32_t i = 0; i < name.Length(); ++i)
    if (text[i] == '\\' || text[i] == '/' || text[i] == ':' || text[i] == '\0') return Vek::string();
  if (std::string_view(text, name.Length()).find("..") != std::string_view::npos) return Vek::string();
  return name;
}

}  // namespace

bool Framework::SaveSettings(IIOStream& stream) {
  // The chunk takes its whole size at once: appended piece by piece, each
  // append would copy everything before it.
  const std::uint64_t names = std::uint64_t{inputLibraryName_.Length()} + soundLibraryName_.Length() +
                              musicLibraryName_.Length() + spareLibraryName_.Length();
  const std::uint64_t size = 4 + 8 * std::uint64_t{bindings_.size()} + 2 * 4 + 4 * 4 + names + 11 * 4;
  Vek::IO::FileChunk chunk(kSettingsChunk);
  chunk.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX)));
  chunk.AppendU32(static_cast<std::uint32_t>(bindings_.size()));
  for (const auto& [id, key] : bindings_) {
    chunk.AppendU32(id);
    chunk.AppendU32(key);
  }
  chunk.AppendU32(static_cast<std::uint32_t>(fxVolume_));
  chunk.AppendU32(static_cast<std::uint32_t>(musicVolume_));
  chunk.AppendString(inputLibraryName_);
  chunk.AppendString(soundLibraryName_);
  chunk.AppendString(musicLibraryName_);
  chunk.AppendString(spareLibraryName_);
  chunk.AppendU32(static_cast<std::uint32_t>(displayMode_.Width));
  chunk.AppendU32(static_cast<std::uint32_t>(displayMode_.Height));
  chunk.AppendU32(static_cast<std::uint32_t>(displayMode_.Depth));
  chunk.AppendU32(displayMode_.FullScreen ? 1 : 0);
  chunk.AppendU32(optionFlag_ ? 1 : 0);
  chunk.AppendU32(static_cast<std::uint32_t>(windowRect_.Left));
  chunk.AppendU32(static_cast<std::uint32_t>(windowRect_.Top));
  chunk.AppendU32(static_cast<std::uint32_t>(windowRect_.Right) - static_cast<std::uint32_t>(windowRect_.Left));
  chunk.AppendU32(static_cast<std::uint32_t>(windowRect_.Bottom) - static_cast<std::uint32_t>(windowRect_.Top));
  chunk.AppendU32(static_cast<std::uint32_t>(windowMode_.Width));
  chunk.AppendU32(static_cast<std::uint32_t>(windowMode_.Height));
  return chunk.Write(stream);
}

bool Framework::LoadSettings(IIOStream& stream) {
  ResetBindings();
  Vek::IO::FileChunk chunk;
  if (!chunk.Read(stream) || chunk.Id() != kSettingsChunk) return false;

  // Every count and length is checked against the bytes left: a short or
  // forged chunk reads its missing fields as 0 and never makes room for
  // what it merely announces.
  MemoryStream data = chunk.ToMemoryStream();
  Vek::Database::TableReader reader(data);
  auto field = [&]() {
    std::uint32_t value = 0;
    reader.ReadU32(value);
    return value;
  };
  auto signedField = [&]() { return static_cast<std::int32_t>(field()); };
  auto text = [&]() {
    Vek::string value;
    reader.ReadText(value);
    return value;
  };

  std::uint32_t count = 0;
  if (reader.ReadU32(count) && reader.Holds(count, 8)) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t id = field();
      SetBinding(id, field());
    }
  } else if (count > 0) {
    // More pairs announced than the data holds: nothing after them can be
    // told apart from a pair, so the rest reads as missing.
    std::uint32_t skip = 0;
    while (reader.ReadU32(skip)) {
    }
  }
  fxVolume_ = signedField();
  musicVolume_ = signedField();
  inputLibraryName_ = BareLibraryName(text());
  soundLibraryName_ = BareLibraryName(text());
  musicLibraryName_ = BareLibraryName(text());
  spareLibraryName_ = BareLibraryName(text());
  displayMode_.Width = signedField();
  displayMode_.Height = signedField();
  displayMode_.Depth = signedField();
  displayMode_.FullScreen = field() == 1;
  optionFlag_ = field() == 1;
  windowRect_.Left = signedField();
  windowRect_.Top = signedField();
  windowRect_.Right = static_cast<std::int32_t>(static_cast<std::uint32_t>(windowRect_.Left) + field());
  windowRect_.Bottom = static_cast<std::int32_t>(static_cast<std::uint32_t>(windowRect_.Top) + field());
  if (windowRect_.Right == windowRect_.Left) windowRect_ = tRect{0, 0, displayMode_.Width, displayMode_.Height};
  windowMode_.Width = signedField();
  windowMode_.Height = signedField();
  if (windowMode_.Width == 0) {
    windowMode_ = displayMode_;
    windowMode_.FullScreen = false;
  }
  SetVarI("FX.Volume", fxVolume_);
  SetVarI("Music.Volume", musicVolume_);
  return true;
}

void Framework::OnRegistryChange(LocalRegistryEvent, const Vek::string& name) {
  if (name == Vek::string("FX.Volume")) {
    fxVolume_ = GetVarI(name);
    if (sound_) sound_->SetMasterVolume(static_cast<std::uint32_t>(fxVolume_), 1);
  } else if (name == Vek::string("Music.Volume")) {
    musicVolume_ = GetVarI(name);
    if (music_) music_->SetVolume(static_cast<std::uint32_t>(musicVolume_));
  } else if (name == Vek::string("GUI.Language")) {
    database_.SetLanguage(static_cast<std::uint32_t>(GetVarI(name)));
  }
}

void Framework::ResetBindings() {
  bindings_.clear();
  musicVolume_ = 80;
  fxVolume_ = 100;
}

std::uint32_t Framework::KeyBinding(std::uint32_t id) const {
  auto it = bindings_.find(id);
  return it == bindings_.end() ? 0 : it->second;
}

bool Framework::IsBoundKeyDown(std::uint32_t id) const {
  auto it = bindings_.find(id);
  return it != bindings_.end() && input_ && input_->VKeyPressed(it->second);
}

bool Framework::IsBoundKeyPressedOnce(std::uint32_t id) const {
  auto it = bindings_.find(id);
  return it != bindings_.end() && input_ && input_->ReleasedVKeyPressed(it->second);
}

}  // namespace Vek::Gamebase
