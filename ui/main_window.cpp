/*
 * Builds the game's main window and turns its menus, keys and campaign choices into signals and
 * calls on the game. The panel, game view, log and scoreboard sit in one client area of fixed
 * size; ApplyFactor puts it straight on the backdrop at factor 1, or draws it larger through a
 * graphics scene. FormCreate and SetGame have to run before the window is first shown, since that
 * show queues N3Click, which opens the campaign from what they stored and gives up without a game.
 * Key events are caught by a filter on the application, menu shortcuts going before the game's own
 * bindings. Closing stops the timer and writes statistics and log before Closing is emitted.
 */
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
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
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
#include "ui/log_follower.h"
#include "ui/help_windows.h"
#include "ui/replay_window.h"
#include "ui/status_panel_widget.h"
#include "ui/ui_scale.h"
#include "ui/virtual_keys.h"
#include "ui/widget_text.h"
#include "ui/window_view.h"

namespace quorvex {
namespace {

const char* const Caption = "Quorvex v0.15";

// The scoreboard: four columns of four labels, slot 0..15 column-wise.
constexpr std::array<int, 4> SlotColumns{560, 696, 832, 968};
constexpr std::array<int, 4> SlotRows{563, 587, 611, 635};
// Columns are 136 apart, so a width of 133 leaves a gap of 3; rows are 24 apart, which leaves 7
// below a label 17 high.
constexpr int SlotWidth = 133;
constexpr int SlotHeight = 17;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The central widget: black, with the client area (or the view that shows
// it larger) centred on it; a client area larger than the window keeps its
// top left corner in sight.
class Backdrop : public QWidget {
 public:
  // Painted black rather than given a black palette, which the client area
  // and its labels would inherit.
  explicit Backdrop(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Backdrop")); }
  // Changing a widget's parent hides it, hence the show(). The previous content is neither removed
  // nor deleted here: ApplyFactor has to take it away first.
  void SetContent(QWidget* content) {
    content_ = content;
    content->setParent(this);
    content->show();
    Centre();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Centre();
  }

 private:
  // Splits the spare room evenly: content 1000 wide in a backdrop of 1200 lands at x = 100.
  // Content 1300 wide gives -50, which is raised to 0, so the overflow is cut off at the right and
  // bottom.
  void Centre() {
    if (content_ == nullptr) return;
    const QSize room = size() - content_->size();
    content_->move(std::max(0, room.width() / 2), std::max(0, room.height() / 2));
  }
  // Becomes null by itself when ApplyFactor deletes the scaled view, so a resize before the next
  // SetContent finds nothing to move.
  QPointer<QWidget> content_;
};

// The colour shows because the labels are created with autoFillBackground on; without that the
// Window role would not be painted.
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
  // The constructor sets the interval but does not start the timer; N3Click and closeEvent stop
  // it.
  timer1_->setInterval(70);

  auto* backdrop = new Backdrop(this);
  setCentralWidget(backdrop);
  // ApplyFactor casts this pointer back to Backdrop, so it must not be set to another kind of
  // widget.
  backdrop_ = backdrop;
  auto* client = new QWidget;
  client->setObjectName(QStringLiteral("Client"));
  // The status bar's height is taken off because the bar belongs to the main window, not to the
  // client area. WindowSizeAt counts the full ClientHeight for the same reason.
  client->setFixedSize(ClientWidth, ClientHeight - StatusBarHeight);
  // The client area keeps the window's grey ground on the black backdrop.
  client->setAutoFillBackground(true);
  backdrop->SetContent(client);
  client_ = client;

  panel1_ = new StatusPanelWidget(client);
  panel1_->setGeometry(0, 0, StatusPanelWidget::PanelWidth, client->height());

  gameView_ = new GameView(client);
  gameView_->move(panel1_->width() + 1, 1);

  memo1_ = new QPlainTextEdit(client);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setReadOnly(true);
  memo1_->setGeometry(164, 568, 385, 89);
  // With the bar there from the start, the text keeps its width, and so its line breaks, when the
  // log outgrows the box.
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette memoPalette = memo1_->palette();
  memoPalette.setColor(QPalette::Base, Qt::black);
  memoPalette.setColor(QPalette::Text, Qt::yellow);
  memo1_->setPalette(memoPalette);
  QFont memoFont = memo1_->font();
  memoFont.setBold(true);
  memo1_->setFont(memoFont);
  // Not stored, because the follower makes itself a child of the log view and is deleted with it.
  new LogFollower(*memo1_);

  for (int n = 0; n < SlotCount; ++n) {
    auto* label = new QLabel(Utf8("<пусто>"), client);
    label->setObjectName(QStringLiteral("StaticText%1").arg(n + 1));
    label->setTextFormat(Qt::PlainText);  // player names are not markup
    label->setAutoFillBackground(true);
    // Fills a column from top to bottom before going right: n = 6 gives column 1 and row 2, so the
    // label stands at (696, 611).
    label->setGeometry(SlotColumns[n / 4], SlotRows[n % 4], SlotWidth, SlotHeight);
    staticTexts_[n] = label;
    // Must come after the label is stored, since SetSlotColour looks it up through staticText and
    // does nothing for a missing one.
    SetSlotColour(n, qRgb(0, 0, 0));
  }

  statusText_ = new QLabel(this);
  statusText_->setObjectName(QStringLiteral("StatusBar1"));
  statusText_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(statusText_, 1);
  statusBar()->setSizeGripEnabled(false);
  statusBar()->setFixedHeight(StatusBarHeight);

  BuildMenu();

  // The menu bar's height brought back to factor 1, rounded to the nearest pixel: a hint of 45 at
  // scale 2 gives (45 + 1) / 2 = 23. It is measured after BuildMenu because the hint depends on
  // the menus, and WindowSizeAt multiplies it again.
  menuHeight1_ = std::max(1, (menuBar()->sizeHint().height() + UiScale() / 2) / UiScale());
  ApplyFactor(1);
  setMinimumSize(WindowSizeAt(1));
  resize(WindowSizeAt(1));
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

  // Keys reach the window before any of its controls.
  qApp->installEventFilter(this);
}

TMain::~TMain() {
  // The instance is null once the application object is gone, and then there is no filter left to
  // remove.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  // The program's factor is this window's: it goes with it.
  SetUiScale(1);
}

// Creates the menus and wires their actions. Object names matter here: SetViewScale finds the
// scale items by "ScaleFit" and "ScaleN". An action given a shortcut must also be in FormKeyDown's
// list for the key to work while the menu is closed.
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
  restartMap_ = add(n1_, "RestartMapAction", "Начать карту заново", QKeySequence(Qt::Key_M));
  connect(restartMap_, &QAction::triggered, this, &TMain::RestartMapRequested);
  pause_ = add(n1_, "PauseAction", "Пауза", QKeySequence(Qt::Key_P));
  // setShortcuts replaces the key that add() set, so P has to be named again beside Pause.
  pause_->setShortcuts({QKeySequence(Qt::Key_P), QKeySequence(Qt::Key_Pause)});
  connect(pause_, &QAction::triggered, this, &TMain::PauseRequested);
  n3_ = add(n1_, "N3", "Открыть кампанию...", QKeySequence());
  editor_ = add(n1_, "EditorAction", "Редактор кампании...", QKeySequence());
  connect(editor_, &QAction::triggered, this, &TMain::EditorRequested);
  n10_ = add(n1_, "N10", "Просмотр записи...", QKeySequence());
  n1_->addSeparator()->setObjectName(QStringLiteral("N7"));
  n8_ = add(n1_, "N8", "Показывать имена...", QKeySequence(Qt::Key_Tab));
  // Triggering the item flips its check mark, and that mark is the whole state: ShowNames reads it
  // back.
  n8_->setCheckable(true);
  n1_->addSeparator();
  // Closing the window ends the program: statistics, log and replay as on
  // any other way out.
  quit_ = add(n1_, "QuitAction", "Выход", QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Going through close() leads to closeEvent, where statistics and log are written.
  connect(quit_, &QAction::triggered, this, &QWidget::close);

  n4_ = menuBar()->addMenu(Utf8("Сервис"));
  n4_->setObjectName(QStringLiteral("N4"));
  n5_ = add(n4_, "N5", "Настройки...", QKeySequence(Qt::Key_F9));
  // Hides a dedicated server's window; the window program is never one, so
  // the item does nothing here.
  n6_ = add(n4_, "N6", "Скрыть окно...", QKeySequence(Qt::Key_F5));

  viewMenu_ = menuBar()->addMenu(Utf8("Вид"));
  viewMenu_->setObjectName(QStringLiteral("ViewMenu"));
  // An action group is exclusive by default, so checking one scale unchecks the one before it.
  scaleActions_ = new QActionGroup(this);
  for (int choice = 0; choice <= MaxScale; ++choice) {
    const QString caption = choice == 0 ? Utf8("По размеру окна") : Utf8("Масштаб %1x").arg(choice);
    QAction* action = viewMenu_->addAction(caption);
    action->setObjectName(choice == 0 ? QStringLiteral("ScaleFit") : QStringLiteral("Scale%1").arg(choice));
    action->setCheckable(true);
    action->setChecked(choice == choice_);
    scaleActions_->addAction(action);
    // ScaleChosen is emitted here and not in SetViewScale, so a scale set from code is not
    // reported as the user's choice.
    connect(action, &QAction::triggered, this, [this, choice] {
      SetViewScale(choice);
      Q_EMIT ScaleChosen(choice);
    });
  }
  viewMenu_->addSeparator();
  fullScreen_ = add(viewMenu_, "FullScreen", "Во весь экран", QKeySequence(Qt::Key_F11));
  fullScreen_->setCheckable(true);
  connect(fullScreen_, &QAction::triggered, this, &TMain::ToggleFullScreen);

  helpMenu_ = menuBar()->addMenu(Utf8("Справка"));
  helpMenu_->setObjectName(QStringLiteral("HelpMenu"));
  keys_ = add(helpMenu_, "KeysAction", "Клавиши", QKeySequence(Qt::Key_F1));
  connect(keys_, &QAction::triggered, this, &TMain::ShowKeys);
  about_ = add(helpMenu_, "AboutAction", "О программе", QKeySequence());
  connect(about_, &QAction::triggered, this, &TMain::ShowAbout);

  connect(n2_, &QAction::triggered, this, &TMain::RestartRequested);
  // Passing false leaves the command line's campaign out of it, so the menu item goes to the open
  // dialog.
  connect(n3_, &QAction::triggered, this, [this] { N3Click(false); });
  connect(n10_, &QAction::triggered, this, &TMain::ReplayClick);
  connect(n5_, &QAction::triggered, this, &TMain::SettingsRequested);
}

// Needs the game given to SetGame, whose log folder the dialog starts in. A cancelled dialog
// returns an empty path and nothing opens.
void TMain::ReplayClick() {
  const QString folder = QString::fromStdString(LogFolder(*game_));
  const QString path =
      QFileDialog::getOpenFileName(this, Utf8("Просмотр записи"), folder, Utf8("Записи Quorvex (*.qvr)"));
  if (!path.isEmpty()) ShowReplay(path);
}

// The replay window has this window as parent but is made a top-level one, and it deletes itself
// when closed. The flag is set before show() because changing window flags hides a widget. A
// GameError while the recording is opened ends in a message box.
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
    // Together with the check in FormCreate this covers both orders: a dialog made later takes the
    // folder here, one made earlier is given it there.
    if (!openFolder_.isEmpty()) openDialog1_->setDirectory(openFolder_);
  }
  return openDialog1_;
}

// Builds a game that is ready for a campaign but has none loaded. The executable's digest comes
// first, so an unreadable program file is reported before the catalogue is loaded. The code relies
// on Fail not returning, as the digest is dereferenced afterwards.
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
  // The first argument is the program itself, so it is skipped.
  commandLine_ = ReadCommandLine(arguments.mid(1));
  folders_ = FindGameFolders(QFileInfo(exePath).absolutePath().toStdString());
  openFolder_ = QString::fromStdString(folders_.share) + QStringLiteral("/map");
  if (openDialog1_ != nullptr) openDialog1_->setDirectory(openFolder_);
}

// Stores plain pointers and takes no ownership. Both objects must stay alive as long as the
// window, which still uses them in closeEvent.
void TMain::SetGame(Game& game, WindowView& host) {
  game_ = &game;
  host_ = &host;
}

// Keeps the pointer and not a copy, so the bindings must outlive their use here.
void TMain::SetKeyBindings(const KeyBindings* bindings) { bindings_ = bindings; }

// Counts from 1, while slots count from 0, so slot 0 is label 1. Any other number gives nullptr,
// which lets the slot methods ignore a slot out of range.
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
  // The label found above proves that slot is within the array. The colour is kept beside the
  // palette so that SlotColour can return it exactly.
  slotColours_[static_cast<size_t>(slot)] = colour;
  SetGround(*label, colour);
}

QRgb TMain::SlotColour(int slot) const {
  // A slot out of range reads as black, the same colour a slot has at the start.
  return slot >= 0 && slot < SlotCount ? slotColours_[static_cast<size_t>(slot)] : qRgb(0, 0, 0);
}

// The status bar's text is also the stored campaign path: StartNewGame reads it from here. Writing
// any other message into that label would stop new games from starting.
QString TMain::CampaignPathText() const { return statusText_->text(); }

// Takes the whole log each time and works out what is new. If the old text is a prefix, the rest
// alone is inserted: after "ab", "abc" adds "c". Anything else, such as a cleared log, replaces
// the text. An unchanged log touches nothing.
void TMain::ShowLog(const std::string& logText) {
  const bool appended = logText.size() >= shownLog_.size() &&
                        logText.compare(0, shownLog_.size(), shownLog_) == 0;
  if (appended) {
    if (logText.size() == shownLog_.size()) return;
    // A cursor of its own writes at the end and leaves the scrolling to LogFollower. insertText
    // adds no paragraph break, as appendPlainText would, so a line that arrives in two parts stays
    // one line.
    QTextCursor end(memo1_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(WidgetText(std::string_view(logText).substr(shownLog_.size())));
  } else {
    memo1_->setPlainText(WidgetText(logText));
  }
  shownLog_ = logText;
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
  // ClientHeight already includes the status bar, so the menu is all that has to be added. The
  // menu height is meant at factor 1.
  return FitFactor(available, QSize(ClientWidth, menuHeight + ClientHeight));
}

QSize TMain::WindowSizeAt(int factor) const {
  return QSize(ClientWidth, menuHeight1_ + ClientHeight) * std::max(1, factor);
}

int TMain::ChosenFactor() const {
  // Fitting measures the window as it is now, not the screen, in spite of the helper's name.
  return choice_ == 0 ? ScaleForScreen(size(), menuHeight1_) : choice_;
}

// Stores the choice, moves the check mark, sizes the window where that is allowed, then applies
// the factor. Choices out of range are clamped to 0..MaxScale, with 0 meaning fit. A visible
// window set to fit keeps its size and just gets a new factor.
void TMain::SetViewScale(int choice) {
  choice_ = std::clamp(choice, 0, MaxScale);
  const QString name = choice_ == 0 ? QStringLiteral("ScaleFit") : QStringLiteral("Scale%1").arg(choice_);
  // setChecked does not emit triggered, so this cannot call back into the menu's handler and loop.
  if (QAction* action = findChild<QAction*>(name)) action->setChecked(true);
  // A maximised or full-screen window keeps the size it was given; there the factor changes what
  // is drawn inside.
  const bool free = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
  if (free && (choice_ != 0 || !isVisible())) {
    // A chosen factor sizes the window; fitting a window not shown yet gives
    // it the size of the largest factor its screen has room for.
    int factor = choice_;
    if (factor == 0) {
      const QScreen* s = screen();
      factor = s != nullptr ? ScaleForScreen(s->availableGeometry().size(), menuHeight1_) : 1;
    }
    resize(WindowSizeAt(factor));
    if (!isVisible()) {
      if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
  }
  // Has to follow the resize, because with choice 0 the factor is worked out from the window's
  // size.
  ApplyFactor(ChosenFactor());
}

// Moves the client area between its two homes. Going from 1 to a larger factor builds the scene
// and view, going back to 1 takes them down, and a change such as 2 to 3 keeps them and alters the
// transform and sizes.
void TMain::ApplyFactor(int factor) {
  factor = std::max(1, factor);
  // Nothing is rebuilt when the factor is unchanged and the view exists exactly if the factor is
  // above 1. This keeps the calls from resizeEvent cheap while the window is dragged.
  if (factor == scale_ && (factor == 1) == (scaledView_ == nullptr)) {
    SetUiScale(factor);
    return;
  }
  scale_ = factor;
  auto* backdrop = static_cast<Backdrop*>(backdrop_);
  if (factor == 1) {
    SetUiScale(1);
    if (scaledView_ != nullptr) {
      // The client area goes back onto the backdrop itself.
      auto* proxy = static_cast<QGraphicsProxyWidget*>(scaledView_->scene()->items().value(0));
      // The proxy owns the embedded widget, so the client area must be released before the view,
      // and with it the scene and proxy, is deleted. Otherwise the panel, game view, log and
      // labels would be destroyed too.
      proxy->setWidget(nullptr);
      delete scaledView_;
      scaledView_ = nullptr;
    }
    backdrop->SetContent(client_);
  } else {
    if (scaledView_ == nullptr) {
      // A scene accepts only a widget without a parent, so the client area leaves the backdrop
      // first.
      client_->setParent(nullptr);
      auto* scene = new QGraphicsScene;
      // Inside the view the client area is laid out at 1 and drawn larger:
      // its font and style stay those of factor 1.
      QFont unscaled = UnscaledFont();
      // Setting family and size to their own values marks them as explicitly chosen, so the
      // enlarged application font does not override them inside the scene. A font sized in pixels
      // reports a point size of -1, and 9 is used then.
      unscaled.setFamily(unscaled.family());
      unscaled.setPointSizeF(unscaled.pointSizeF() > 0 ? unscaled.pointSizeF() : 9);
      scene->setFont(unscaled);
      scene->setStyle(NewUnscaledStyle());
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
      // A view does not own its scene. As the view's child the scene goes when scaledView_ is
      // deleted.
      scene->setParent(scaledView_);
    }
    SetUiScale(factor);
    // scale() multiplies the present transform: without the reset, going from 2 to 3 would draw at
    // 6.
    scaledView_->resetTransform();
    scaledView_->scale(factor, factor);
    scaledView_->setSceneRect(0, 0, client_->width(), client_->height());
    // The view is exactly as large as the enlarged scene, so there is nothing to scroll: a client
    // area of 1000 by 700 at factor 2 gets a view of 2000 by 1400.
    scaledView_->setFixedSize(client_->width() * factor, client_->height() * factor);
    backdrop->SetContent(scaledView_);
  }
  statusBar()->setFixedHeight(StatusBarHeight * factor);
}

void TMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // In fit mode the factor follows the window; a fixed choice stays as it is whatever the size.
  if (choice_ == 0) ApplyFactor(ChosenFactor());
}

void TMain::ToggleFullScreen() {
  // A maximised window comes back maximised.
  setWindowState(windowState() ^ Qt::WindowFullScreen);
  // A click has already flipped the check mark, so it is set again from the window's real state.
  fullScreen_->setChecked(isFullScreen());
}

void TMain::ShowKeys() { ShowKeysWindow(*this, keyBindings(), menuBar()); }

void TMain::ShowAbout() { ShowAboutWindow(*this, folders_); }

// Feeds a virtual key that did not come as a Qt key event into the same keyboard state FormKeyDown
// uses. Menu shortcuts are not looked at here. A release changes the state alone; a press is also
// read by the game at once.
void TMain::PadKey(int vk, bool down) {
  if (!down) {
    ReleaseKey(controls_.keyboard, vk);
    return;
  }
  PressKey(controls_.keyboard, vk);
  if (game_) ReadKeys(*game_, controls_, keyBindings(), KeyCall::Press, false);
}

// The message is expected in code page 1251, like the caption, which is converted once and kept.
void TMain::ShowGameError(const std::string& message) {
  static const std::string caption = Cp1251FromUtf8("Ошибка");
  host_->ShowError(caption, message);
}

// Opens a campaign and returns whether that succeeded. On the first show a file named on the
// command line is taken without asking; a name that is no file is reported and then the dialog
// opens. A cancelled dialog returns false before anything of the current game is touched.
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

  // Made absolute because the path is kept and read again by StartNewGame, and a relative one
  // would depend on the working directory.
  path = QFileInfo(path).absoluteFilePath();
  // An opener, when set, takes over the whole loading: the signals, the timer and the game's
  // fields below are then left alone here.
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
  // Emitted while the old campaign is still in place, before the timer stops and LoadCampaign
  // works on the game. Nothing in this method starts the timer again, after success or failure.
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

// Loads the campaign afresh from the path in the status bar, then starts it with the given setup.
// It returns false silently when there is no game or the file is gone, and after an error box when
// loading or starting fails.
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
  // The view, help and quit actions are left out and stay usable. Since FormKeyDown checks
  // isEnabled, this turns off the shortcut keys as well as the menu items.
  for (QAction* action : {n2_, restartMap_, pause_, n3_, editor_, n10_, n8_, n5_, n6_}) action->setEnabled(on);
}

// Returns true when the key was used, which keeps it from the focused control. The press is
// recorded first, so the keyboard state is right even when a menu action takes the key.
bool TMain::FormKeyDown(const QKeyEvent& event) {
  PressKey(controls_.keyboard, VirtualKeyOf(event));
  const QKeySequence pressed(event.keyCombination());
  for (QAction* action : {n2_, restartMap_, pause_, n8_, n5_, n6_, fullScreen_, keys_, quit_}) {
    // The comparison includes modifiers: Ctrl+Q quits, while Q alone passes on to the game's
    // bindings.
    if (action->isEnabled() && action->shortcuts().contains(pressed)) {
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

// The filter sees the events of the whole application, so it picks those sent to this window's own
// QWindow. That is the step before Qt hands a key to the focused widget, so a key is handled once,
// and the keys of other windows are left alone. The handle is null until the native window exists.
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
  // Show events come again when a hidden window returns; the campaign is opened after the first
  // one only.
  if (shown_) return;
  shown_ = true;
  // After the window is on screen: the campaign of parameter 1, or the dialog.
  QTimer::singleShot(0, this, [this] {
    // Emitted before N3Click, so directly connected handlers finish their setup before a campaign
    // is opened.
    Q_EMIT FirstShown();
    N3Click(true);
  });
}

void TMain::changeEvent(QEvent* event) {
  // Keys released while another window has the keyboard are never seen.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    ReleaseAllKeys(controls_.keyboard);
  }
  // The window state can change before BuildMenu has made the action, hence the null check. This
  // also keeps the mark right when the window system leaves full screen.
  if (event->type() == QEvent::WindowStateChange && fullScreen_ != nullptr) {
    fullScreen_->setChecked(isFullScreen());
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
      // A log that cannot be saved is reported, but the window still closes.
      ShowGameError(e.what());
    }
  }
  // Listeners hear of the closing after the attempt to write statistics and log, with the timer
  // already stopped.
  Q_EMIT Closing();
  QMainWindow::closeEvent(event);
}

}  // namespace quorvex
