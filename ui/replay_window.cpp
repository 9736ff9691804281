/*
 * Plays a recording by driving the run inside a ReplaySeeker and drawing its world after each
 * move. The play timer and the step button go through Advance, which takes one step of the run;
 * the slider goes through JumpTo, which lets the seeker put the run at another tick. Both end in
 * Render, as does ShowPlayer, and Render brings the picture, panel, log, slider and position line
 * up to date from the run. shownSlot_ decides whose view that is, and FillPlayers keeps it on a
 * slot that has a player. Where code sets a control itself, a QSignalBlocker keeps the control's
 * handler from running.
 */
#include "ui/replay_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/game/game.h"
#include "core/render/status_panel.h"
#include "core/replay/replay_run.h"
#include "core/replay/replay_seek.h"
#include "core/world/cells.h"
#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// For the captions written as UTF-8 literals here; texts that come out of the game go through
// QStringFromCp1251 instead.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The application's style, but a left click on a slider's groove sets the
// value under the mouse instead of paging towards it.
class JumpingSliderStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // The answer is a set of mouse buttons, so the left one alone gets the jump; the other hints
    // keep the application style's answers.
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

// The recording is read in the initialiser list, so a file that fails throws before any child
// widget exists. catalogue is copied, not moved, into catalogue_, because view_ takes it as well.
ReplayWindow::ReplayWindow(const std::string& path, const std::string& gameDir,
                           std::shared_ptr<const Catalogue> catalogue, QWidget* parent)
    : QWidget(parent),
      path_(path),
      gameDir_(gameDir),
      catalogue_(catalogue),
      replay_(ReadReplayFile(path)),
      view_(catalogue) {
  campaign_ = FindReplayCampaign(replay_, path, gameDir, std::string());
  setWindowTitle(Utf8("Quorvex v0.15 - просмотр записи ") + QFileInfoName());
  // Closing hides the window and leaves the object alive; whoever created it deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  picture_ = new QLabel(this);
  picture_->setFixedSize(ViewWidth, ViewHeight);
  panel_ = new QLabel(this);
  panel_->setFixedWidth(160);
  panel_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  panel_->setWordWrap(true);
  log_ = new QPlainTextEdit(this);
  log_->setReadOnly(true);
  log_->setMaximumHeight(110);

  play_ = new QPushButton(Utf8("Пуск"), this);
  play_->setObjectName(QStringLiteral("ReplayPlay"));
  step_ = new QPushButton(Utf8("Такт вперёд"), this);
  step_->setObjectName(QStringLiteral("ReplayStep"));
  speed_ = new QComboBox(this);
  speed_->setObjectName(QStringLiteral("ReplaySpeed"));
  // The row of this box is used directly as an index into Speeds, so both lists must keep the same
  // order and length.
  for (const char* s : {"¼×", "½×", "1×", "2×", "4×", "8×"}) speed_->addItem(Utf8(s));
  speed_->setCurrentIndex(speedIndex_);
  player_ = new QComboBox(this);
  player_->setObjectName(QStringLiteral("ReplayPlayer"));
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("ReplaySlider"));
  // Position 0 is the start before any step, so a recording of 300 steps has 301 positions, 0 to
  // 300.
  slider_->setRange(0, replay_.steps);
  // A click on the groove jumps to the tick under the mouse.
  auto* style = new JumpingSliderStyle;
  // setStyle does not take ownership; as a child of the slider the style is deleted together with
  // it.
  style->setParent(slider_);
  slider_->setStyle(style);
  position_ = new QLabel(this);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("ReplayNote"));
  note_->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->addWidget(panel_);
  top->addWidget(picture_);
  auto* controls = new QHBoxLayout;
  controls->addWidget(play_);
  controls->addWidget(step_);
  controls->addWidget(new QLabel(Utf8("Скорость:"), this));
  controls->addWidget(speed_);
  controls->addWidget(new QLabel(Utf8("Игрок:"), this));
  controls->addWidget(player_);
  controls->addWidget(position_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(log_);
  layout->addLayout(controls);
  // The slider has a row of its own: no text that grows beside it (the
  // position, a desync's note) may shift its ticks under the mouse.
  layout->addWidget(slider_);
  layout->addWidget(note_);

  // These handlers reach through seeker_, which is created further down. That works because no
  // control changes its value and no event is handled in between.
  connect(play_, &QPushButton::clicked, this, [this] { Playing() ? Pause() : Play(); });
  connect(step_, &QPushButton::clicked, this, [this] { StepForward(); });
  connect(speed_, &QComboBox::currentIndexChanged, this, [this](int i) { SetSpeed(i); });
  // The slot is taken from the item's data, not from its row, since empty slots get no row: with
  // slots 0 and 2 filled, row 1 stands for slot 2.
  connect(player_, &QComboBox::currentIndexChanged, this,
          [this](int i) { ShowPlayer(player_->itemData(i).toInt()); });
  connect(slider_, &QSlider::valueChanged, this, [this](int v) { JumpTo(v); });
  connect(&timer_, &QTimer::timeout, this, [this] { Advance(); });
  // At the high speeds an interval can be a few milliseconds long, where the accuracy of Qt's
  // default coarse timer would show.
  timer_.setTimerType(Qt::PreciseTimer);

  // Needs campaign_ from above, and must come before FillPlayers and Render, which read the
  // seeker's run.
  seeker_ = std::make_unique<ReplaySeeker>(replay_, catalogue_, campaign_);
  FillPlayers();
  // Steps of the look-ahead, a few milliseconds' worth at a time.
  connect(&scan_, &QTimer::timeout, this, [this] {
    // A false result ends the look-ahead for good, as nothing starts scan_ again.
    if (!seeker_->ScanAhead(100)) scan_.stop();
  });
  // A zero interval fires whenever the event loop has nothing else waiting, so clicks and play
  // ticks are handled between two portions.
  scan_.start(0);
  // The note depends on the recording alone, which does not change after loading, so it is set
  // once; when empty it is hidden and takes no room.
  note_->setText(NoteText());
  note_->setVisible(!note_->text().isEmpty());
  Render();
}

// Defined here because the header only forward-declares ReplaySeeker, and unique_ptr needs the
// full type to delete it.
ReplayWindow::~ReplayWindow() = default;

QString ReplayWindow::QFileInfoName() const {
  const QString path = QString::fromStdString(path_);
  // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole path is the name.
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

const ReplayRun& ReplayWindow::Run() const { return seeker_->Run(); }

// The players of the game being shown; the recording machine's own first.
void ReplayWindow::FillPlayers() {
  const Game& g = seeker_->Run().game();
  // Clearing and adding items changes the current row, which would otherwise call ShowPlayer and
  // overwrite shownSlot_ halfway through.
  const QSignalBlocker quiet(player_);
  player_->clear();
  int32_t own = g.LocalPlayer != nullptr ? g.LocalPlayer->index : -1;
  for (size_t i = 0; i < g.Players.size(); ++i) {
    if (const TPlayer* p = g.Players[i].get()) {
      player_->addItem(QString::number(i + 1) + QStringLiteral(". ") + QStringFromCp1251(p->name),
                       static_cast<int>(i));
      // Without a local player the first filled slot stands in; own stays -1 if there is none.
      if (own < 0) own = static_cast<int32_t>(i);
    }
  }
  // The viewer's choice survives a refill as long as its slot still has a player.
  if (shownSlot_ < 0 || FindPlayer(seeker_->Run().game(), shownSlot_) == nullptr) shownSlot_ = own;
  player_->setCurrentIndex(std::max(0, player_->findData(shownSlot_)));
}

int32_t ReplayWindow::Tick() const { return seeker_->Run().StepsDone(); }

void ReplayWindow::Play() {
  if (Tick() >= LastTick()) return;
  // A machine speed of 100 ms gives 25 ms at 4× and 400 ms at ¼×. Both lower limits of 1 keep the
  // timer from running at zero.
  const double interval = std::max(1, seeker_->Run().game().machine.Speed) / Speeds[speedIndex_];
  timer_.start(std::max(1, static_cast<int>(std::lround(interval))));
  play_->setText(Utf8("Пауза"));
}

void ReplayWindow::Pause() {
  timer_.stop();
  play_->setText(Utf8("Пуск"));
}

void ReplayWindow::SetSpeed(int index) {
  speedIndex_ = std::clamp(index, 0, static_cast<int>(std::size(Speeds)) - 1);
  {
    const QSignalBlocker quiet(speed_);
    speed_->setCurrentIndex(speedIndex_);
  }
  // Starting the running timer again gives it the new interval; a paused replay stays paused.
  if (Playing()) Play();
}

void ReplayWindow::Advance() {
  // Counted before the step, because the step may replace the game's players.
  const size_t players = seeker_->Run().game().Players.size();
  if (!seeker_->Run().Step()) {
    Pause();
  } else if (seeker_->Run().game().Players.size() != players || FindPlayer(seeker_->Run().game(), shownSlot_) == nullptr) {
    FillPlayers();  // a restart with another roster
  }
  // Stops on reaching the last tick, so that the button shows the paused state at once and not one
  // interval later.
  if (Tick() >= LastTick()) Pause();
  Render();
}

void ReplayWindow::StepForward() {
  Pause();
  Advance();
}

// Does not pause: a running replay carries on from the new tick.
void ReplayWindow::JumpTo(int32_t tick) {
  tick = std::clamp(tick, 0, LastTick());
  if (tick == Tick()) return;
  seeker_->JumpTo(tick);
  FillPlayers();
  Render();
}

void ReplayWindow::ShowPlayer(int32_t slot) {
  if (FindPlayer(seeker_->Run().game(), slot) == nullptr) return;
  shownSlot_ = slot;
  {
    const QSignalBlocker quiet(player_);
    player_->setCurrentIndex(player_->findData(slot));
  }
  Render();
}

QString ReplayWindow::PositionText() const {
  QString text = Utf8("Такт %1 из %2").arg(Tick()).arg(LastTick());
  if (const auto& mismatch = seeker_->Run().Mismatch()) {
    text += Utf8(" - расхождение с записью на такте %1").arg(mismatch->step);
  }
  return text;
}

QString ReplayWindow::NoteText() const {
  // Damage comes first because it has a message of its own; the missing end is reported only for a
  // recording that reads without damage.
  if (replay_.damage) {
    return Utf8("Дальше такта %1 запись не читается: ").arg(replay_.steps) +
           QStringFromCp1251(replay_.damage->message);
  }
  if (!replay_.ended) {
    return Utf8("Запись обрывается после такта %1: игра не закрыла её (программа была прервана).")
        .arg(replay_.steps);
  }
  return QString();
}

QString ReplayWindow::PanelText() const { return panel_->text(); }

QString ReplayWindow::LogText() const { return log_->toPlainText(); }

// The picture as the shown player sees it: its level, with the cells its
// side has seen, and its status panel. The world is lent to the painter with
// that player as the local one and its side's sight in the cells, and given
// back as it was.
void ReplayWindow::Render() {
  ReplayRun& run = seeker_->Run();
  Game& g = run.game();
  // Null when no slot is filled; then the world is left alone and the picture and panel keep what
  // they showed before.
  TPlayer* shown = FindPlayer(g, shownSlot_);
  TPlayer* const local = g.LocalPlayer;
  const int32_t levelIndex = g.LevelIndex;
  const bool serverMode = g.ServerMode;
  TMazeLevel* level = nullptr;
  std::array<uint32_t, CellCount> cells{};
  if (shown != nullptr) {
    const TMazeObject* figure = g.objects.Get(shown->obj);
    if (figure != nullptr) {
      // The level follows the player's figure. If the figure or its level is not found, LevelIndex
      // and the cells stay untouched, but the view is still painted.
      if (TMazeLevel* l = FindLevel(g, g.CurrentMapIndex, figure->lv)) {
        g.LevelIndex = figure->lv;
        level = l;
      }
    }
    if (level != nullptr) {
      cells = level->cells;
      for (int i = 0; i < CellCount; ++i) {
        uint32_t& cell = level->cells[static_cast<size_t>(i)];
        // Only the CellSeen bit is replaced, by what the player's side has seen; the other bits of
        // the cell stay as they are.
        cell &= ~CellSeen;
        if (run.Views().Seen(shown->side, g.CurrentMapIndex, g.LevelIndex, i)) cell |= CellSeen;
      }
    }
    g.LocalPlayer = shown;
    g.ServerMode = false;
    ViewOptions options;
    options.showNames = true;
    ViewLabels labels;
    PaintLevelView(g, view_, options, labels);
    const StatusPanelTexts panel = StatusPanelFor(g, *shown, std::max(1, g.machine.Speed));
    QString text;
    for (const std::string* line : {&panel.LArmor, &panel.LMana, &panel.LGold, &panel.LDef, &panel.LOxy,
                                    &panel.LInvis, &panel.LWand, &panel.LRes}) {
      if (!line->empty()) text += QStringFromCp1251(*line).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + "\n";
    }
    panel_->setText(text);
  }
  // Everything lent must be back before the next step, which would otherwise go on with the wrong
  // local player and sight. Keep early returns out of the part above.
  if (level != nullptr) level->cells = cells;
  g.LocalPlayer = local;
  g.LevelIndex = levelIndex;
  g.ServerMode = serverMode;

  picture_->setPixmap(QPixmap::fromImage(view_.OffscreenBitmap));
  // Setting the text again would lose the reader's scroll position and selection, so it is done
  // only when the slot or the count of log changes differs.
  if (logSlot_ != shownSlot_ || logChanges_ != run.Views().LogChanges()) {
    logSlot_ = shownSlot_;
    logChanges_ = run.Views().LogChanges();
    log_->setPlainText(
        QStringFromCp1251(run.Views().LogOf(shownSlot_)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    log_->moveCursor(QTextCursor::End);
  }
  {
    const QSignalBlocker quiet(slider_);
    slider_->setValue(Tick());
  }
  position_->setText(PositionText());
}

}  // namespace quorvex
