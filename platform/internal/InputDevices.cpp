/*
 * Forwards device lists, attachment checks, state reads and force requests to the current host,
 * caching nothing here, and builds ready-made descriptions of a keyboard, a mouse and a joystick.
 * The builders fill a DeviceInfo through Control and leave its id at 0. A DeviceState holds one
 * value per control, so the order in which a builder adds controls matters to whoever pairs the
 * two.
 */
#include "platform/internal/InputDevices.h"

#include <algorithm>

#include "platform/host/Host.h"

namespace Platform::Input {
namespace {

// A key number and its label. The number is not the position in the table, which has gaps (83 is
// followed by 86). Keys with an E0 prefix have 0x80 added: Right Ctrl is 29 + 128 = 157.
struct Key {
  int key;
  const char* name;
};

// The keys of the usual 105-key board by scan-code number.
constexpr Key kKeys[] = {
    {1, "Esc"},         {2, "1"},
    {3, "2"},           {4, "3"},
    {5, "4"},           {6, "5"},
    {7, "6"},           {8, "7"},
    {9, "8"},           {10, "9"},
    {11, "0"},          {12, "-"},
    {13, "="},          {14, "Backspace"},
    {15, "Tab"},        {16, "Q"},
    {17, "W"},          {18, "E"},
    {19, "R"},          {20, "T"},
    {21, "Y"},          {22, "U"},
    {23, "I"},          {24, "O"},
    {25, "P"},          {26, "["},
    {27, "]"},          {28, "Enter"},
    {29, "Ctrl"},       {30, "A"},
    {31, "S"},          {32, "D"},
    {33, "F"},          {34, "G"},
    {35, "H"},          {36, "J"},
    {37, "K"},          {38, "L"},
    {39, ";"},          {40, "'"},
    {41, "`"},          {42, "Shift"},
    {43, "\\"},         {44, "Z"},
    {45, "X"},          {46, "C"},
    {47, "V"},          {48, "B"},
    {49, "N"},          {50, "M"},
    {51, ","},          {52, "."},
    {53, "/"},          {54, "Right Shift"},
    {55, "Num *"},      {56, "Alt"},
    {57, "Space"},      {58, "Caps Lock"},
    {59, "F1"},         {60, "F2"},
    {61, "F3"},         {62, "F4"},
    {63, "F5"},         {64, "F6"},
    {65, "F7"},         {66, "F8"},
    {67, "F9"},         {68, "F10"},
    {69, "Num Lock"},   {70, "Scroll Lock"},
    {71, "Num 7"},      {72, "Num 8"},
    {73, "Num 9"},      {74, "Num -"},
    {75, "Num 4"},      {76, "Num 5"},
    {77, "Num 6"},      {78, "Num +"},
    {79, "Num 1"},      {80, "Num 2"},
    {81, "Num 3"},      {82, "Num 0"},
    {83, "Num Del"},    {86, "<"},
    {87, "F11"},        {88, "F12"},
    {156, "Num Enter"}, {157, "Right Ctrl"},
    {181, "Num /"},     {183, "Prnt Scrn"},
    {184, "Right Alt"}, {197, "Pause"},
    {199, "Home"},      {200, "Up"},
    {201, "Page Up"},   {203, "Left"},
    {205, "Right"},     {207, "End"},
    {208, "Down"},      {209, "Page Down"},
    {210, "Insert"},    {211, "Delete"},
};

// Fields not passed in keep their ControlInfo defaults, so an absolute axis made here ranges from
// 0 to 65535. Callers set the key number or force flag on the result afterwards.
ControlInfo Control(std::string name, ControlKind kind, Axis axis = Axis::None) {
  ControlInfo c;
  c.name = std::move(name);
  c.kind = kind;
  c.axis = axis;
  return c;
}

}  // namespace

std::vector<DeviceInfo> Devices() { return Host::Current().InputDevices(); }

bool Attached(unsigned id) { return Host::Current().InputDeviceAttached(id); }

bool ReadState(unsigned id, DeviceState& state) { return Host::Current().ReadInputDevice(id, state); }

// Out-of-range magnitudes are clamped, not refused: a negative one becomes 0, which stops the
// force. The result is the host's answer.
bool SetForce(unsigned id, LONG magnitude) {
  return Host::Current().PlayForce(id, std::clamp<LONG>(magnitude, 0, Host::kFullForce));
}

DeviceInfo StandardKeyboard() {
  DeviceInfo d;
  d.type = DeviceType::Keyboard;
  d.name = "Keyboard";
  // Controls follow the table's order, so a key must be found by its key field, not by index: Esc
  // is control 0 but has key 1.
  for (const Key& k : kKeys) {
    ControlInfo c = Control(k.name, ControlKind::Button);
    c.key = k.key;
    d.controls.push_back(c);
  }
  return d;
}

DeviceInfo StandardMouse(int buttons) {
  DeviceInfo d;
  d.type = DeviceType::Mouse;
  d.name = "Mouse";
  d.controls.push_back(Control("X-axis", ControlKind::RelativeAxis, Axis::X));
  d.controls.push_back(Control("Y-axis", ControlKind::RelativeAxis, Axis::Y));
  d.controls.push_back(Control("Wheel", ControlKind::RelativeAxis, Axis::Z));
  // The three axes come first, so button i is control 3 + i. A count of zero or less adds no
  // buttons.
  for (int i = 0; i < buttons; ++i) d.controls.push_back(Control("Button " + std::to_string(i), ControlKind::Button));
  return d;
}

// Controls are laid out as axes, then hats, then buttons. With 2 axes, 1 hat and 4 buttons, the
// axes are controls 0 and 1, the hat is 2 and the buttons are 3 to 6.
DeviceInfo StandardJoystick(const std::string& name, int axes, int buttons, int hats, bool forceFeedback) {
  static const char* const kAxisNames[] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation"};
  static const Axis kAxes[] = {Axis::X, Axis::Y, Axis::Z, Axis::RX, Axis::RY, Axis::RZ};
  DeviceInfo d;
  d.type = DeviceType::Joystick;
  d.name = name;
  d.forceFeedback = forceFeedback;
  for (int i = 0; i < axes; ++i) {
    // The bound 6 is the length of both tables above, which must stay in step. Further axes become
    // sliders numbered from 0, so i = 7 gives "Slider 1".
    ControlInfo c = i < 6 ? Control(kAxisNames[i], ControlKind::AbsoluteAxis, kAxes[i])
                          : Control("Slider " + std::to_string(i - 6), ControlKind::AbsoluteAxis, Axis::Slider);
    c.forceFeedback = forceFeedback && i < 2;
    d.controls.push_back(c);
  }
  for (int i = 0; i < hats; ++i) d.controls.push_back(Control("Hat Switch " + std::to_string(i), ControlKind::Pov));
  for (int i = 0; i < buttons; ++i) d.controls.push_back(Control("Button " + std::to_string(i), ControlKind::Button));
  return d;
}

}  // namespace Platform::Input
