// The replay window: its controls move through a recording, forward and
// back, and it shows the chosen player's view.
#include "ui/replay_window.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "core/play/tick.h"
#include "core/replay/recorder.h"
#include "core/replay/replay_run.h"
#include "core/rules/start.h"
#include "tests/net/net_fixture.h"
#include "tests/support/recordings.h"
#include "tests/ui/ui_support.h"

namespace quorvex {
namespace {

constexpr int Ticks = 60;

// A recording of Ann (slot 0, this machine, side 1) walking right and Bob
// (side 2) walking left; where Ann's figure stood after each step.
struct Recorded {
  test::TempGameDir dir;
  std::string path = dir.PathOf("Log/walk.qvr");
  std::vector<std::pair<int32_t, int32_t>> annAt;

  Recorded() {
    dir.Write("map/walk.mmc", scenario::Campaign({}, {"O 7 0 10 3 5 0 0 0 0 0", "S 1 0 3 3", "S 2 0 30 15"}));
    HeadlessHost host;
    Game g(test::ShippedCatalogue(), host);
    g.GameDir = dir.Path();
    g.CampaignPath = dir.PathOf("map/walk.mmc");
    g.IsHost = true;
    g.GameRunning = true;
    g.SlotSockets[0] = 1;
    g.SlotSockets[1] = 2;
    LoadCampaign(g);
    ReplayRecorder recorder(path, ReplayHeaderOf(g, MachineKind::Host));
    GameSetup setup;
    setup.roster = {{"Ann", 1, 0, 1}, {"Bob", 2, 0, 2}};
    g.rng.seed = 3;
    recorder.Start(g, setup, false);
    StartGame(g, setup, false);
    recorder.Started(g);
    for (int n = 1; n <= Ticks; ++n) {
      TickMessage message;
      message.seed = 1000 + 70 * n;
      message.inputs[0] = static_cast<int16_t>(scenario::Move(n < 30 ? 1 : 2));
      message.inputs[1] = static_cast<int16_t>(scenario::Move(3));
      recorder.BeforeStep(g, message);
      WorldStep(g, message);
      recorder.AfterStep(g);
      const TMazeObject* ann = g.objects.Get(g.Players[0]->obj);
      annAt.emplace_back(ann->x, ann->y);
    }
    recorder.Close(g);
  }
};

std::pair<int32_t, int32_t> AnnIn(const ReplayWindow& w) {
  const Game& g = w.Run().game();
  const TMazeObject* ann = g.objects.Get(g.Players[0]->obj);
  return {ann->x, ann->y};
}

TEST(ReplayWindow, StepsJumpsForwardAndBackAndPlays) {
  test::App();
  Recorded r;
  ReplayWindow w(r.path, r.dir.Path(), test::ShippedCatalogue());
  EXPECT_EQ(w.Tick(), 0);
  EXPECT_EQ(w.LastTick(), Ticks);
  EXPECT_EQ(w.ShownPlayer(), 0);  // the recording machine's own player
  w.StepForward();
  EXPECT_EQ(w.Tick(), 1);
  EXPECT_EQ(AnnIn(w), r.annAt[0]);

  struct Jump {
    int32_t to;
    int32_t expected;
  };
  for (const Jump& j : {Jump{40, 40}, Jump{10, 10}, Jump{0, 0}, Jump{59, 59}, Jump{500, Ticks}, Jump{-3, 0}}) {
    w.JumpTo(j.to);
    EXPECT_EQ(w.Tick(), j.expected) << j.to;
    if (j.expected > 0) {
      EXPECT_EQ(AnnIn(w), r.annAt[j.expected - 1]) << j.to;
    }
    EXPECT_EQ(w.findChild<QSlider*>(QStringLiteral("ReplaySlider"))->value(), j.expected);
  }
  // The slider jumps as the user drags it.
  w.findChild<QSlider*>(QStringLiteral("ReplaySlider"))->setValue(25);
  EXPECT_EQ(w.Tick(), 25);
  EXPECT_EQ(AnnIn(w), r.annAt[24]);

  // At 8x the recording plays eight ticks in the time of one.
  w.SetSpeed(5);
  w.Play();
  EXPECT_TRUE(w.Playing());
  ASSERT_TRUE(nettest::PumpUntil([&] { return w.Tick() >= 35; }, 5000));
  w.Pause();
  EXPECT_FALSE(w.Playing());
  // Playing stops by itself at the end.
  w.JumpTo(Ticks - 2);
  w.Play();
  ASSERT_TRUE(nettest::PumpUntil([&] { return !w.Playing(); }, 5000));
  EXPECT_EQ(w.Tick(), Ticks);
  EXPECT_FALSE(w.Run().Mismatch().has_value()) << w.Run().Mismatch()->what;
  EXPECT_GE(w.Run().HashesChecked(), Ticks / ReplayHashEvery);
  EXPECT_EQ(w.PositionText(), QString::fromUtf8("Такт 60 из 60"));
}

// The slider stays where it is as the position's text grows (aiming at a
// tick lands there), and a click on its groove jumps to the tick under the
// mouse rather than a page towards it.
TEST(ReplayWindow, TheSliderKeepsItsPlaceAndAClickJumpsThere) {
  test::App();
  Recorded r;
  ReplayWindow w(r.path, r.dir.Path(), test::ShippedCatalogue());
  w.show();
  auto* slider = w.findChild<QSlider*>(QStringLiteral("ReplaySlider"));
  ASSERT_NE(slider, nullptr);
  QCoreApplication::processEvents();
  const QRect at = slider->geometry();
  for (int32_t tick : {7, 10, Ticks, 0}) {
    w.JumpTo(tick);
    QCoreApplication::processEvents();
    EXPECT_EQ(slider->geometry(), at) << "after a jump to " << tick;
  }

  // The groove's ends as the style draws them: a click at three quarters of
  // the way lands on three quarters of the recording.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->value();
  const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
  const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  struct Click {
    double along;
    int32_t tick;
  };
  for (const Click& c : {Click{0.75, 45}, Click{0.25, 15}, Click{0.5, 30}}) {
    const int span = groove.width() - handle.width();
    const QPoint point(groove.left() + handle.width() / 2 + static_cast<int>(c.along * span), groove.center().y());
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_NEAR(w.Tick(), c.tick, 1) << "a click at " << c.along;
    EXPECT_EQ(slider->value(), w.Tick());
  }
}

// Each player's view: its side's sight, its panel and the messages its own
// machine kept, though only Ann's machine recorded.
TEST(ReplayWindow, ShowsTheChosenPlayersView) {
  test::App();
  Recorded r;
  ReplayWindow w(r.path, r.dir.Path(), test::ShippedCatalogue());
  w.JumpTo(45);
  const Game& g = w.Run().game();
  const TMazeObject& bobFigure = *g.objects.Get(g.Players[1]->obj);
  auto centre = [](int32_t x, int32_t y) { return QPoint((x - 1) * CellSize + CellSize / 2, (y - 1) * CellSize + CellSize / 2); };
  const QPoint annCell = centre(r.annAt[44].first, r.annAt[44].second + 1);  // beside her, no figure drawn
  const QPoint bobCell = centre(bobFigure.x, bobFigure.y + 1);
  const QPoint corner = centre(LevelWidth - 1, LevelHeight - 1);  // seen by nobody
  const QImage ann = w.Picture().copy();
  const QString annPanel = w.PanelText();
  const QString annLog = w.LogText();
  auto* players = w.findChild<QComboBox*>(QStringLiteral("ReplayPlayer"));
  ASSERT_EQ(players->count(), 2);
  players->setCurrentIndex(1);
  EXPECT_EQ(w.ShownPlayer(), 1);
  const QImage bob = w.Picture().copy();
  // Each side sees round its own figures only; nobody saw the far corner.
  EXPECT_EQ(ann.pixel(corner), bob.pixel(corner));
  EXPECT_EQ(ann.pixel(bobCell), ann.pixel(corner)) << "Bob's place is in Ann's fog";
  EXPECT_NE(bob.pixel(bobCell), bob.pixel(corner));
  EXPECT_EQ(bob.pixel(annCell), bob.pixel(corner)) << "Ann's place is in Bob's fog";
  EXPECT_NE(ann.pixel(annCell), ann.pixel(corner));
  // Ann picked up the gold on her way: her panel and her log say so, Bob's do not.
  const QString gold = QString::fromUtf8("Получено 5 золота.");
  EXPECT_TRUE(annLog.contains(gold)) << annLog.toStdString();
  EXPECT_FALSE(w.LogText().contains(gold)) << w.LogText().toStdString();
  EXPECT_TRUE(annPanel.contains(QString::fromUtf8("Золото: 5"))) << annPanel.toStdString();
  EXPECT_TRUE(w.PanelText().contains(QString::fromUtf8("Золото: 0"))) << w.PanelText().toStdString();
  // Ann's view is hers again, and watching changed nothing of the game.
  w.ShowPlayer(0);
  for (const QPoint& at : {annCell, bobCell, corner}) EXPECT_EQ(w.Picture().pixel(at), ann.pixel(at));
  EXPECT_EQ(w.LogText(), annLog);
  w.JumpTo(Ticks);
  EXPECT_FALSE(w.Run().Mismatch().has_value());
}

using test::BlockOffsets;

// A damaged recording plays up to the damage, and the note under the
// controls says after which tick and where in the file; one cut off at a
// block's end (a game that never closed it) is noted too.
TEST(ReplayWindow, PlaysUpToTheDamageAndSaysWhereItIs) {
  test::App();
  Recorded r;
  {
    ReplayWindow whole(r.path, r.dir.Path(), test::ShippedCatalogue());
    EXPECT_EQ(whole.NoteText(), QString());
  }
  QFile file(QString::fromStdString(r.path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string bytes = file.readAll().toStdString();
  file.close();
  // The header; the start; steps 1-25, 26-50, then 51-60 and the end mark.
  const std::vector<size_t> blocks = BlockOffsets(bytes);
  ASSERT_EQ(blocks.size(), 5u);
  std::string flipped = bytes;
  flipped[blocks[3] + 20] = static_cast<char>(flipped[blocks[3] + 20] ^ 0x10);
  const QString fourth = QString::number(blocks[3]);
  struct Case {
    const char* what;
    std::string bytes;
    int32_t last;
    QString note;
  };
  const Case cases[] = {
      {"a flipped byte", flipped, 25,
       QString::fromUtf8("Дальше такта 25 запись не читается: Запись повреждена: блок не распаковывается (блок 4, "
                         "смещение %1).")
           .arg(fourth)},
      {"cut inside a block", bytes.substr(0, blocks[3] + 7), 25,
       QString::fromUtf8("Дальше такта 25 запись не читается: Запись обрывается внутри блока (блок 4, смещение %1).")
           .arg(fourth)},
      {"cut at a block's end", bytes.substr(0, blocks[4]), 50,
       QString::fromUtf8("Запись обрывается после такта 50: игра не закрыла её (программа была прервана).")},
  };
  for (const Case& c : cases) {
    const std::string path = r.dir.PathOf("Log/damaged.qvr");
    r.dir.Write("Log/damaged.qvr", c.bytes);
    ReplayWindow w(path, r.dir.Path(), test::ShippedCatalogue());
    EXPECT_EQ(w.LastTick(), c.last) << c.what;
    EXPECT_EQ(w.NoteText(), c.note) << c.what;
    const auto* note = w.findChild<QLabel*>(QStringLiteral("ReplayNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), c.note) << c.what;
    EXPECT_TRUE(note->isVisibleTo(&w)) << c.what;
    w.JumpTo(c.last);
    EXPECT_EQ(w.Tick(), c.last) << c.what;
    EXPECT_EQ(AnnIn(w), r.annAt[c.last - 1]) << c.what;
    EXPECT_FALSE(w.Run().Mismatch().has_value()) << c.what;
  }
}

}  // namespace
}  // namespace quorvex
