// TMain, the main window: the game view, the status panel, the message log,
// the sixteen scoreboard labels, the status bar with the open campaign, the
// menu and the game timer Timer1. It shows a game it does not own (its owner,
// GameWindows in the program, makes it with CreateGame and hands it over with
// SetGame, together with the WindowView through which the core calls out),
// and keeps the key reader's state.
//
// Keys reach the window before its controls: the window watches every key
// event of its own top-level window. A key press first records the key as
// held, then goes to the menu when it is one of the menu's shortcuts (Space,
// Tab, F9, F5, F11, F1, as a menu's accelerators take keys before the window does),
// and otherwise to the key reader, which consumes it while a game runs for a
// local player. A shortcut key bound as a game key therefore still counts as
// held for the timer's polls, but its press does not change the selection.
// Releases are recorded and go on. When the window loses the keyboard every
// key is taken as released.
//
// What the window does itself: FormCreate, the choice and loading of a
// campaign (N3Click), N8 (the names check mark), repainting when the "Игра"
// menu opens, "Выход" (Ctrl+Q: closes the window, which ends the program)
// and FormClose (statistics and log file). What it leaves to its owner,
// through signals: N2 with a sender (RestartRequested), the lobby's part of
// opening a campaign (CampaignClosing, CampaignOpened), N5
// (SettingsRequested) and the end of the window (Closing).
#pragma once

#include <QMainWindow>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/game/controls.h"
#include "core/settings/game_folders.h"
#include "core/settings/key_bindings.h"
#include "net/command_line.h"

class QAction;
class QActionGroup;
class QFileDialog;
class QGraphicsView;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTimer;

namespace quorvex {

struct Game;
struct GameSetup;
class GameView;
class Host;
class StatusPanelWidget;
class WindowView;

// The game of the window program, made once as the program starts: ExeDigest
// = MD5 of the executable exePath, the catalogue from the share folder of
// `folders` (GameDir; UserDir = their data folder), MatchTicks from parameter
// 2, IdleMatchTicks from parameter 3, MapIndex = 0. The window program is
// never a dedicated server (main() runs net/dedicated_server.h for
// MATCH_TICKS >= 0), so the game is a player's. host answers the core's
// calls for good (the window's WindowView). Throws GameError (the executable
// cannot be read, a picture or the catalogue failed): start-up then ends
// with the message.
std::unique_ptr<Game> CreateGame(const CommandLine& line, const QString& exePath, const GameFolders& folders,
                                 Host& host);

class TMain : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int ClientWidth = 1113;
  static constexpr int ClientHeight = 678;  // below the menu bar, status bar included
  static constexpr int StatusBarHeight = 19;
  static constexpr int SlotCount = 16;

  explicit TMain(QWidget* parent = nullptr);
  ~TMain() override;

  // Creation, in this order: the caption "Quorvex v0.15"; the command line
  // (arguments are the program's, arguments[0] the program); the game's
  // folders (Folders()) from exePath's folder: the share folder (exePath's
  // folder unless installed), the data folder, the open dialog's folder
  // share/map. The view's black picture exists since the window was made.
  // The game comes next (CreateGame, then SetGame).
  void FormCreate(const QStringList& arguments, const QString& exePath);

  // The game this window shows and the view that is its host, set once
  // after FormCreate by the game's owner; both outlive the window's use of
  // them (the owner ends the window's event loop first).
  void SetGame(Game& game, WindowView& host);
  // The game instance and its host; they need SetGame first.
  Game& game() { return *game_; }
  bool HasGame() const { return game_ != nullptr; }
  WindowView& host() { return *host_; }
  const CommandLine& commandLine() const { return commandLine_; }
  // Where the game reads and writes its files; set by FormCreate.
  const GameFolders& Folders() const { return folders_; }

  // The key reader's state, fed by the window's key events; the tick driver
  // passes it to ReadKeys on its timer polls and world steps.
  Controls& controls() { return controls_; }
  // The key tables the reader uses: the settings window's. Not owned; must
  // outlive the window. nullptr: the default keys.
  void SetKeyBindings(const KeyBindings* bindings);
  const KeyBindings& keyBindings() const { return bindings_ != nullptr ? *bindings_ : defaultBindings_; }

  // The game timer, disabled until a game starts; its interval is the game
  // speed (the settings and the lobby set it). The tick driver connects to
  // its timeout.
  QTimer* Timer1() const { return timer1_; }

  // Controls.
  GameView* gameView() const { return gameView_; }
  StatusPanelWidget* panel1() const { return panel1_; }
  QPlainTextEdit* memo1() const { return memo1_; }
  QLabel* staticText(int n) const;  // n = 1..16, nullptr outside
  // Made when first wanted (see main_window.cpp).
  QFileDialog* openDialog1();
  QMenu* menuGame() const { return n1_; }
  QMenu* menuService() const { return n4_; }
  QAction* actionRestart() const { return n2_; }
  // "Начать карту заново" (M) and "Пауза" (P, Pause).
  QAction* actionRestartMap() const { return restartMap_; }
  QAction* actionPause() const { return pause_; }
  QAction* actionOpen() const { return n3_; }
  QAction* actionReplay() const { return n10_; }
  QAction* actionNames() const { return n8_; }
  QAction* actionSettings() const { return n5_; }
  // N6 "Скрыть окно..." (F5) hides a dedicated server's window; the window
  // program is never one, so here it does nothing, and F5 stays the menu's
  // key rather than a game key.
  QAction* actionHide() const { return n6_; }
  QAction* actionQuit() const { return quit_; }

  // The game's commands (every item of the menus but "Выход" and those of
  // "Вид" and "Справка", and their keys) on or off: off while the lobby is up, which
  // leaves the window open to closing only.
  void SetCommandsEnabled(bool on);

  // The check mark of N8 "Показывать имена...": names are drawn above the
  // players while it is on.
  bool ShowNames() const;

  // Scoreboard label of lobby slot 0..15 (StaticText slot + 1): white text
  // on the side colour. Slots outside 0..15 are ignored.
  void SetSlotCaption(int slot, const QString& text);
  QString SlotCaption(int slot) const;
  void SetSlotColour(int slot, QRgb colour);
  QRgb SlotColour(int slot) const;  // black outside 0..15

  // The path in the status bar: the open campaign file.
  QString CampaignPathText() const;

  // Memo1 follows the message log (Windows-1251, CR LF): new lines are
  // appended, a log that was cleared or rewritten is shown anew; the view
  // follows the last line unless the reader scrolled up (LogFollower).
  void ShowLog(const std::string& logText);

  // FormPaint now: the game view paints at once (the paint hook draws).
  void RepaintView();

  // N3Click. firstShow: the window's first show, which takes parameter 1
  // when that file exists; otherwise (and later) the open dialog asks, after
  // a box (and a line on stderr) saying that the campaign parameter 1 names
  // does not exist. A choice stops the game timer, sets GameRunning = false, emits
  // CampaignClosing, puts the path into the status bar and loads the
  // campaign with MapIndex = 0; then CampaignOpened follows. A load error
  // is shown in a box (the old campaign is gone by then). Returns whether a
  // campaign was loaded.
  bool N3Click(bool firstShow);
  // "Просмотр записи...": a recording from Log/ in a window of its own.
  // ShowReplay opens `path` (a box says why when it cannot); the window is
  // the main window's and closes with it.
  void ReplayClick();
  void ShowReplay(const QString& path);
  // Who opens the chosen campaign: a network session, which forgets the
  // lobby's connections, stops the game, loads the file and shows the lobby
  // (or starts a dedicated server's game). It may throw GameError, shown in
  // a box. Without one the window loads the campaign itself and signals
  // CampaignClosing and CampaignOpened around the load.
  void SetCampaignOpener(std::function<void(const std::string& path)> opener) {
    campaignOpener_ = std::move(opener);
  }

  // N2Click without a sender (the lobby begins a game; GameRunning is set):
  // when the campaign file in the status bar exists, reload it and start the
  // game with new players from setup; StartGame starts the timer. Errors
  // are shown in a box. Returns whether the game started.
  bool StartNewGame(const GameSetup& setup);

  // The key press handler: keeps the keyboard state and runs the menu
  // shortcut or the key reader. True when the key goes no further.
  bool FormKeyDown(const QKeyEvent& event);
  void FormKeyUp(const QKeyEvent& event);

  // A game controller's key (see PadReader): virtual key vk down or up. A
  // press goes to the key reader as a key press would; menu shortcuts are the
  // keyboard's only.
  void PadKey(int vk, bool down);

  // How large the window draws itself ("Вид" menu): the client area below
  // the menu bar (panel, game view, log, scoreboard) at a whole factor,
  // pictures pixel by pixel (nearest neighbour), texts at the larger size,
  // centred on black in a window larger than it. The menus, the status bar
  // and every other window and box of the program follow the same factor
  // (ui/ui_scale.h). The choice is 0, "По размеру окна": the largest factor
  // whose window fits into the window's present size (never below 1), found
  // anew as the window is resized, maximised or shown full screen; or a
  // factor 1..MaxScale the player chose, which resizes a window that is
  // neither maximised nor full screen to that factor's size.
  static constexpr int MaxScale = 3;
  void SetViewScale(int choice);
  int ScaleChoice() const { return choice_; }
  // The factor drawn now.
  int ViewScale() const { return scale_; }
  // The largest factor whose window fits into `available` (a screen's free
  // area or a window's size, in device-independent pixels: a screen of pixel
  // ratio 2 has its pictures doubled already) when the menu bar is
  // menuHeight high at factor 1; 1 when none does.
  static int ScaleForScreen(const QSize& available, int menuHeight);
  // The window's size at a factor: client area and menu bar that many times
  // their size at 1.
  QSize WindowSizeAt(int factor) const;
  // The graphics view that shows the client area at factors above 1; nullptr at 1.
  QGraphicsView* scaledView() const { return scaledView_; }
  QMenu* menuView() const { return viewMenu_; }
  // "Во весь экран" (F11): full screen on and off.
  QAction* actionFullScreen() const { return fullScreen_; }
  void ToggleFullScreen();

  // "Справка": "Клавиши" (F1), the keys as bound now; "О программе", the
  // version, the licence and where the game keeps its files.
  QMenu* menuHelp() const { return helpMenu_; }
  QAction* actionKeys() const { return keys_; }
  QAction* actionAbout() const { return about_; }
  void ShowKeys();
  void ShowAbout();

 Q_SIGNALS:
  // N2 "Начать заново" (Space): restart the game (host or server only).
  void RestartRequested();
  // "Начать карту заново" (M): a single player starts the map being played again.
  void RestartMapRequested();
  // "Пауза" (P, Pause): hold the game or let it go on (a single player, a host).
  void PauseRequested();
  // A campaign was chosen and is about to be loaded: forget the lobby's
  // connections and uncheck its mode buttons.
  void CampaignClosing();
  // The campaign is loaded: show the lobby (a server starts hosting).
  void CampaignOpened();
  // N5 "Настройки..." (F9): show the settings window.
  void SettingsRequested();
  // "Редактор кампании...": open the campaign editor.
  void EditorRequested();
  // The window's first show, before the campaign is chosen.
  void FirstShown();
  // The window closes; the statistics and the log file are written.
  void Closing();
  // The player chose in the "Вид" menu: 0 fits the window, 1..MaxScale a factor.
  void ScaleChosen(int choice);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildMenu();
  // Draws everything at `factor` (the program's factor too).
  void ApplyFactor(int factor);
  // The factor the choice gives at the window's present size.
  int ChosenFactor() const;
  // Shows a game error in a box on this window.
  void ShowGameError(const std::string& message);

  WindowView* host_ = nullptr;  // set by SetGame, not owned
  Game* game_ = nullptr;        // set by SetGame, not owned
  CommandLine commandLine_;
  GameFolders folders_;
  Controls controls_;
  KeyBindings defaultBindings_;
  const KeyBindings* bindings_ = nullptr;
  std::string shownLog_;
  bool shown_ = false;
  std::function<void(const std::string&)> campaignOpener_;

  QTimer* timer1_ = nullptr;
  GameView* gameView_ = nullptr;
  StatusPanelWidget* panel1_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  std::array<QLabel*, SlotCount> staticTexts_{};
  std::array<QRgb, SlotCount> slotColours_{};
  QLabel* statusText_ = nullptr;
  QFileDialog* openDialog1_ = nullptr;
  QString openFolder_;  // the open dialog's folder, set by FormCreate
  QMenu* n1_ = nullptr;
  QMenu* n4_ = nullptr;
  QAction* n2_ = nullptr;
  QAction* n3_ = nullptr;
  QAction* n8_ = nullptr;
  QAction* n5_ = nullptr;
  QAction* n6_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QActionGroup* scaleActions_ = nullptr;
  QWidget* backdrop_ = nullptr;  // the central widget: black, the client area centred on it
  QWidget* client_ = nullptr;    // the 1x client area
  QGraphicsView* scaledView_ = nullptr;
  int scale_ = 1;
  int choice_ = 0;
  int menuHeight1_ = 0;  // the menu bar's height at factor 1
  QAction* fullScreen_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* keys_ = nullptr;
  QAction* about_ = nullptr;
  QAction* n10_ = nullptr;
  QAction* editor_ = nullptr;
  QAction* quit_ = nullptr;
  QAction* restartMap_ = nullptr;
  QAction* pause_ = nullptr;
};

}  // namespace quorvex
