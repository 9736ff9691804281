// The window side of a network session: the main window, the settings and
// the lobby over a host session whose own client talks to it over loopback,
// as the program wires them, with the game timer driven by the test.
#include "ui/window_view.h"

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "core/game/controls.h"
#include "core/game/world_hash.h"
#include "core/replay/replay_format.h"
#include "core/replay/replay_run.h"
#include "core/rules/damage.h"
#include "net/session.h"
#include "tests/net/net_fixture.h"
#include "tests/ui/ui_support.h"
#include "core/world/player_items.h"
#include "ui/ending_screen.h"
#include "ui/game_view.h"
#include "ui/lobby_window.h"
#include "ui/settings_window.h"

namespace quorvex {
namespace {

using nettest::PumpFor;
using nettest::PumpUntil;

constexpr int VkRight = 39;

// A host session over the main window's game, seen through the window view.
struct WindowSession {
  test::Window w;
  TSetups settings{w.main.game(), w.main.game().GameDir, std::nullopt, w.dir.PathOf("password.key"), &w.main};
  WindowView& view = w.host;
  std::unique_ptr<Session> session;
  std::unique_ptr<TMPForm> lobby;

  // campaign, script: the bytes of map/t.mmc and its script, when given.
  explicit WindowSession(const std::string& campaign = "", const std::string& script = "") {
    if (!campaign.empty()) w.dir.Write("map/t.mmc", campaign);
    if (!script.empty()) w.dir.Write("map/t.mmc.txt", script);
    SessionOptions options;
    options.port = 0;
    options.manualTimers = true;
    session = std::make_unique<Session>(w.main.game(), view, options);
    // The lobby is attached after the campaign is open, so that opening it
    // does not wait for a user in the lobby.
    session->OpenCampaign(w.Campaign().toStdString());
    lobby = std::make_unique<TMPForm>(*session, "", &w.main);
    view.Attach(*lobby, settings);
    w.main.SetKeyBindings(&settings.Keys());
    QObject::connect(&w.main, &TMain::RestartRequested, &w.main, [this] { session->N2Click(true); });
    QObject::connect(&w.main, &TMain::RestartMapRequested, &w.main, [this] { view.RestartMap(); });
    QObject::connect(&w.main, &TMain::PauseRequested, &w.main, [this] { view.TogglePause(); });
  }
  ~WindowSession() { session.reset(); }

  Game& game() { return w.main.game(); }

  // The map's description at a game start waits in a box: close it.
  static QPointer<QTimer> CloseDescription() {
    return test::AnswerNextDialog([](QWidget* dialog) {
      if (auto* box = qobject_cast<QDialog*>(dialog)) box->accept();
    });
  }

  // Host mode and "Начать игру" for a single player "Ann".
  bool StartSinglePlayer() {
    session->form.name = "Ann";
    session->SetMode(LobbyMode::Host);
    if (!PumpUntil([&] { return session->received.slot_count == 1; })) return false;
    QPointer<QTimer> answer = CloseDescription();
    session->DoStartClick();
    // The box shows once the start is over; answered, its poll is gone.
    const bool started =
        PumpUntil([&] { return answer.isNull() && game().LocalPlayer != nullptr && session->GameTimerRunning(); });
    delete answer;
    return started;
  }

  TMazeObject* Figure() { return game().objects.Get(game().LocalPlayer->obj); }

  // One timer event of the host: it polls the keys and sends its input, and
  // the tick comes back over the own client, which steps the world.
  bool Tick() {
    const int32_t before = game().TickCount;
    session->Timer1Timer(true);
    return PumpUntil([&] { return game().TickCount != before; });
  }
};

// Every 100th tick the window's reader sends the input word to the host even
// with no key held (the word then says: nothing held), so that the host
// knows the player is still there; between those ticks only a held
// direction is sent.
TEST(WindowView, InputGoesToTheHostEveryHundredthTickWithNothingHeld) {
  WindowSession s;
  ASSERT_TRUE(s.StartSinglePlayer());
  TPlayer& ann = *s.game().LocalPlayer;
  const struct {
    int32_t tick;
    bool rightHeld;
    bool sent;
  } cases[] = {
      {201, false, false},
      {300, false, true},  // nothing held, a multiple of 100
      {301, false, false},
      {301, true, true},  // a held direction goes out on any tick
      {1000, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tick " << c.tick << (c.rightHeld ? " Right held" : ""));
    if (c.rightHeld) {
      PressKey(s.w.main.controls().keyboard, VkRight);
    } else {
      ReleaseAllKeys(s.w.main.controls().keyboard);
    }
    s.game().TickCount = c.tick;
    // The host takes any input of a player as a sign of life: idle goes to 0.
    ann.idle = 1000;
    ASSERT_TRUE(s.Tick());
    if (c.sent) {
      EXPECT_TRUE(PumpUntil([&] { return ann.idle < 1000; }, 3000)) << "no input reached the host";
    } else {
      PumpFor(150);
      EXPECT_GE(ann.idle, 1000) << "an input reached the host";
    }
  }
  ReleaseAllKeys(s.w.main.controls().keyboard);
}

// The reader's poll as the session gets it: a word for a living figure,
// 0xFFFF included; nothing for a destroyed one.
TEST(WindowView, PollGivesTheEmptyWordButNothingForADeadFigure) {
  WindowSession s;
  ASSERT_TRUE(s.StartSinglePlayer());
  ReleaseAllKeys(s.w.main.controls().keyboard);
  const std::optional<KeyPoll> idle = s.view.PollKeys(s.game(), true);
  ASSERT_TRUE(idle.has_value());
  EXPECT_EQ(idle->word, 0xFFFF);
  EXPECT_EQ(idle->direction, -1);

  PressKey(s.w.main.controls().keyboard, VkRight);
  const std::optional<KeyPoll> right = s.view.PollKeys(s.game(), true);
  ASSERT_TRUE(right.has_value());
  EXPECT_EQ(right->direction, 1);
  EXPECT_EQ(right->word, 0xFFF9);

  s.Figure()->act = act_destroy;
  EXPECT_FALSE(s.view.PollKeys(s.game(), true).has_value());
  s.game().GameRunning = false;
  EXPECT_FALSE(s.view.PollKeys(s.game(), true).has_value());
  ReleaseAllKeys(s.w.main.controls().keyboard);
}

// Counts the pixels of a rectangle where the shown picture differs from the
// level's, and how many of those are near white (writing).
struct Difference {
  int changed = 0;
  int white = 0;
};
Difference Compare(const QImage& shown, const QImage& level, const QRect& area) {
  Difference d;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb a = shown.pixel(x, y);
      if ((a & 0xFFFFFF) == (level.pixel(x, y) & 0xFFFFFF)) continue;
      ++d.changed;
      if (qRed(a) > 200 && qGreen(a) > 200 && qBlue(a) > 200) ++d.white;
    }
  }
  return d;
}

// A single player's death stops the game; the view then says so, over the
// level, until "Начать заново" (Space) starts a new game. The notice is the
// window's alone: the level picture and the world stay as they are.
TEST(WindowView, SinglePlayerDeathShowsTheGameOverNotice) {
  WindowSession s;
  ASSERT_TRUE(s.StartSinglePlayer());
  ASSERT_TRUE(s.Tick());
  EXPECT_TRUE(s.w.main.gameView()->Notice().isEmpty());
  EXPECT_FALSE(SinglePlayerGameOver(s.game(), s.session->GameTimerRunning()));

  TMazeObject source = *s.Figure();
  TakeDamage(s.game(), *s.Figure(), 1000, source);
  ASSERT_EQ(s.Figure()->act, act_destroy);
  ASSERT_TRUE(s.Tick());
  ASSERT_FALSE(s.session->GameTimerRunning()) << "the world step stops a single player's game at death";
  EXPECT_TRUE(s.game().GameRunning);
  EXPECT_TRUE(SinglePlayerGameOver(s.game(), false));

  const uint64_t hash = WorldHash(s.game());
  const QImage shown = s.w.main.gameView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage level = s.w.main.gameView()->Picture().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(WorldHash(s.game()), hash) << "the notice changed the world";
  EXPECT_EQ(s.w.main.gameView()->Notice(), GameOverNotice());
  ASSERT_EQ(GameOverNotice().size(), 3);
  EXPECT_EQ(GameOverNotice()[0], QString::fromUtf8("Игра окончена"));
  EXPECT_TRUE(GameOverNotice()[1].contains(QString::fromUtf8("«Начать заново»")));
  EXPECT_TRUE(GameOverNotice()[2].contains(QString::fromUtf8("«Начать карту заново»")));
  ASSERT_EQ(shown.size(), QSize(GameView::PictureWidth, GameView::PictureHeight));
  // Over the middle of the view a band with white writing; above and below
  // it the level as drawn.
  const int middle = GameView::PictureHeight / 2;
  const Difference band = Compare(shown, level, QRect(0, middle - 60, GameView::PictureWidth, 120));
  EXPECT_GT(band.changed, 0);
  EXPECT_GT(band.white, 100);
  const Difference top = Compare(shown, level, QRect(0, 0, GameView::PictureWidth, 100));
  const Difference bottom = Compare(shown, level, QRect(0, GameView::PictureHeight - 100, GameView::PictureWidth, 100));
  EXPECT_EQ(top.changed, 0);
  EXPECT_EQ(bottom.changed, 0);

  // Space: "Начать заново" starts a new game, and the notice goes.
  QPointer<QTimer> answer = WindowSession::CloseDescription();
  const QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  EXPECT_TRUE(s.w.main.FormKeyDown(space));
  ASSERT_TRUE(PumpUntil([&] { return answer.isNull() && s.session->GameTimerRunning(); }, 10000));
  delete answer;
  ASSERT_TRUE(s.Tick());
  EXPECT_NE(s.Figure()->act, act_destroy);
  EXPECT_FALSE(SinglePlayerGameOver(s.game(), s.session->GameTimerRunning()));
  s.w.main.gameView()->grab();
  EXPECT_TRUE(s.w.main.gameView()->Notice().isEmpty());
}

// After a single player's death, M ("Начать карту заново") starts the map
// again with a new figure, as the menu item does.
TEST(WindowView, MStartsTheMapAgainAfterADeath) {
  WindowSession s;
  ASSERT_TRUE(s.StartSinglePlayer());
  ASSERT_TRUE(s.Tick());
  ASSERT_TRUE(s.w.main.actionRestartMap()->isEnabled());
  EXPECT_EQ(s.w.main.actionRestartMap()->text(), QString::fromUtf8("Начать карту заново"));
  TMazeObject source = *s.Figure();
  TakeDamage(s.game(), *s.Figure(), 1000, source);
  ASSERT_TRUE(s.Tick());
  ASSERT_TRUE(SinglePlayerGameOver(s.game(), s.session->GameTimerRunning()));
  const uint32_t serial = s.game().LocalPlayer->serial;

  QPointer<QTimer> answer = WindowSession::CloseDescription();
  const QKeyEvent m(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
  EXPECT_TRUE(s.w.main.FormKeyDown(m));
  ASSERT_TRUE(PumpUntil([&] { return answer.isNull() && s.session->GameTimerRunning(); }, 10000));
  delete answer;
  ASSERT_NE(s.game().LocalPlayer, nullptr);
  EXPECT_NE(s.game().LocalPlayer->serial, serial);
  EXPECT_EQ(s.game().CurrentMapIndex, 0);
  ASSERT_TRUE(s.Tick());
  EXPECT_NE(s.Figure()->act, act_destroy);
  EXPECT_EQ(s.Figure()->x, 5);
  s.w.main.gameView()->grab();
  EXPECT_TRUE(s.w.main.gameView()->Notice().isEmpty());
}

// P (or Pause) holds a single player's game: the host's timer events step
// nothing and the view says "Пауза"; P again lets the game go on.
TEST(WindowView, PHoldsTheGameAndShowsThePause) {
  WindowSession s;
  ASSERT_TRUE(s.StartSinglePlayer());
  ASSERT_TRUE(s.Tick());
  PressKey(s.w.main.controls().keyboard, VkRight);
  struct Press {
    Qt::Key key;
    bool paused;
  };
  for (const Press& press : {Press{Qt::Key_P, true}, Press{Qt::Key_P, false}, Press{Qt::Key_Pause, true},
                             Press{Qt::Key_Pause, false}}) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << press.key << (press.paused ? " pauses" : " resumes"));
    const QKeyEvent key(QEvent::KeyPress, press.key, Qt::NoModifier);
    EXPECT_TRUE(s.w.main.FormKeyDown(key));
    EXPECT_EQ(s.session->Paused(), press.paused);
    s.w.main.gameView()->grab();
    EXPECT_EQ(s.w.main.gameView()->Notice(), press.paused ? PauseNotice() : QStringList());
    const int32_t tick = s.game().TickCount;
    const int32_t x = s.Figure()->x;
    if (press.paused) {
      for (int i = 0; i < 5; ++i) s.session->Timer1Timer(true);
      PumpFor(60);
      EXPECT_EQ(s.game().TickCount, tick);
      EXPECT_EQ(s.Figure()->x, x);
    } else {
      for (int i = 0; i < 8; ++i) ASSERT_TRUE(s.Tick());
      EXPECT_GT(s.Figure()->x, x);
    }
  }
  ReleaseAllKeys(s.w.main.controls().keyboard);
  EXPECT_EQ(PauseNotice().value(0), QString::fromUtf8("Пауза"));
}

// The goal of the campaign's last map, reached alone, ends the campaign: a
// panel over the view shows the player's own counters, and "Начать заново"
// opens the campaign in the lobby again.
TEST(WindowView, TheLastGoalShowsTheEndingWithThePlayersCounters) {
  WindowSession s(scenario::Campaign({}, {"O 24 0 7 5 0 0 0 0 0 0", "S 0 0 5 5"}));
  ASSERT_TRUE(s.StartSinglePlayer());
  Game& g = s.game();
  TPlayer& ann = *g.LocalPlayer;
  ann.gold = 37;
  ann.a[ItemSuicide] = 1;
  ann.a[ItemOtherDeath] = 2;
  ann.a[ItemKill] = 4;
  EndingScreen* ending = s.view.endingScreen();
  ASSERT_NE(ending, nullptr);
  PressKey(s.w.main.controls().keyboard, VkRight);
  // The host clears the tick count as its own client leaves in the goal's
  // step: the ending counts the steps before it.
  int32_t ticksBefore = 0;
  for (int n = 0; n < 40 && s.session->GameTimerRunning(); ++n) {
    EXPECT_TRUE(ending->isHidden());
    ticksBefore = g.TickCount;
    ASSERT_TRUE(s.Tick());
  }
  ReleaseAllKeys(s.w.main.controls().keyboard);
  ASSERT_FALSE(s.session->GameTimerRunning());
  ASSERT_EQ(ann.a[ItemWin], 1);
  ASSERT_FALSE(ending->isHidden());
  const QStringList lines = ending->Lines();
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], QString::fromUtf8("Кампания пройдена!"));
  EXPECT_EQ(lines[1], QString::fromUtf8("«Test»"));
  ASSERT_GT(ticksBefore, 0);
  EXPECT_EQ(lines[2], QString::fromUtf8("Время игры: ") + PlayedTimeText(int64_t{ticksBefore} * g.machine.Speed));
  EXPECT_EQ(lines[3], QString::fromUtf8("Смертей: 3"));
  EXPECT_EQ(lines[4], QString::fromUtf8("Убийств: 4"));
  EXPECT_EQ(lines[5], QString::fromUtf8("Золото: 37"));
  // 2 for the goal and 4 for the kills, less 2 for the other deaths and 2 for the suicide.
  EXPECT_EQ(lines[6], QString::fromUtf8("Очки: 2"));
  EXPECT_EQ(ending->restartButton()->text(), QString::fromUtf8("Начать заново"));
  EXPECT_EQ(ending->openButton()->text(), QString::fromUtf8("Открыть кампанию..."));

  // The lobby opens on the same campaign; the ending goes.
  // The lobby waits without being modal: it is closed from a poll inside its wait.
  bool lobbyShown = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
    if (!s.lobby->isVisible()) return;
    lobbyShown = true;
    poll.stop();
    s.lobby->reject();
  });
  poll.start();
  ending->restartButton()->click();
  ASSERT_TRUE(PumpUntil([&] { return lobbyShown && !s.lobby->isVisible(); }));
  EXPECT_FALSE(g.GameRunning);
  EXPECT_TRUE(ending->isHidden());
  EXPECT_EQ(g.CampaignPath, s.w.Campaign().toStdString());
}

TEST(WindowView, PlayedTimeReadsAsMinutesAndHours) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00"}, {999, "0:00"}, {70070, "1:10"}, {59 * 60000 + 59000, "59:59"}, {3723000, "1:02:03"},
      {36000000, "10:00:00"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(PlayedTimeText(ms), QString::fromUtf8(text)) << ms;
}

// A network game does not stop at a death (the player comes back), and a
// client never stops it: no notice there.
TEST(WindowView, NoGameOverNoticeWhileTheGameGoesOn) {
  WindowSession s;
  ASSERT_TRUE(s.StartSinglePlayer());
  Game& g = s.game();
  s.Figure()->act = act_destroy;
  EXPECT_TRUE(SinglePlayerGameOver(g, false));
  EXPECT_FALSE(SinglePlayerGameOver(g, true)) << "the timer still runs: the respawn comes";
  g.IsHost = false;
  EXPECT_FALSE(SinglePlayerGameOver(g, false));
  g.IsHost = true;
  g.GameRunning = false;
  EXPECT_FALSE(SinglePlayerGameOver(g, false));
  g.GameRunning = true;
  s.Figure()->act = act_none;
  EXPECT_FALSE(SinglePlayerGameOver(g, false));
}

// The window paints after every step, and its paint draws animation pauses
// from the game's generator: the game's recording must replay all the same.
TEST(WindowView, AGamePaintedInTheWindowIsRecordedAsItWasPlayed) {
  auto bytes = [](const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  };
  const std::string arena = test::BuiltGameDir() + "/map/arena_coliseum.mmc";
  WindowSession s(bytes(arena), bytes(arena + ".txt"));
  // On screen, so that the step's repaint paints; the open dialog of the
  // first show is cancelled (the session has the campaign open already).
  QPointer<QTimer> cancel = test::AnswerNextDialog([](QWidget* dialog) {
    if (auto* box = qobject_cast<QDialog*>(dialog)) box->reject();
  });
  s.w.main.show();
  ASSERT_TRUE(PumpUntil([&] { return cancel.isNull(); }));
  ASSERT_TRUE(s.StartSinglePlayer());
  for (int n = 1; n <= 60; ++n) {
    if (n % 20 == 1) {
      ReleaseAllKeys(s.w.main.controls().keyboard);
      PressKey(s.w.main.controls().keyboard, VkRight + 1 - n / 20);
    }
    ASSERT_TRUE(s.Tick()) << n;
  }
  const std::string path = s.session->RecordingPath();
  s.session->StopRecording();
  const Replay replay = ReadReplayFile(path);
  EXPECT_EQ(replay.steps, 60);
  ReplayRun run(replay, test::ShippedCatalogue(), s.w.Campaign().toStdString());
  run.RunTo(60);
  EXPECT_EQ(run.StepsDone(), 60);
  EXPECT_EQ(run.HashesChecked(), 3);
  EXPECT_FALSE(run.Mismatch().has_value()) << run.Mismatch()->what;
}

}  // namespace
}  // namespace quorvex
