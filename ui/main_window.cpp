#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>

#include "core/game/game.h"
#include "core/game/message_log.h"
#include "core/render/catalogue_pictures.h"
#include "core/rules/start.h"
#include "core/world/catalogue.h"
#include "core/world/digest.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "ui/game_view.h"
#include "ui/replay_window.h"
#include "ui/status_panel_widget.h"
#include "ui/virtual_keys.h"
#include "ui/widget_text.h"
#include "ui/window_view.h"

namespace quorvex {
namespace {

const char* const Caption = "Quorvex v0.15";

// The scoreboard: four columns of four labels, slot 0..15 column-wise.
constexpr std::array<int, 4> SlotColumns{560, 696, 832, 968};
constexpr std::array<int, 4> SlotRows{563, 587, 611, 635};
constexpr int SlotWidth = 133;
constexpr int SlotHeight = 17;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

void SetGround(QLabel& label, QRgb colour) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(colour));
  palette.setColor(QPalette::WindowText, Qt::white);
  label.setPalette(palette);
}

}  // namespace

TMain::TMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Main"));
  setWindowTitle(Utf8(Caption));

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setInterval(70);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  client->setFixedSize(ClientWidth, ClientHeight - StatusBarHeight);
  setCentralWidget(client);
  client_ = client;

  panel1_ = new StatusPanelWidget(client);
  panel1_->setGeometry(0, 0, StatusPanelWidget::PanelWidth, client->height());

  gameView_ = new GameView(client);
  gameView_->move(panel1_->width() + 1, 1);

  memo1_ = new QPlainTextEdit(client);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setReadOnly(true);
  memo1_->setGeometry(164, 568, 385, 89);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette memoPalette = memo1_->palette();
  memoPalette.setColor(QPalette::Base, Qt::black);
  memoPalette.setColor(QPalette::Text, Qt::yellow);
  memo1_->setPalette(memoPalette);
  QFont memoFont = memo1_->font();
  memoFont.setBold(true);
  memo1_->setFont(memoFont);

  for (int n = 0; n < SlotCount; ++n) {
    auto* label = new QLabel(Utf8("<пусто>"), client);
    label->setObjectName(QStringLiteral("StaticText%1").arg(n + 1));
    label->setTextFormat(Qt::PlainText);  // player names are not markup
    label->setAutoFillBackground(true);
    label->setGeometry(SlotColumns[n / 4], SlotRows[n % 4], SlotWidth, SlotHeight);
    staticTexts_[n] = label;
    SetSlotColour(n, qRgb(0, 0, 0));
  }

  statusText_ = new QLabel(this);
  statusText_->setObjectName(QStringLiteral("StatusBar1"));
  statusText_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(statusText_, 1);
  statusBar()->setSizeGripEnabled(false);
  statusBar()->setFixedHeight(StatusBarHeight);

  BuildMenu();

  setFixedSize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

  // Keys reach the window before any of its controls.
  qApp->installEventFilter(this);
}

TMain::~TMain() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TMain::BuildMenu() {
  n1_ = menuBar()->addMenu(Utf8("Игра"));
  n1_->setObjectName(QStringLiteral("N1"));
  // Opening the menu repaints the game view.
  connect(n1_, &QMenu::aboutToShow, this, &TMain::RepaintView);

  // The menu's shortcuts are the window's own keys (see FormKeyDown); the
  // actions show them and answer them only while their menu is open.
  auto add = [](QMenu* menu, const char* name, const char* caption, QKeySequence key) {
    QAction* action = menu->addAction(Utf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
  };
  n2_ = add(n1_, "N2", "Начать заново", QKeySequence(Qt::Key_Space));
  n3_ = add(n1_, "N3", "Открыть кампанию...", QKeySequence());
  editor_ = add(n1_, "EditorAction", "Редактор кампании...", QKeySequence());
  connect(editor_, &QAction::triggered, this, &TMain::EditorRequested);
  n10_ = add(n1_, "N10", "Просмотр записи...", QKeySequence());
  n1_->addSeparator()->setObjectName(QStringLiteral("N7"));
  n8_ = add(n1_, "N8", "Показывать имена...", QKeySequence(Qt::Key_Tab));
  n8_->setCheckable(true);
  n1_->addSeparator();
  // Closing the window ends the program: statistics, log and replay as on
  // any other way out.
  quit_ = add(n1_, "QuitAction", "Выход", QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(quit_, &QAction::triggered, this, &QWidget::close);

  n4_ = menuBar()->addMenu(Utf8("Сервис"));
  n4_->setObjectName(QStringLiteral("N4"));
  n5_ = add(n4_, "N5", "Настройки...", QKeySequence(Qt::Key_F9));
  // Hides a dedicated server's window; the window program is never one, so
  // the item does nothing here.
  n6_ = add(n4_, "N6", "Скрыть окно...", QKeySequence(Qt::Key_F5));

  viewMenu_ = menuBar()->addMenu(Utf8("Вид"));
  viewMenu_->setObjectName(QStringLiteral("ViewMenu"));
  scaleActions_ = new QActionGroup(this);
  for (int scale = 1; scale <= MaxScale; ++scale) {
    QAction* action = viewMenu_->addAction(Utf8("Масштаб %1x").arg(scale));
    action->setObjectName(QStringLiteral("Scale%1").arg(scale));
    action->setCheckable(true);
    action->setChecked(scale == 1);
    scaleActions_->addAction(action);
    connect(action, &QAction::triggered, this, [this, scale] {
      SetViewScale(scale);
      Q_EMIT ScaleChosen(scale);
    });
  }

  connect(n2_, &QAction::triggered, this, &TMain::RestartRequested);
  connect(n3_, &QAction::triggered, this, [this] { N3Click(false); });
  connect(n10_, &QAction::triggered, this, &TMain::ReplayClick);
  connect(n5_, &QAction::triggered, this, &TMain::SettingsRequested);
}

void TMain::ReplayClick() {
  const QString folder = QString::fromStdString(LogFolder(*game_));
  const QString path =
      QFileDialog::getOpenFileName(this, Utf8("Просмотр записи"), folder, Utf8("Записи Quorvex (*.qvr)"));
  if (!path.isEmpty()) ShowReplay(path);
}

void TMain::ShowReplay(const QString& path) {
  try {
    auto* window = new ReplayWindow(path.toStdString(), game_->GameDir, game_->catalogue, this);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  } catch (const GameError& e) {
    QMessageBox::critical(this, Utf8("Ошибка"), QStringFromCp1251(e.what()));
  }
}

// The open dialog is made when it is first wanted: making it (its widgets,
// their icons and its folder model) took a fifth of the start-up, and a
// campaign named on the command line never needs it.
QFileDialog* TMain::openDialog1() {
  if (openDialog1_ == nullptr) {
    openDialog1_ = new QFileDialog(this, Utf8("Открыть кампанию"));
    openDialog1_->setObjectName(QStringLiteral("OpenDialog1"));
    openDialog1_->setNameFilter(Utf8("Файлы кампаний (*.mmc)"));
    openDialog1_->setFileMode(QFileDialog::ExistingFile);
    openDialog1_->setAcceptMode(QFileDialog::AcceptOpen);
    if (!openFolder_.isEmpty()) openDialog1_->setDirectory(openFolder_);
  }
  return openDialog1_;
}

std::unique_ptr<Game> CreateGame(const CommandLine& line, const QString& exePath, const GameFolders& folders,
                                 Host& host) {
  const std::optional<Digest> exeDigest = Md5OfFile(exePath.toStdString());
  if (!exeDigest) Fail("Не удается открыть файл: ", Cp1251FromQString(exePath));
  auto catalogue = std::make_shared<const Catalogue>(LoadCatalogueWithPictures(folders.share));
  auto game = std::make_unique<Game>(std::move(catalogue), host);
  Game& g = *game;
  g.GameDir = folders.share;
  g.UserDir = folders.data;
  g.ExeDigest = *exeDigest;
  g.MatchTicks = line.matchTicks;
  g.IdleMatchTicks = line.idleMatchTicks;
  g.MapIndex = 0;
  return game;
}

void TMain::FormCreate(const QStringList& arguments, const QString& exePath) {
  setWindowTitle(Utf8(Caption));
  commandLine_ = ReadCommandLine(arguments.mid(1));
  folders_ = FindGameFolders(QFileInfo(exePath).absolutePath().toStdString());
  openFolder_ = QString::fromStdString(folders_.share) + QStringLiteral("/map");
  if (openDialog1_ != nullptr) openDialog1_->setDirectory(openFolder_);
}

void TMain::SetGame(Game& game, WindowView& host) {
  game_ = &game;
  host_ = &host;
}

void TMain::SetKeyBindings(const KeyBindings* bindings) { bindings_ = bindings; }

QLabel* TMain::staticText(int n) const {
  return n >= 1 && n <= SlotCount ? staticTexts_[static_cast<size_t>(n - 1)] : nullptr;
}

bool TMain::ShowNames() const { return n8_->isChecked(); }

void TMain::SetSlotCaption(int slot, const QString& text) {
  if (QLabel* label = staticText(slot + 1)) label->setText(text);
}

QString TMain::SlotCaption(int slot) const {
  const QLabel* label = staticText(slot + 1);
  return label != nullptr ? label->text() : QString();
}

void TMain::SetSlotColour(int slot, QRgb colour) {
  QLabel* label = staticText(slot + 1);
  if (label == nullptr) return;
  slotColours_[static_cast<size_t>(slot)] = colour;
  SetGround(*label, colour);
}

QRgb TMain::SlotColour(int slot) const {
  return slot >= 0 && slot < SlotCount ? slotColours_[static_cast<size_t>(slot)] : qRgb(0, 0, 0);
}

QString TMain::CampaignPathText() const { return statusText_->text(); }

void TMain::ShowLog(const std::string& logText) {
  const bool appended = logText.size() >= shownLog_.size() &&
                        logText.compare(0, shownLog_.size(), shownLog_) == 0;
  if (appended) {
    if (logText.size() == shownLog_.size()) return;
    QTextCursor end(memo1_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(WidgetText(std::string_view(logText).substr(shownLog_.size())));
  } else {
    memo1_->setPlainText(WidgetText(logText));
  }
  shownLog_ = logText;
  memo1_->verticalScrollBar()->setValue(memo1_->verticalScrollBar()->maximum());
}

void TMain::RepaintView() {
  // A view inside the scaled scene has no window of its own to paint on at once.
  if (scaledView_ != nullptr) {
    gameView_->update();
  } else {
    gameView_->repaint();
  }
}

int TMain::ScaleForScreen(const QSize& available, int menuHeight) {
  for (int scale = MaxScale; scale > 1; --scale) {
    const int height = menuHeight + (ClientHeight - StatusBarHeight) * scale + StatusBarHeight;
    if (ClientWidth * scale <= available.width() && height <= available.height()) return scale;
  }
  return 1;
}

void TMain::SetViewScale(int scale) {
  scale = std::clamp(scale, 1, MaxScale);
  if (QAction* action = findChild<QAction*>(QStringLiteral("Scale%1").arg(scale))) action->setChecked(true);
  if (scale == scale_) return;
  scale_ = scale;
  if (scale == 1) {
    // The client area goes back into the window itself.
    auto* proxy = static_cast<QGraphicsProxyWidget*>(scaledView_->scene()->items().value(0));
    proxy->setWidget(nullptr);
    delete takeCentralWidget();
    scaledView_ = nullptr;
    setCentralWidget(client_);
    client_->show();
  } else {
    if (scaledView_ == nullptr) {
      takeCentralWidget();
      auto* scene = new QGraphicsScene(this);
      QGraphicsProxyWidget* proxy = scene->addWidget(client_);
      proxy->setWindowFlags(Qt::Widget);  // no frame of a window of its own around it
      proxy->setPos(0, 0);
      client_->show();  // taken out of the window it was hidden; shown now inside the scene
      scaledView_ = new QGraphicsView(scene);
      scaledView_->setObjectName(QStringLiteral("ScaledView"));
      scaledView_->setFrameShape(QFrame::NoFrame);
      scaledView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scaledView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scaledView_->setBackgroundBrush(Qt::black);
      // Text smooth, pictures pixel by pixel: no smooth picture scaling.
      scaledView_->setRenderHints(QPainter::TextAntialiasing);
      scaledView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      scene->setParent(scaledView_);
      setCentralWidget(scaledView_);
    }
    scaledView_->resetTransform();
    scaledView_->scale(scale, scale);
    scaledView_->setSceneRect(0, 0, client_->width(), client_->height());
    scaledView_->setFixedSize(client_->width() * scale, client_->height() * scale);
  }
  setFixedSize(ClientWidth * scale,
               menuBar()->sizeHint().height() + (ClientHeight - StatusBarHeight) * scale + StatusBarHeight);
  if (!isVisible()) {
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  }
}

void TMain::PadKey(int vk, bool down) {
  if (!down) {
    ReleaseKey(controls_.keyboard, vk);
    return;
  }
  PressKey(controls_.keyboard, vk);
  if (game_) ReadKeys(*game_, controls_, keyBindings(), KeyCall::Press, false);
}

void TMain::ShowGameError(const std::string& message) {
  static const std::string caption = Cp1251FromUtf8("Ошибка");
  host_->ShowError(caption, message);
}

bool TMain::N3Click(bool firstShow) {
  if (!game_) return false;
  QString path;
  const QString campaign = QString::fromStdString(commandLine_.campaign);
  const bool named = firstShow && !campaign.isEmpty();
  if (named && QFileInfo(campaign).isFile()) {
    path = campaign;
  } else {
    if (named) {
      // A mistyped name says so before the open dialog offers the campaigns there are.
      const QString missing = Utf8("Файл кампании не найден: %1").arg(campaign);
      std::fprintf(stderr, "quorvex: %s\n", missing.toUtf8().constData());
      host_->ShowError(Cp1251FromUtf8("Ошибка"), Cp1251FromQString(missing));
    }
    if (openDialog1()->exec() != QDialog::Accepted) return false;
    const QStringList chosen = openDialog1()->selectedFiles();
    if (chosen.isEmpty()) return false;
    path = chosen.first();
  }

  path = QFileInfo(path).absoluteFilePath();
  if (campaignOpener_) {
    statusText_->setText(path);
    try {
      campaignOpener_(path.toStdString());
    } catch (const GameError& e) {
      ShowGameError(e.what());
      return false;
    }
    return true;
  }
  Q_EMIT CampaignClosing();
  timer1_->stop();
  Game& g = *game_;
  g.GameRunning = false;
  statusText_->setText(path);
  g.CampaignPath = path.toStdString();
  try {
    LoadCampaign(g);
  } catch (const GameError& e) {
    ShowGameError(e.what());
    return false;
  }
  g.MapIndex = 0;
  Q_EMIT CampaignOpened();
  return true;
}

bool TMain::StartNewGame(const GameSetup& setup) {
  if (!game_) return false;
  const QString path = CampaignPathText();
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  Game& g = *game_;
  g.CampaignPath = path.toStdString();
  try {
    LoadCampaign(g);
    StartGame(g, setup, false);
  } catch (const GameError& e) {
    ShowGameError(e.what());
    return false;
  }
  return true;
}

void TMain::SetCommandsEnabled(bool on) {
  for (QAction* action : {n2_, n3_, editor_, n10_, n8_, n5_, n6_}) action->setEnabled(on);
}

bool TMain::FormKeyDown(const QKeyEvent& event) {
  PressKey(controls_.keyboard, VirtualKeyOf(event));
  const QKeySequence pressed(event.keyCombination());
  for (QAction* action : {n2_, n8_, n5_, n6_, quit_}) {
    if (action->isEnabled() && action->shortcut() == pressed) {
      action->trigger();
      return true;
    }
  }
  if (!game_) return false;
  return ReadKeys(*game_, controls_, keyBindings(), KeyCall::Press, false).consumed;
}

void TMain::FormKeyUp(const QKeyEvent& event) {
  // A held key repeats as presses and releases; only the real release counts.
  if (!event.isAutoRepeat()) ReleaseKey(controls_.keyboard, VirtualKeyOf(event));
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
  const QObject* window = windowHandle();
  if (window != nullptr && watched == window) {
    if (event->type() == QEvent::KeyPress) return FormKeyDown(static_cast<const QKeyEvent&>(*event));
    if (event->type() == QEvent::KeyRelease) FormKeyUp(static_cast<const QKeyEvent&>(*event));
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // After the window is on screen: the campaign of parameter 1, or the dialog.
  QTimer::singleShot(0, this, [this] {
    Q_EMIT FirstShown();
    N3Click(true);
  });
}

void TMain::changeEvent(QEvent* event) {
  // Keys released while another window has the keyboard are never seen.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    ReleaseAllKeys(controls_.keyboard);
  }
  QMainWindow::changeEvent(event);
}

void TMain::closeEvent(QCloseEvent* event) {
  timer1_->stop();
  if (game_) {
    WriteStatistics(*game_);
    try {
      SaveLog(*game_);
    } catch (const GameError& e) {
      ShowGameError(e.what());
    }
  }
  Q_EMIT Closing();
  QMainWindow::closeEvent(event);
}

}  // namespace quorvex
