// A controller fed event by event beside a keyboard typing the same game
// keys: both games read the same input words and selections. And the
// controllers as SDL gives them (a virtual one): how often they are read, and
// only while the game's window is active.
#include "ui/pad_reader.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "core/game/controls.h"
#include "tests/game/scenario.h"
#include "tests/ui/ui_support.h"
#include "ui/pad_input.h"

namespace quorvex {
namespace {

using scenario::Campaign;
using scenario::Scenario;

// One side of the comparison: a running game and its key reader's state.
struct Side {
  Side() {
    s.Start(Campaign({}, {"S 0 0 5 10"}));
    for (int kind = 0; kind < 7; ++kind) s.Player().w[static_cast<size_t>(kind)] = 5;
  }
  // A key down or up as the main window gives it to the reader.
  void Key(int vk, bool down) {
    if (!down) {
      ReleaseKey(controls.keyboard, vk);
      return;
    }
    PressKey(controls.keyboard, vk);
    ReadKeys(s.g, controls, keys, KeyCall::Press, false);
  }
  uint16_t Word() { return ReadKeys(s.g, controls, keys, KeyCall::TimerPoll, false).word; }

  Scenario s;
  Controls controls;
  KeyBindings keys;
};

// A step of the comparison: what the controller does, and the same done on the keyboard.
struct Event {
  const char* what;
  std::function<void(PadReader&)> pad;
  std::vector<std::pair<int, bool>> keys;  // virtual key, down
};

constexpr int Up = 38, Right = 39, Enter = 13, Home = 36, PageUp = 33, One = 49, Two = 50, Three = 51, Zero = 48;

void Compare(const std::vector<Event>& events, const PadBindings& bindings, const KeyBindings& keys) {
  Side keyboard, controller;
  keyboard.keys = keys;
  controller.keys = keys;
  PadReader reader({[&controller](int vk, bool down) { controller.Key(vk, down); },
                    [&controller] { return controller.s.Player().selected; }},
                   &controller.keys);
  reader.SetBindings(bindings);
  for (const Event& e : events) {
    e.pad(reader);
    for (const auto& [vk, down] : e.keys) keyboard.Key(vk, down);
    EXPECT_EQ(controller.Word(), keyboard.Word()) << e.what;
    EXPECT_EQ(controller.s.Player().selected, keyboard.s.Player().selected) << e.what;
    EXPECT_EQ(controller.controls.keyboard.down, keyboard.controls.keyboard.down) << e.what;
  }
}

Event Button(const char* what, PadControl c, bool down, std::vector<std::pair<int, bool>> keys) {
  return {what, [c, down](PadReader& r) { r.Control(c, down); }, std::move(keys)};
}

TEST(PadReader, DefaultButtonsTypeThePlayersKeys) {
  const std::vector<Event> events = {
      Button("pad right", PadControl::DPadRight, true, {{Right, true}}),
      Button("pad right again (no change)", PadControl::DPadRight, true, {}),
      Button("pad right up", PadControl::DPadRight, false, {{Right, false}}),
      Button("X: weapon key 1", PadControl::X, true, {{One, true}}),
      Button("X up", PadControl::X, false, {{One, false}}),
      {"stick right: fires weapon 1", [](PadReader& r) { r.Stick(30000, 2000); }, {{Right, true}}},
      {"stick on up: up instead", [](PadReader& r) { r.Stick(-1000, -32000); }, {{Right, false}, {Up, true}}},
      {"stick in the dead zone", [](PadReader& r) { r.Stick(5000, -5000); }, {{Up, false}}},
      Button("RB: next weapon", PadControl::RightShoulder, true, {{Two, true}, {Two, false}}),
      Button("RB up", PadControl::RightShoulder, false, {}),
      Button("RB again: weapon 3", PadControl::RightShoulder, true, {{Three, true}, {Three, false}}),
      Button("RB up", PadControl::RightShoulder, false, {}),
      Button("LB: back to 2", PadControl::LeftShoulder, true, {{Two, true}, {Two, false}}),
      Button("LB up", PadControl::LeftShoulder, false, {}),
      Button("A: in place", PadControl::A, true, {{Enter, true}}),
      Button("A up", PadControl::A, false, {{Enter, false}}),
      {"LT pulled: spell 1", [](PadReader& r) { r.Trigger(PadControl::LeftTrigger, 30000); }, {{Home, true}}},
      {"LT eased but still past half", [](PadReader& r) { r.Trigger(PadControl::LeftTrigger, 20000); }, {}},
      {"LT let go", [](PadReader& r) { r.Trigger(PadControl::LeftTrigger, 100); }, {{Home, false}}},
      {"RT: spell 2", [](PadReader& r) { r.Trigger(PadControl::RightTrigger, 32767); }, {{PageUp, true}}},
      {"RT let go", [](PadReader& r) { r.Trigger(PadControl::RightTrigger, 0); }, {{PageUp, false}}},
      // Pad and stick both hold up: the key stays down until both let go.
      Button("pad up", PadControl::DPadUp, true, {{Up, true}}),
      {"and stick up", [](PadReader& r) { r.Stick(0, -30000); }, {}},
      Button("pad up let go", PadControl::DPadUp, false, {}),
      {"stick back", [](PadReader& r) { r.Stick(0, 0); }, {{Up, false}}},
      Button("start does nothing", PadControl::Start, true, {}),
      Button("Y: weapon key 2 held", PadControl::Y, true, {{Two, true}}),
      {"the controller goes away", [](PadReader& r) { r.ReleaseAll(); }, {{Two, false}}},
  };
  Compare(events, PadBindings{}, KeyBindings{});
}

// The player's own keys and buttons: the controller follows both.
TEST(PadReader, FollowsChangedKeysAndButtons) {
  KeyBindings keys;
  keys.DirectionKeys = {'W', 'D', 'S', 'A', ' '};
  keys.WeaponKeys[9] = 'Q';
  keys.SpellKeys[0] = 16384 + 'Z';  // Ctrl+Z: never held, so nothing to press
  PadBindings pad;
  pad.actions[static_cast<size_t>(PadControl::B)] = PadFirstWeapon + 9;
  pad.actions[static_cast<size_t>(PadControl::X)] = PadFirstSpell;
  pad.actions[static_cast<size_t>(PadControl::A)] = PadNothing;
  const std::vector<Event> events = {
      Button("pad up: W", PadControl::DPadUp, true, {{'W', true}}),
      Button("pad up let go", PadControl::DPadUp, false, {{'W', false}}),
      Button("B: weapon key 10", PadControl::B, true, {{'Q', true}}),
      Button("B up", PadControl::B, false, {{'Q', false}}),
      Button("X: a spell on Ctrl+Z", PadControl::X, true, {}),
      Button("X up", PadControl::X, false, {}),
      Button("A: nothing", PadControl::A, true, {}),
      Button("LB from weapon 10: weapon 9", PadControl::LeftShoulder, true, {{'9', true}, {'9', false}}),
      Button("RB from 9: 10", PadControl::RightShoulder, true, {{'Q', true}, {'Q', false}}),
      Button("RB up", PadControl::RightShoulder, false, {}),
      Button("RB from 10 round to 1", PadControl::RightShoulder, true, {{One, true}, {One, false}}),
  };
  Compare(events, pad, keys);
}

TEST(PadReader, WeaponChangeFromNoWeapon) {
  for (const auto& [control, vk] : {std::pair{PadControl::RightShoulder, One}, std::pair{PadControl::LeftShoulder, Zero}}) {
    Compare({Button("change", control, true, {{vk, true}, {vk, false}})}, PadBindings{}, KeyBindings{});
  }
}

// A controller with no device behind it: SDL's virtual one, whose buttons
// the test presses. Made after a PadInput (which starts SDL's controllers).
class VirtualPad {
 public:
  VirtualPad()
      : index_(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0)) {
    EXPECT_GE(index_, 0) << SDL_GetError();
  }
  ~VirtualPad() { Unplug(); }
  void Unplug() {
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }
  // Once the game has opened the controller.
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
    ASSERT_NE(joystick, nullptr) << "the controller is not open";
    SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
  }

 private:
  int index_;
};

// The keys a controller pressed and let go, and a window of the game's.
struct PadFixture {
  PadFixture() { ShowWindow(true); }
  // The game's window takes the focus, or gives it up to another program's.
  void ShowWindow(bool active) {
    if (active) {
      window.show();
      window.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    } else {
      window.close();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::focusWindow() != nullptr, active);
  }

  QApplication& app = test::App();
  std::vector<std::pair<int, bool>> keys;
  KeyBindings bindings;
  PadReader reader{{[this](int vk, bool down) { keys.emplace_back(vk, down); }, [] { return 0; }}, &bindings};
  QWidget window;
};

using Keys = std::vector<std::pair<int, bool>>;

// Without a controller the game looks for one about once a second; with one
// attached it reads it every few milliseconds, until it goes away.
TEST(PadInput, ReadsOftenOnlyWhileAControllerIsAttached) {
  PadFixture f;
  PadInput input(f.reader);
  ASSERT_TRUE(input.Available());
  input.Poll();
  ASSERT_EQ(input.Count(), 0) << "a controller is plugged into this machine";
  EXPECT_EQ(input.Interval(), PadInput::WaitingInterval);
  VirtualPad pad;
  input.Poll();
  EXPECT_EQ(input.Count(), 1);
  EXPECT_EQ(input.Interval(), PadInput::ReadingInterval);
  pad.Unplug();
  input.Poll();
  EXPECT_EQ(input.Count(), 0);
  EXPECT_EQ(input.Interval(), PadInput::WaitingInterval);
  EXPECT_GT(PadInput::WaitingInterval, 10 * PadInput::ReadingInterval);
}

// A controller acts on the game only while the game's window is active: a
// button held as the game goes to the background is let go, buttons pressed
// meanwhile do nothing (then or after), and the controller is read rarely.
TEST(PadInput, IgnoredWhileTheGameIsInTheBackground) {
  PadFixture f;
  PadInput input(f.reader);
  ASSERT_TRUE(input.Available());
  VirtualPad pad;
  input.Poll();
  ASSERT_EQ(input.Count(), 1);

  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  input.Poll();
  EXPECT_EQ(f.keys, (Keys{{Enter, true}})) << "A in the active window";

  f.ShowWindow(false);
  input.Poll();
  EXPECT_EQ(f.keys, (Keys{{Enter, true}, {Enter, false}})) << "A let go as the window lost the focus";
  EXPECT_EQ(input.Interval(), PadInput::WaitingInterval);
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  pad.Button(SDL_CONTROLLER_BUTTON_X, true);
  input.Poll();
  EXPECT_EQ(f.keys.size(), 2u) << "buttons in the background";

  f.ShowWindow(true);
  input.Poll();
  EXPECT_EQ(f.keys.size(), 2u) << "a button pressed in the background, after the window came back";
  EXPECT_EQ(input.Interval(), PadInput::ReadingInterval);
  pad.Button(SDL_CONTROLLER_BUTTON_X, false);
  input.Poll();
  pad.Button(SDL_CONTROLLER_BUTTON_X, true);
  input.Poll();
  EXPECT_EQ(f.keys, (Keys{{Enter, true}, {Enter, false}, {One, true}})) << "X in the active window again";
}

}  // namespace
}  // namespace quorvex
