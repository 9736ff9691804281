#include "core/game/controls.h"

#include "tests/game/scenario.h"

namespace quorvex::scenario {
namespace {

// Virtual keys of the default bindings.
constexpr int Up = 38, Right = 39, Down = 40, Left = 37, Enter = 13;
constexpr int Home = 36, PageUp = 33;  // spell keys 1 and 2
constexpr int Key1 = 49, Key3 = 51, Key5 = 53;

constexpr uint16_t MoveOnly(int dir) { return MakeInputWord(InputMoveOnly, dir); }

// One player standing on an open level, with the default key bindings; the
// instance acts as a client unless a test makes it the host.
struct Reader {
  Scenario s;
  Controls controls;
  KeyBindings bindings;

  explicit Reader(bool host = false) {
    s.Start(Campaign({}, {"S 0 0 5 5"}));
    s.g.IsHost = host;
  }

  KeyResult Press(int vk) {
    PressKey(controls.keyboard, vk);
    return ReadKeys(s.g, controls, bindings, KeyCall::Press, true);
  }
  void Release(int vk) { ReleaseKey(controls.keyboard, vk); }
  KeyResult Poll(bool connected = true) {
    return ReadKeys(s.g, controls, bindings, KeyCall::TimerPoll, connected);
  }
  TPlayer& P() { return s.Player(); }
  TMazeObject& Figure() { return s.Figure(); }
};

// A key event (press or release) or a timer poll, with the direction the
// figure faces afterwards.
enum class Op { Press, Release, Poll };
struct DirectionCase {
  Op op;
  int vk;
  int dir;
};

TEST(Controls, NewerDirectionOverridesTheHeldOneWhileBothAreHeld) {
  const std::vector<std::vector<DirectionCase>> sequences = {
      // Right, then Up as well; releasing Up goes back to Right.
      {{Op::Press, Right, DirRight}, {Op::Press, Up, DirUp}, {Op::Poll, 0, DirUp},
       {Op::Release, Up, DirUp}, {Op::Poll, 0, DirRight}, {Op::Release, Right, DirRight},
       {Op::Poll, 0, NoDirection}},
      // Up, then Left: the newer key wins whatever its number.
      {{Op::Press, Up, DirUp}, {Op::Press, Left, DirLeft}, {Op::Release, Left, DirLeft},
       {Op::Poll, 0, DirUp}},
      // Releasing the older key hands over to the newer one for good.
      {{Op::Press, Left, DirLeft}, {Op::Press, Down, DirDown}, {Op::Release, Left, DirDown},
       {Op::Poll, 0, DirDown}, {Op::Press, Up, DirUp}, {Op::Release, Up, DirUp},
       {Op::Poll, 0, DirDown}},
      // Two newer keys at once: the higher-numbered of them.
      {{Op::Press, Up, DirUp}, {Op::Press, Enter, InPlaceDirection},
       {Op::Press, Right, InPlaceDirection}, {Op::Release, Enter, InPlaceDirection},
       {Op::Poll, 0, DirRight}},
  };
  for (size_t n = 0; n < sequences.size(); ++n) {
    Reader r;
    for (size_t i = 0; i < sequences[n].size(); ++i) {
      const DirectionCase& c = sequences[n][i];
      if (c.op == Op::Press) r.Press(c.vk);
      if (c.op == Op::Release) r.Release(c.vk);
      if (c.op == Op::Poll) r.Poll();
      EXPECT_EQ(r.Figure().dir, c.dir) << "sequence " << n << ", event " << i;
    }
  }
}

TEST(Controls, SelectionKeysToggleAndOtherKeysClear) {
  struct Case {
    int vk;
    bool release;  // release the key right after pressing it
    int selected;  // afterwards
  };
  // Weapon key 3 twice selects, then clears; Q clears; spell key 2 selects
  // -2; the Right arrow (a direction, nothing else held) keeps the selection.
  const std::vector<Case> cases = {
      {Key3, true, 3},   {Key3, true, 0},      {Key3, true, 3},  {'Q', true, 0},
      {PageUp, true, -2}, {Key1, true, 1},     {Right, false, 1}, {Key5, true, 5},
      {Key5, false, 5},  {Key5, false, 5},
  };
  Reader r;
  for (size_t i = 0; i < cases.size(); ++i) {
    const KeyResult result = r.Press(cases[i].vk);
    EXPECT_TRUE(result.consumed) << "press " << i;
    EXPECT_FALSE(result.send) << "press " << i;
    if (cases[i].release) r.Release(cases[i].vk);
    EXPECT_EQ(r.P().selected, cases[i].selected) << "press " << i;
  }
}

TEST(Controls, WeaponKeysBeatSpellKeysAndHigherNumbersWin) {
  Reader r;
  PressKey(r.controls.keyboard, Home);
  r.Press(Key3);
  EXPECT_EQ(r.P().selected, 3);
  r.Release(Key3);
  r.Release(Home);
  r.Press(Home);  // spell key 1 ...
  EXPECT_EQ(r.P().selected, -1);
  PressKey(r.controls.keyboard, PageUp);
  r.Press(Key5);  // ... with spell key 2 held as well
  EXPECT_EQ(r.P().selected, 5);
  r.Press(Key1);  // with 5 still held: 5 again, which toggles off
  EXPECT_EQ(r.P().selected, 0);
}

TEST(Controls, InputWordCarriesDirectionAndSelectedKind) {
  struct Case {
    int selected;
    int wand2;
    std::array<int32_t, 10> slots;
    uint16_t word;  // with Right held
  };
  const std::array<int32_t, 10> plain{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::array<int32_t, 10> bound{0, 1, 6, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<Case> cases = {
      {0, -1, plain, MoveOnly(DirRight)},
      {3, -1, plain, MakeInputWord(2, DirRight)},
      {3, -1, bound, MakeInputWord(6, DirRight)},       // weapon key 3 fires kind 6
      {-2, 4, plain, MakeInputWord(4, DirRight)},       // spell slot 2 holds kind 4
      {-2, -1, plain, MoveOnly(DirRight)},              // an empty spell slot moves only
      {11, -1, plain, MoveOnly(DirRight)},              // a script's out-of-range selection
      {-6, 4, plain, MoveOnly(DirRight)},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Reader r;
    r.P().selected = cases[i].selected;
    r.P().wand2 = cases[i].wand2;
    r.P().weapon_slots = cases[i].slots;
    PressKey(r.controls.keyboard, Right);
    const KeyResult result = r.Poll();
    EXPECT_EQ(result.word, cases[i].word) << "case " << i;
    EXPECT_EQ(static_cast<uint16_t>(r.P().input), cases[i].word) << "case " << i;
    EXPECT_EQ(r.Figure().dir, DirRight) << "case " << i;
    EXPECT_EQ(r.Figure().w, InputWeapon(cases[i].word) == InputMoveOnly ? -1 : InputWeapon(cases[i].word))
        << "case " << i;
  }
}

TEST(Controls, ClientSendsOnTimerPollsWithADirectionOrEveryHundredTicks) {
  struct Case {
    int key;  // 0: no key held
    int32_t tick;
    KeyCall call;
    bool connected;
    bool send;
  };
  const std::vector<Case> cases = {
      {0, 100, KeyCall::TimerPoll, true, true},     {0, 101, KeyCall::TimerPoll, true, false},
      {0, 0, KeyCall::TimerPoll, true, true},       {0, 99, KeyCall::TimerPoll, true, false},
      {0, 110, KeyCall::TimerPoll, true, false},    {0, 1300, KeyCall::TimerPoll, true, true},
      {Up, 101, KeyCall::TimerPoll, true, true},    {Enter, 7, KeyCall::TimerPoll, true, true},
      {Up, 101, KeyCall::TimerPoll, false, false},  {0, 200, KeyCall::TimerPoll, false, false},
      {Up, 100, KeyCall::WorldStep, true, false},   {Up, 100, KeyCall::Press, true, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Reader r;
    r.s.g.TickCount = cases[i].tick;
    if (cases[i].key != 0) PressKey(r.controls.keyboard, cases[i].key);
    const KeyResult result = ReadKeys(r.s.g, r.controls, r.bindings, cases[i].call, cases[i].connected);
    EXPECT_EQ(result.send, cases[i].send) << "case " << i;
    const uint16_t expected = cases[i].key == Up ? MoveOnly(DirUp)
                              : cases[i].key == Enter ? MoveOnly(InPlaceDirection)
                                                      : MoveOnly(NoDirection);
    EXPECT_EQ(result.word, expected) << "case " << i;
  }
}

TEST(Controls, DeadFigureIgnoresKeysButConsumesThem) {
  Reader r;
  r.P().selected = 3;
  r.Figure().act = act_destroy;
  r.Figure().dir = DirLeft;
  const KeyResult press = r.Press(Right);
  EXPECT_TRUE(press.consumed);
  r.Press(Key1);
  r.s.g.TickCount = 100;
  const KeyResult poll = r.Poll();
  EXPECT_FALSE(poll.send);
  EXPECT_EQ(poll.word, NoInput);
  EXPECT_EQ(r.P().selected, 3);
  EXPECT_EQ(r.P().input, -1);
  EXPECT_EQ(r.Figure().dir, DirLeft);
  EXPECT_EQ(r.Figure().act, act_destroy);
}

TEST(Controls, KeysPassThroughWithoutARunningGameOrLocalPlayer) {
  Reader stopped;
  stopped.s.g.GameRunning = false;
  EXPECT_FALSE(stopped.Press(Key3).consumed);
  EXPECT_EQ(stopped.P().selected, 0);

  Reader server;
  server.s.g.LocalPlayer = nullptr;
  EXPECT_FALSE(server.Press(Right).consumed);
  EXPECT_FALSE(server.Poll().send);
  EXPECT_EQ(server.Figure().dir, 0);
}

TEST(Controls, HostKeyPressOnlySelectsAndItsPollBuildsTheWord) {
  Reader r(true);
  const KeyResult press = r.Press(Right);
  EXPECT_TRUE(press.consumed);
  r.Press(Key3);
  EXPECT_EQ(r.P().selected, 3);
  EXPECT_EQ(r.P().input, -1);  // no word from a key press on the host
  EXPECT_EQ(r.Figure().dir, 0);

  const KeyResult step = ReadKeys(r.s.g, r.controls, r.bindings, KeyCall::WorldStep, true);
  EXPECT_FALSE(step.send);
  EXPECT_EQ(step.word, MakeInputWord(2, DirRight));
  const KeyResult poll = r.Poll();
  EXPECT_TRUE(poll.send);
  EXPECT_EQ(static_cast<uint16_t>(r.P().input), MakeInputWord(2, DirRight));
}

TEST(Controls, HostActionStreakStopsTheFigureAndClearsARepeatedSelection) {
  struct Case {
    bool host;
    int32_t streak;
    int selectedAfter;  // weapon key 3 pressed again with Right held
    int actAfter;       // the figure had act_shoot before the press
  };
  const std::vector<Case> cases = {
      {true, 1, 0, act_none},
      {true, 0, 3, act_shoot},
      {false, 0, 3, act_shoot},
      {false, 2, 0, act_shoot},  // a client only meets the selection rule
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    Reader r(cases[i].host);
    r.P().selected = 3;
    r.s.g.machine.ActionStreak = cases[i].streak;
    r.Figure().act = act_shoot;
    PressKey(r.controls.keyboard, Right);
    r.Press(Key3);
    EXPECT_EQ(r.P().selected, cases[i].selectedAfter) << "case " << i;
    EXPECT_EQ(r.Figure().act, cases[i].actAfter) << "case " << i;
  }
}

TEST(Controls, KeysBoundWithModifiersAreNeverHeld) {
  Reader r;
  r.bindings.WeaponKeys[0] = Key1 + 8192;  // Shift+1
  r.bindings.DirectionKeys[1] = 0;         // no key for right
  r.Press(Key1);
  EXPECT_EQ(r.P().selected, 0);
  r.Press(Right);
  r.Poll();
  EXPECT_EQ(r.Figure().dir, NoDirection);
  EXPECT_FALSE(KeyHeld(r.controls.keyboard, 0));
  PressKey(r.controls.keyboard, 300);  // no such virtual key: ignored
  ReleaseAllKeys(r.controls.keyboard);
  EXPECT_FALSE(KeyHeld(r.controls.keyboard, Key1));
}

TEST(Controls, HeldDirectionSurvivesIntoTheNextGame) {
  Reader r;
  r.Press(Right);
  r.Press(Up);
  EXPECT_EQ(r.controls.HeldDirection, DirRight);
  Reader next;
  next.controls = r.controls;
  next.Poll();
  EXPECT_EQ(next.Figure().dir, DirUp);
}

}  // namespace
}  // namespace quorvex::scenario
