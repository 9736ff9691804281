#include "ui/editor/test_play_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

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
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;  // '0'..'9'
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 'A'..'Z'
  return 0;
}

}  // namespace

CampaignData TestPlayCampaign(const CampaignData& data, int map, int level, QPoint cell) {
  CampaignData out;
  if (map < 0 || map >= static_cast<int>(data.maps.size())) return out;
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
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(U("Тестовая игра"));
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, ViewHeight, 0, 0);
  status_->setTextFormat(Qt::PlainText);
  layout->addWidget(status_);
  log_->setReadOnly(true);
  log_->setFocusPolicy(Qt::NoFocus);
  log_->setFixedHeight(90);
  layout->addWidget(log_);
  setFixedSize(ViewWidth, ViewHeight + 120);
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
  const QString path = folder_.filePath(QStringLiteral("test.mmc"));
  try {
    QDir(folder_.path()).mkpath(QStringLiteral("Log"));
    SaveFileBytes(path, WriteCampaignData(campaign));
    SaveFileBytes(path + QStringLiteral(".txt"), script);
    Game& g = *game_;
    g.GameDir = folder_.path().toStdString();
    g.CampaignPath = path.toStdString();
    setup_ = HeadlessSetup{};
    StartHeadlessGame(g, setup_);
  } catch (const GameError& e) {
    return QStringFromCp1251(e.what());
  }
  step_ = 0;
  timer_->start();
  status_->setText(U("Стрелки - ходьба, цифры - оружие, Esc - назад в редактор"));
  update();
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
  ++step_;
  try {
    WorldStep(g, HeadlessTick(g, setup_, step_, inputs));
  } catch (const GameError& e) {
    timer_->stop();
    status_->setText(QStringFromCp1251(e.what()));
  }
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
  PaintLevelView(*game_, *view_, options, labels);
  return view_->OffscreenBitmap;
}

void TestPlayWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Picture());
}

void TestPlayWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (const int vk = VirtualKey(*event); vk != 0) {
    PressKey(controls_.keyboard, vk);
    ReadKeys(*game_, controls_, keys_, KeyCall::Press, false);
  }
}

void TestPlayWindow::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) ReleaseKey(controls_.keyboard, VirtualKey(*event));
}

void TestPlayWindow::focusOutEvent(QFocusEvent* event) {
  ReleaseAllKeys(controls_.keyboard);
  QWidget::focusOutEvent(event);
}

void TestPlayWindow::closeEvent(QCloseEvent* event) {
  timer_->stop();
  QWidget::closeEvent(event);
}

}  // namespace quorvex::editor
