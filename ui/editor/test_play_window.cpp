/*
 * Runs a private copy of the game in a window and records the player's input as a solution. Start
 * and StartRecording both end in Launch, which writes the campaign and script to a temporary
 * folder, builds a new game and starts the timer. Each tick, Step turns the held keys into an
 * input word, records it, advances the world and looks for the map goal. Key events only change
 * the keyboard state or restart, save and close. The flag replayable_ decides whether SaveSolution
 * will write the recording.
 */
#include "ui/editor/test_play_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "core/game/game.h"
#include "core/play/tick.h"
#include "core/render/level_view.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "ui/editor/campaign_document.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The Windows virtual key of a key of the keyboard, for the game's key reader.
int VirtualKey(const QKeyEvent& event) {
  // Keys without a counterpart here give 0, which keyPressEvent takes as nothing to press.
  const int key = event.key();
  switch (key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Space: return 32;
    case Qt::Key_Home: return 36;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Insert: return 45;
    default: break;
  }
  // Qt numbers digit and Latin letter keys by their ASCII codes, which are also the Windows
  // virtual keys, so they need no table.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;  // '0'..'9'
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 'A'..'Z'
  return 0;
}

}  // namespace

CampaignData TestPlayCampaign(const CampaignData& data, int map, int level, QPoint cell) {
  CampaignData out;
  if (map < 0 || map >= static_cast<int>(data.maps.size())) return out;
  // The whole map is copied with its levels, so passages to other levels still have their targets;
  // only the start points change. A map with no start points and no free cell under the mouse
  // keeps an empty list.
  EdMap m = data.maps[map];
  const bool onLevel = level >= 0 && level < m.level_count() && OnGrid(cell.x(), cell.y());
  const bool free = onLevel && (CellOf(m.levels[level], cell.x(), cell.y()) & (CellWall | CellWater)) == 0;
  if (free) {
    m.starts = {EdStart{0, level, cell.x(), cell.y()}};
  } else if (!m.starts.empty()) {
    m.starts = {m.starts.front()};
    m.starts.front().side = 0;  // whatever its side, the test player may use it
  }
  out.maps.push_back(std::move(m));
  return out;
}

TestPlayWindow::TestPlayWindow(std::shared_ptr<const Catalogue> catalogue, QString, QWidget* parent)
    : QWidget(parent, Qt::Window),
      catalogue_(catalogue),
      game_(std::make_unique<Game>(catalogue, host_)),
      view_(std::make_unique<LevelView>(catalogue)),
      timer_(new QTimer(this)),
      status_(new QLabel(this)),
      log_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("TestPlay"));
  // Closing deletes the window, so it must be created with new and not be used by its owner after
  // it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(U("Тестовая игра"));
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  // The top margin keeps the layout out of the area where paintEvent draws the game's picture; the
  // status line and the log go below it.
  layout->setContentsMargins(0, ViewHeight, 0, 0);
  status_->setTextFormat(Qt::PlainText);
  layout->addWidget(status_);
  log_->setReadOnly(true);
  // The log must not take the focus, or key presses would go to it and not to the game.
  log_->setFocusPolicy(Qt::NoFocus);
  log_->setFixedHeight(90);
  layout->addWidget(log_);
  setFixedSize(ViewWidth, ViewHeight + 120);
  // One world step every 70 ms, about 14 a second.
  timer_->setInterval(70);
  connect(timer_, &QTimer::timeout, this, &TestPlayWindow::Step);
}

TestPlayWindow::~TestPlayWindow() {
  timer_->stop();
  game_.reset();  // before its host
}

QString TestPlayWindow::Start(const CampaignData& data, int map, int level, QPoint cell, const std::string& script) {
  const CampaignData campaign = TestPlayCampaign(data, map, level, cell);
  if (campaign.maps.empty()) return U("Нет карты для игры.");
  // The full campaign is kept, not the scratch one, because Ctrl+R later starts a recording from
  // it on the map's own start points.
  data_ = data;
  script_ = script;
  startMap_ = map;
  // A game started anywhere but at the map's own start plays a game the
  // simulator would not: its recording is no solution.
  return Launch(campaign, 0, false);
}

QString TestPlayWindow::StartRecording(const CampaignData& data, int map, const std::string& script) {
  if (map < 0 || map >= static_cast<int>(data.maps.size())) return U("Нет карты для игры.");
  // Ctrl+R passes these very members in, so the assignments may be self-assignments.
  data_ = data;
  script_ = script;
  startMap_ = map;
  return Launch(data, map, true);
}

QString TestPlayWindow::Launch(const CampaignData& campaign, int map, bool replayable) {
  // Stopped before the game is replaced and started again only after a successful start, so a
  // failed launch leaves no timer stepping a half-made game.
  timer_->stop();
  // A fresh game each time: nothing of a game played before may reach this one.
  game_ = std::make_unique<Game>(catalogue_, host_);
  view_ = std::make_unique<LevelView>(catalogue_);
  // Step reads the host's caption, errors and running flag, so what the last game left there has
  // to go: an old caption could pass for a reached goal.
  host_.errors.clear();
  host_.caption.clear();
  host_.timerRunning = false;
  host_.clientClosed = false;
  recorded_.clear();
  goalStep_ = 0;
  // Stays false until the game has started, so a failed launch cannot be saved as a solution.
  replayable_ = false;
  const QString path = folder_.filePath(QStringLiteral("test.mmc"));
  try {
    QDir(folder_.path()).mkpath(QStringLiteral("Log"));
    SaveFileBytes(path, WriteCampaignData(campaign));
    // The script goes beside the campaign under the same name with .txt added, here test.mmc.txt.
    // The folder is a QTemporaryDir and is removed with the window.
    SaveFileBytes(path + QStringLiteral(".txt"), script_);
    Game& g = *game_;
    g.GameDir = folder_.path().toStdString();
    g.CampaignPath = path.toStdString();
    setup_ = HeadlessSetup{};
    setup_.map = map;
    StartHeadlessGame(g, setup_);
  } catch (const GameError& e) {
    // The game's messages are Windows-1251 text and must be converted before they are shown.
    return QStringFromCp1251(e.what());
  }
  replayable_ = replayable;
  step_ = 0;
  timer_->start();
  status_->setText(replayable ? U("Запись решения с начала карты. Ctrl+S - сохранить, Esc - назад в редактор")
                              : U("Стрелки - ходьба, цифры - оружие, Ctrl+R - запись решения с начала карты, "
                                  "Esc - назад в редактор"));
  update();
  return QString();
}

QString TestPlayWindow::SolutionPath() const {
  const QString campaign = campaignPath_.isEmpty() ? QStringLiteral("campaign.mmc") : campaignPath_;
  return QStringLiteral("%1.%2.in").arg(campaign).arg(startMap_);
}

std::string TestPlayWindow::SolutionText() const {
  // Without a goal the text runs to the latest step, otherwise to the goal step.
  const int32_t last = goalStep_ > 0 ? goalStep_ : step_;
  const QString name = QFileInfo(campaignPath_).fileName();
  std::string text = "# map " + std::to_string(startMap_) + " of " +
                     (name.isEmpty() ? std::string("the campaign") : name.toStdString()) +
                     ", recorded in the editor's test play\n";
  text += "# ticks " + std::to_string(last) + "\n";
  for (const auto& [step, word] : recorded_) {
    // Steps are recorded in rising order, so the first one past the end finishes the list.
    if (step > last) break;
    char line[32];
    // Step 12 with word 5 becomes "12 0 0x0005"; the middle 0 is the single player's slot. The
    // word has 16 bits, so four hex digits hold it and the line fits the buffer.
    std::snprintf(line, sizeof line, "%d 0 0x%04X\n", step, static_cast<unsigned>(word));
    text += line;
  }
  return text;
}

QString TestPlayWindow::SaveSolution(const QString& path) {
  if (!replayable_) {
    return U("Эта игра начата не с начала карты: её ходы не решение. Ctrl+R - начать запись с начала карты.");
  }
  try {
    SaveFileBytes(path, SolutionText());
  } catch (const GameError& e) {
    return QStringFromCp1251(e.what());
  }
  status_->setText(U("Решение сохранено: %1").arg(QDir::toNativeSeparators(path)));
  return QString();
}

void TestPlayWindow::Step() {
  Game& g = *game_;
  if (!host_.timerRunning) {
    timer_->stop();
    status_->setText(U("Игра остановлена. Esc - назад в редактор."));
    return;
  }
  const KeyResult keys = ReadKeys(g, controls_, keys_, KeyCall::WorldStep, false);
  StepInputs inputs = NoInputs();
  inputs[0] = keys.word;
  // Counted before recording, so that the number written to the solution is the one handed to
  // HeadlessTick for the same step.
  ++step_;
  // Idle steps are left out of the recording, and nothing more is added once the goal is reached,
  // though play goes on.
  if (goalStep_ == 0 && keys.word != NoInputs()[0]) recorded_.emplace_back(step_, keys.word);
  // Read before the world step, since a changed index afterwards is how a finished map is noticed.
  const int32_t map = g.CurrentMapIndex;
  try {
    WorldStep(g, HeadlessTick(g, setup_, step_, inputs));
  } catch (const GameError& e) {
    timer_->stop();
    status_->setText(QStringFromCp1251(e.what()));
  }
  // A map goal starts the next map, or ends a campaign whose last map it was.
  static const std::string campaignOver = Cp1251FromUtf8("Кампания пройдена");
  const bool over = !host_.timerRunning && host_.caption.find(campaignOver) != std::string::npos;
  if (goalStep_ == 0 && (g.CurrentMapIndex != map || over)) {
    goalStep_ = step_;
    status_->setText(replayable_ ? U("Цель карты достигнута на шаге %1. Ctrl+S - сохранить решение.").arg(step_)
                                 : U("Цель карты достигнута на шаге %1.").arg(step_));
  }
  // The text box gives its text back with bare line feeds, so without this replacement the
  // comparison below would differ on each step and reset the log and its scroll position.
  const QString log = QStringFromCp1251(g.log.text + host_.errors).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (log_->toPlainText() != log) {
    log_->setPlainText(log);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
  }
  update();
}

QImage TestPlayWindow::Picture() const {
  ViewOptions options;
  ViewLabels labels;
  // The renderer draws into the view's bitmap. The method can be const because it changes what
  // view_ points to, not the pointer.
  PaintLevelView(*game_, *view_, options, labels);
  return view_->OffscreenBitmap;
}

void TestPlayWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Picture());
}

bool TestPlayWindow::event(QEvent* event) {
  // Ctrl+R and Ctrl+S are the test play's own, whatever the editor binds them to.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt deliver the combination as an ordinary key press;
    // keyPressEvent then does the work.
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & Qt::ControlModifier) && (key->key() == Qt::Key_R || key->key() == Qt::Key_S)) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void TestPlayWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    if (event->key() == Qt::Key_R) {
      // The keyboard state outlives the restarted game, so a key still held would otherwise enter
      // the first steps of the new recording.
      ReleaseAllKeys(controls_.keyboard);
      if (const QString error = StartRecording(data_, startMap_, script_); !error.isEmpty()) status_->setText(error);
    } else if (event->key() == Qt::Key_S) {
      if (!replayable_) {
        // SaveSolution refuses before it looks at the path, so the empty path serves only to fetch
        // its message.
        status_->setText(SaveSolution(QString()));
        return;
      }
      const QString path = QFileDialog::getSaveFileName(this, U("Сохранить решение"), SolutionPath(),
                                                        U("Решения (*.in)"));
      if (!path.isEmpty()) {
        if (const QString error = SaveSolution(path); !error.isEmpty()) status_->setText(error);
      }
    }
    return;
  }
  if (const int vk = VirtualKey(*event); vk != 0) {
    PressKey(controls_.keyboard, vk);
    // The press is also read at once, apart from the timer's reading in Step; the returned word is
    // not used here.
    ReadKeys(*game_, controls_, keys_, KeyCall::Press, false);
  }
}

void TestPlayWindow::keyReleaseEvent(QKeyEvent* event) {
  // A held key sends repeated release events on some platforms; obeying them would make the player
  // stop and start.
  if (!event->isAutoRepeat()) ReleaseKey(controls_.keyboard, VirtualKey(*event));
}

void TestPlayWindow::focusOutEvent(QFocusEvent* event) {
  // Once the focus is gone the release events go elsewhere, and held keys would stay down.
  ReleaseAllKeys(controls_.keyboard);
  QWidget::focusOutEvent(event);
}

void TestPlayWindow::closeEvent(QCloseEvent* event) {
  // Deletion follows only when control returns to the event loop, so the timer is stopped here to
  // keep a closed window from stepping.
  timer_->stop();
  QWidget::closeEvent(event);
}

}  // namespace quorvex::editor
