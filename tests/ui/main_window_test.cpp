/*
 * Drives the main window through real Qt events and checks its layout, menus, keyboard handling,
 * campaign loading, message log, scoreboard and painting, and how it closes. Most tests build a
 * window over a temporary game folder, attach signal spies, trigger an action and then compare
 * widgets, signals and game state. Modal dialogs block the call that opens them, so their answers
 * are armed beforehand and run inside the dialog's own event loop. The last two tests run the
 * whole program with its lobby, answered from a polling timer, and read back the settings it kept.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/game/game.h"
#include "core/game/message_log.h"
#include "core/world/text.h"
#include "core/world/digest.h"
#include "core/settings/setup_file.h"
#include "net/session.h"
#include "tests/game/scenario.h"
#include "tests/ui/program_windows.h"
#include "tests/ui/ui_support.h"
#include "ui/game_view.h"
#include "ui/game_windows.h"
#include "ui/lobby_window.h"
#include "ui/status_panel_widget.h"
#include "ui/window_view.h"

namespace quorvex {
namespace {

using test::App;
using test::W;
using test::Window;

// Types a file's path into the open dialog and confirms it, as a user
// does. (selectFile does not reach a dialog whose name box has the focus.)
void TypeFile(QWidget* dialog, const QString& path) {
  // An ASSERT leaves only the function it stands in, which must return void. That is why this step
  // is a helper of its own and not part of a test that goes on afterwards.
  auto* files = qobject_cast<QFileDialog*>(dialog);
  ASSERT_NE(files, nullptr);
  auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setText(path);
  // accept() is protected in QFileDialog but public in QDialog, so the call goes through the base
  // class. It is virtual, so the file dialog's own handling of the typed name still runs.
  static_cast<QDialog*>(files)->accept();
}

// Answers the next open dialog with a file.
void ChooseFile(const QString& path) {
  // The path is captured by value because the answer runs later, when the dialog opens, after this
  // function has returned.
  test::AnswerNextDialog([path](QWidget* dialog) { TypeFile(dialog, path); });
}

// Counts the key presses that reach a widget.
struct KeyCounter : QObject {
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) ++presses;
    // Returning false lets the event go on to the widget, so counting does not change what the
    // window does with the key.
    return false;
  }
};

TEST(MainWindow, GeometryOfTheWindowAndItsControls) {
  App();
  TMain w;
  w.show();
  // One turn of the event loop lets the pending show and layout events run before sizes are read.
  QTest::qWait(0);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorvex v0.15"));
  EXPECT_EQ(w.minimumSize(), w.size()) << "opens at its smallest, the client area at 1x";
  EXPECT_GT(w.maximumSize().width(), 2 * 1113) << "and can grow";
  EXPECT_EQ(w.width(), 1113);
  // The menu bar's height depends on the style and font, so it is taken off before comparing. The
  // fixed 678 pixels are the central widget and the status bar together.
  EXPECT_EQ(w.height() - w.menuBar()->height(), 678);
  EXPECT_EQ(w.centralWidget()->height() + w.statusBar()->height(), 678);

  EXPECT_EQ(w.panel1()->geometry(), QRect(0, 0, 161, w.centralWidget()->height()));
  EXPECT_EQ(w.gameView()->geometry(), QRect(162, 1, 936, 552));
  EXPECT_EQ(w.memo1()->geometry(), QRect(164, 568, 385, 89));
  EXPECT_TRUE(w.memo1()->isReadOnly());
  EXPECT_EQ(w.memo1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(w.memo1()->palette().color(QPalette::Base), QColor(Qt::black));
  EXPECT_EQ(w.memo1()->palette().color(QPalette::Text), QColor(Qt::yellow));
  EXPECT_TRUE(w.memo1()->font().bold());

  // The sixteen labels fill a grid column by column, four to a column. Label 6 has (6 - 1) / 4 = 1
  // and (6 - 1) % 4 = 1, so it sits at x 696, y 587.
  const int columns[] = {560, 696, 832, 968};
  const int rows[] = {563, 587, 611, 635};
  for (int n = 1; n <= 16; ++n) {
    const QLabel* label = w.staticText(n);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), QRect(columns[(n - 1) / 4], rows[(n - 1) % 4], 133, 17)) << n;
    EXPECT_EQ(label->text(), QString::fromUtf8("<пусто>")) << n;
    // Captions can hold text such as "<Ann>", which automatic format detection could take for
    // markup; plain text shows the brackets as they are.
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << n;
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white)) << n;
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::black)) << n;
  }
  // Labels are numbered from 1 to 16; a number just outside on either side gives a null pointer
  // and not a neighbouring label.
  EXPECT_EQ(w.staticText(0), nullptr);
  EXPECT_EQ(w.staticText(17), nullptr);
  EXPECT_FALSE(w.Timer1()->isActive());
}

TEST(MainWindow, PanelLabelsSitAtTheirPlaces) {
  App();
  StatusPanelWidget panel;
  const struct {
    PanelLabel label;
    const char* name;
    int y;
  } cases[] = {
      {PanelLabel::Label1, "Label1", 8}, {PanelLabel::LPrepare, "LPrepare", 24},
      {PanelLabel::LArmor, "LArmor", 48}, {PanelLabel::LMana, "LMana", 64},
      {PanelLabel::LGold, "LGold", 80},   {PanelLabel::LDef, "LDef", 96},
      {PanelLabel::LOxy, "LOxy", 112},    {PanelLabel::LInvis, "LInvis", 128},
      {PanelLabel::LWand, "LWand", 144},  {PanelLabel::LRes, "LRes", 232},
  };
  // The labels share x = 8 and differ in height alone, so the table gives just y. The name is
  // printed on a failure because the enum value would say little.
  for (const auto& c : cases) {
    EXPECT_EQ(panel.Label(c.label)->pos(), QPoint(8, c.y)) << c.name;
    EXPECT_EQ(panel.Label(c.label)->objectName(), QString::fromLatin1(c.name));
  }
  EXPECT_EQ(panel.Text(PanelLabel::Label1), QString::fromUtf8("Выбранное оружие:"));
  // The text has three lines, the middle one empty, so the label must be at least three font
  // heights tall below.
  panel.SetText(PanelLabel::LRes, QString::fromUtf8("Боеприпасы:\n\n• <Меч>: 3 ед."));
  EXPECT_EQ(panel.Text(PanelLabel::LRes), QString::fromUtf8("Боеприпасы:\n\n• <Меч>: 3 ед."));
  EXPECT_GE(panel.Label(PanelLabel::LRes)->height(), 3 * panel.fontMetrics().height())
      << "a label grows with its lines";
}

TEST(MainWindow, MenuCaptionsAndShortcuts) {
  App();
  TMain w;
  const QList<QAction*> menus = w.menuBar()->actions();
  // The size is asserted before indexing, so that a missing menu ends the test here and does not
  // read past the list.
  ASSERT_EQ(menus.size(), 4);
  EXPECT_EQ(menus[0]->text(), QString::fromUtf8("Игра"));
  EXPECT_EQ(menus[1]->text(), QString::fromUtf8("Сервис"));
  EXPECT_EQ(menus[2]->text(), QString::fromUtf8("Вид"));
  EXPECT_EQ(menus[3]->text(), QString::fromUtf8("Справка"));

  const struct {
    QAction* action;
    const char* caption;
    QKeySequence shortcut;
  } items[] = {
      {w.actionRestart(), "Начать заново", QKeySequence(Qt::Key_Space)},
      {w.actionOpen(), "Открыть кампанию...", QKeySequence()},
      {w.actionReplay(), "Просмотр записи...", QKeySequence()},
      {w.actionNames(), "Показывать имена...", QKeySequence(Qt::Key_Tab)},
      {w.actionSettings(), "Настройки...", QKeySequence(Qt::Key_F9)},
      {w.actionHide(), "Скрыть окно...", QKeySequence(Qt::Key_F5)},
      {w.actionQuit(), "Выход", QKeySequence(Qt::CTRL | Qt::Key_Q)},
  };
  // An empty QKeySequence in the table demands that the command has no shortcut, so one added by
  // accident fails here too.
  for (const auto& item : items) {
    EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
    EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.caption;
  }
  const QList<QAction*> game = w.menuGame()->actions();
  ASSERT_EQ(game.size(), 10);
  EXPECT_EQ(game[0], w.actionRestart());
  // "Начать карту заново" (M) and "Пауза" (P or Pause) follow "Начать заново".
  EXPECT_EQ(game[1], w.actionRestartMap());
  EXPECT_EQ(w.actionRestartMap()->text(), QString::fromUtf8("Начать карту заново"));
  EXPECT_EQ(w.actionRestartMap()->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_M)});
  EXPECT_EQ(game[2], w.actionPause());
  EXPECT_EQ(w.actionPause()->text(), QString::fromUtf8("Пауза"));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(w.actionPause()->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::Key_P), QKeySequence(Qt::Key_Pause)}));
  EXPECT_EQ(game[3], w.actionOpen());
  EXPECT_EQ(game[4]->text(), QString::fromUtf8("Редактор кампании..."));
  // The editor command has no accessor used here, so it is reached by its place in the menu and
  // known by the signal it sends.
  QSignalSpy editor(&w, &TMain::EditorRequested);
  game[4]->trigger();
  EXPECT_EQ(editor.count(), 1);
  EXPECT_EQ(game[5], w.actionReplay());
  EXPECT_TRUE(game[6]->isSeparator());
  EXPECT_EQ(game[7], w.actionNames());
  EXPECT_TRUE(w.actionNames()->isCheckable());
  EXPECT_FALSE(w.ShowNames());
  EXPECT_TRUE(game[8]->isSeparator());
  EXPECT_EQ(game[9], w.actionQuit());
  // "Выход" closes the window, which ends the program.
  QSignalSpy closing(&w, &TMain::Closing);
  w.show();
  // The window is shown first so that the later visibility check proves the command hid it; a
  // window never shown would pass anyway.
  w.actionQuit()->trigger();
  EXPECT_EQ(closing.count(), 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.menuService()->actions(), (QList<QAction*>{w.actionSettings(), w.actionHide()}));
  // "Вид": fitted to the window (the default), the three factors, full screen.
  const QList<QAction*> view = w.menuView()->actions();
  // Entries 0 to MaxScale make MaxScale + 1 actions; the separator and the full screen command
  // bring the total to MaxScale + 3.
  ASSERT_EQ(view.size(), TMain::MaxScale + 3);
  for (int i = 0; i <= TMain::MaxScale; ++i) {
    EXPECT_EQ(view[i]->text(), i == 0 ? QString::fromUtf8("По размеру окна") : QString::fromUtf8("Масштаб %1x").arg(i));
    EXPECT_TRUE(view[i]->isCheckable());
    // Entry 0 is the fitted size and the one checked at the start; the fixed factors begin
    // unchecked.
    EXPECT_EQ(view[i]->isChecked(), i == 0);
  }
  EXPECT_TRUE(view[TMain::MaxScale + 1]->isSeparator());
  EXPECT_EQ(view[TMain::MaxScale + 2], w.actionFullScreen());
  EXPECT_EQ(w.actionFullScreen()->text(), QString::fromUtf8("Во весь экран"));
  // "Справка": the keys (F1) and what the program is.
  EXPECT_EQ(w.menuHelp()->title(), QString::fromUtf8("Справка"));
  EXPECT_EQ(w.menuHelp()->actions(), (QList<QAction*>{w.actionKeys(), w.actionAbout()}));
  EXPECT_EQ(w.actionKeys()->text(), QString::fromUtf8("Клавиши"));
  EXPECT_EQ(w.actionKeys()->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(w.actionAbout()->text(), QString::fromUtf8("О программе"));
  EXPECT_EQ(w.menuBar()->actions().last(), w.menuHelp()->menuAction()) << "the last menu, as desktop programs have it";
}

TEST(MainWindow, ShortcutKeysRunTheMenuCommands) {
  Window w({QStringLiteral("@t")});
  (void)w.main.winId();  // the window exists, not shown
  QSignalSpy restart(&w.main, &TMain::RestartRequested);
  QSignalSpy settings(&w.main, &TMain::SettingsRequested);
  w.Key(Qt::Key_Space);
  w.Key(Qt::Key_Space, Qt::ShiftModifier);  // not the shortcut
  // Two presses of Space were sent, one with Shift, and the count of one shows that the modifier
  // keeps the shortcut from matching.
  EXPECT_EQ(restart.count(), 1);
  // M restarts the map; P and Pause, both of the action's keys, pause.
  QSignalSpy restartMap(&w.main, &TMain::RestartMapRequested);
  QSignalSpy pause(&w.main, &TMain::PauseRequested);
  w.Key(Qt::Key_M);
  EXPECT_EQ(restartMap.count(), 1);
  w.Key(Qt::Key_P);
  w.Key(Qt::Key_Pause);
  // One press of each key gives two requests, so neither of the two shortcuts hides the other.
  EXPECT_EQ(pause.count(), 2);
  w.Key(Qt::Key_F9);
  EXPECT_EQ(settings.count(), 1);
  w.Key(Qt::Key_Tab);
  EXPECT_TRUE(w.main.ShowNames());
  w.Key(Qt::Key_Tab);
  EXPECT_FALSE(w.main.ShowNames());
  // F5 ("Скрыть окно...") leaves a player's window as it is.
  QSignalSpy opened(&w.main, &TMain::CampaignOpened);
  w.main.show();
  // The campaign opens from the event loop after the show, so the test waits for the signal; F5 is
  // then tried on a window that has finished opening.
  ASSERT_TRUE(opened.wait(5000));
  w.Key(Qt::Key_F5);
  EXPECT_TRUE(w.main.isVisible());
  // Ctrl+Q: "Выход".
  QSignalSpy closing(&w.main, &TMain::Closing);
  // Q without Ctrl must not close the window; the count is checked before the real shortcut is
  // sent.
  w.Key(Qt::Key_Q);
  EXPECT_EQ(closing.count(), 0);
  w.Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(closing.count(), 1);
  EXPECT_FALSE(w.main.isVisible());
}

TEST(MainWindow, CreationReadsTheProgramItsFolderAndParametersTwoAndThree) {
  // After the campaign, the parameters are the match length, the idle match length, the port and
  // the speed. Here -2 ends up in MatchTicks, 25 in IdleMatchTicks, 4100 in port and 40 in speed.
  Window w({QStringLiteral("c.mmc"), QStringLiteral("-2"), QStringLiteral("25"),
            QStringLiteral("4100"), QStringLiteral("40")});
  const Game& g = w.main.game();
  EXPECT_EQ(w.main.windowTitle(), QStringLiteral("Quorvex v0.15"));
  // The digest is taken over the content of the program file, so it can be compared with that of
  // the known text.
  EXPECT_EQ(g.ExeDigest, Md5Of("the program"));
  // Both sides go through QDir, so a difference in spelling, such as a trailing separator, does
  // not fail the comparison.
  EXPECT_EQ(QDir(QString::fromStdString(g.GameDir)), QDir(QString::fromStdString(w.dir.Path())));
  EXPECT_FALSE(g.ObjectTypes().empty());
  EXPECT_EQ(g.MatchTicks, -2);
  EXPECT_EQ(g.IdleMatchTicks, 25);
  EXPECT_EQ(g.MapIndex, 0);
  EXPECT_EQ(w.main.commandLine().port, 4100);
  EXPECT_EQ(w.main.commandLine().speed, 40);
  EXPECT_EQ(QDir(w.main.openDialog1()->directory()), QDir(w.dir.File("map")));
}

TEST(MainWindow, CreationFailsWithoutPicturesOrProgram) {
  App();
  test::TempGameDir empty;
  // The program file exists but the folder has no pictures, so the failure below comes from the
  // pictures and not from the program.
  empty.Write("quorvex", "x");
  TMain noPictures;
  WindowView host(noPictures);
  const QString exe = QString::fromStdString(empty.PathOf("quorvex"));
  noPictures.FormCreate({QStringLiteral("quorvex")}, exe);
  // FormCreate gets through with the same arguments; it is CreateGame that throws, and the window
  // is left without a game.
  EXPECT_THROW(CreateGame(noPictures.commandLine(), exe, noPictures.Folders(), host), GameError);
  EXPECT_FALSE(noPictures.HasGame());
  TMain noProgram;
  // This path is never written, so here the program file itself is missing.
  const QString gone = QString::fromStdString(empty.PathOf("gone"));
  noProgram.FormCreate({QStringLiteral("quorvex")}, gone);
  EXPECT_THROW(CreateGame(noProgram.commandLine(), gone, noProgram.Folders(), host), GameError);
}

TEST(MainWindow, FirstShowOpensTheCampaignOfParameterOne) {
  Window w({QStringLiteral("@t")});
  // The spies are attached before show(), since the first show sets off the signals they count.
  QSignalSpy first(&w.main, &TMain::FirstShown);
  QSignalSpy closing(&w.main, &TMain::CampaignClosing);
  QSignalSpy opened(&w.main, &TMain::CampaignOpened);
  w.main.show();
  ASSERT_TRUE(opened.wait(5000));
  EXPECT_EQ(first.count(), 1);
  // The closing signal is sent once even for the first campaign, when no earlier one was opened
  // from a file.
  EXPECT_EQ(closing.count(), 1);
  // The parameter "@t" has been turned into the full path of the fixture's campaign by the time it
  // is shown and stored.
  EXPECT_EQ(w.main.CampaignPathText(), w.Campaign());
  EXPECT_EQ(w.main.game().CampaignPath, w.Campaign().toStdString());
  ASSERT_EQ(w.main.game().Maps.size(), 1u);
  EXPECT_EQ(w.main.game().MapIndex, 0);
  // Opening a campaign loads its maps and picks the first, but does not start a game.
  EXPECT_FALSE(w.main.game().GameRunning);
  // Only the first show does it.
  w.main.hide();
  w.main.show();
  // A second opening would come from the event loop, so it gets a moment to happen before the
  // counts are compared.
  QTest::qWait(20);
  EXPECT_EQ(first.count(), 1);
  EXPECT_EQ(opened.count(), 1);
}

TEST(MainWindow, MissingCampaignFileAsksWithTheOpenDialog) {
  Window w({QStringLiteral("/no/such/file.mmc")});
  QSignalSpy opened(&w.main, &TMain::CampaignOpened);

  // A box says the named file is not there; the open dialog follows it.
  // Cancelled: nothing happens.
  QString boxCaption, boxText, title, filter, folder;
  // Notes what the file dialog offers and then cancels it. Any other dialog is closed, because one
  // left open would block the test for good.
  const auto answerFiles = [&](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (files == nullptr) {
      dialog->close();
      return;
    }
    title = files->windowTitle();
    filter = files->nameFilters().join(';');
    folder = files->directory().absolutePath();
    files->reject();
  };
  test::AnswerNextDialog([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (box == nullptr) {  // no box: the dialog came at once
      answerFiles(dialog);
      return;
    }
    boxCaption = box->windowTitle();
    boxText = box->text();
    // The answer to the file dialog is armed while the box is still open: once the box is
    // accepted, N3Click goes on to the next dialog and blocks in it.
    test::AnswerNextDialog(answerFiles);
    box->accept();
  });
  // With true, N3Click takes the campaign from the command line; with false, as in later tests, it
  // goes straight to the open dialog. The result tells whether a campaign was opened.
  EXPECT_FALSE(w.main.N3Click(true));
  EXPECT_EQ(boxCaption, QString::fromUtf8("Ошибка"));
  EXPECT_EQ(boxText, QString::fromUtf8("Файл кампании не найден: /no/such/file.mmc"));
  EXPECT_EQ(title, QString::fromUtf8("Открыть кампанию"));
  EXPECT_EQ(filter, QString::fromUtf8("Файлы кампаний (*.mmc)"));
  EXPECT_EQ(QDir(folder), QDir(w.dir.File("map")));
  EXPECT_EQ(opened.count(), 0);
  // A cancelled choice must not leave the missing file's path behind as the current campaign.
  EXPECT_TRUE(w.main.CampaignPathText().isEmpty());

  // A file chosen in the dialog is opened.
  test::AnswerNextDialog([&](QWidget* box) {
    ChooseFile(w.Campaign());
    // Dismissing the box with close() leads on to the file dialog just as accept() does above.
    box->close();
  });
  EXPECT_TRUE(w.main.N3Click(true));
  EXPECT_EQ(w.main.CampaignPathText(), w.Campaign());
  EXPECT_EQ(opened.count(), 1);
}

TEST(MainWindow, OpeningACampaignStopsTheGameAndShowsLoadErrors) {
  Window w;
  // The object line "O x" is the fourth line of the file, which is where the error text checked
  // below must point.
  w.dir.Write("map/bad.mmc", "Bad\r\nA map.~\r\n#\r\nO x\r\n$\r\n");
  TMain& m = w.main;
  ChooseFile(w.Campaign());
  ASSERT_TRUE(m.N3Click(false));
  // The running state is set by hand, with the timer, so the checks after the failed load can show
  // that opening a file stops both.
  m.game().GameRunning = true;
  m.Timer1()->start();

  QString caption, text;
  bool modal = false;
  test::AnswerNextDialog([&](QWidget* dialog) {
    // The inner answer is armed before the file is confirmed, because the load fails inside the
    // same N3Click and its error box blocks there.
    test::AnswerNextDialog([&](QWidget* box) {
      caption = box->windowTitle();
      text = qobject_cast<QMessageBox*>(box)->text();
      // The flag is read while the box is up; after N3Click returns it must be clear again.
      modal = m.host().ModalDialogOpen();
      qobject_cast<QMessageBox*>(box)->accept();
    });
    TypeFile(dialog, w.dir.File("map/bad.mmc"));
  });
  // Created after the good campaign was opened, so a count of zero speaks for the failed one
  // alone.
  QSignalSpy opened(&m, &TMain::CampaignOpened);
  EXPECT_FALSE(m.N3Click(false));
  EXPECT_EQ(caption, QString::fromUtf8("Ошибка"));
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("Ошибка в файле кампании, строка 4"))) << text.toStdString();
  EXPECT_TRUE(modal);
  EXPECT_FALSE(m.host().ModalDialogOpen());
  EXPECT_EQ(opened.count(), 0);
  EXPECT_FALSE(m.game().GameRunning);
  EXPECT_FALSE(m.Timer1()->isActive());
  for (const TMazeMaps& map : m.game().Maps) EXPECT_NE(map.name, "Test") << "the old campaign is gone";
  EXPECT_EQ(m.CampaignPathText(), w.dir.File("map/bad.mmc")) << "the status bar names the failed file";
}

TEST(MainWindow, KeysReachTheWindowBeforeItsControlsWhileAGameRuns) {
  Window w({QStringLiteral("@t")});
  (void)w.main.winId();  // the window exists, not shown
  KeyCounter counter;
  // An event filter sees what is delivered to the window itself, so a key consumed earlier by the
  // key reader does not raise the count.
  w.main.installEventFilter(&counter);

  // No game: keys go on to the window's controls.
  w.Key(Qt::Key_Right);
  EXPECT_EQ(counter.presses, 1);

  ASSERT_TRUE(w.StartGame());
  TPlayer& ann = *w.main.game().LocalPlayer;
  const TMazeObject& figure = *w.main.game().objects.Get(ann.obj);
  // Keys go to the native window and not to a widget, so they pass through the same shortcut and
  // focus steps as real ones.
  QWindow* window = w.main.windowHandle();

  QTest::keyPress(window, Qt::Key_Right);
  EXPECT_EQ(counter.presses, 1) << "consumed by the key reader";
  EXPECT_EQ(figure.dir, DirRight);
  EXPECT_EQ(static_cast<uint16_t>(ann.input), MakeInputWord(InputMoveOnly, DirRight));
  // The right arrow is still held, so the word keeps its direction. Key 3 selects weapon 3, while
  // the input word carries 2, one less.
  w.Key(Qt::Key_3);
  EXPECT_EQ(ann.selected, 3);
  EXPECT_EQ(static_cast<uint16_t>(ann.input), MakeInputWord(2, DirRight));
  QTest::keyRelease(window, Qt::Key_Right);
  // The keyboard state is indexed by numeric key codes: 39 is the right arrow, and 9, used below,
  // is Tab.
  EXPECT_FALSE(KeyHeld(w.main.controls().keyboard, 39));

  // Menu shortcuts still work, and the key counts as held.
  QTest::keyPress(window, Qt::Key_Tab);
  EXPECT_TRUE(w.main.ShowNames());
  EXPECT_TRUE(KeyHeld(w.main.controls().keyboard, 9));
  EXPECT_EQ(ann.selected, 3) << "a shortcut's press is not a game key press";
  EXPECT_EQ(counter.presses, 1);
}

TEST(MainWindow, ClosingWritesTheStatisticsAndSavesTheLog) {
  Window w({QStringLiteral("@t")});
  ASSERT_TRUE(w.StartGame());
  Game& g = w.main.game();
  g.LocalPlayer->a[7] = 2;  // two kills
  LogMessage(g, nullptr, W("привет"));
  QSignalSpy closing(&w.main, &TMain::Closing);
  EXPECT_TRUE(w.main.close());
  EXPECT_EQ(closing.count(), 1);
  EXPECT_FALSE(w.main.Timer1()->isActive());

  const QStringList logs = QDir(w.dir.File("Log")).entryList(QDir::Files);
  // Exactly one file shows that closing saved the log once; its name ends with the campaign's file
  // name.
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(logs[0].endsWith(QStringLiteral("_game_t.mmc.txt"))) << logs[0].toStdString();
  QFile file(QDir(w.dir.File("Log")).filePath(logs[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string text = Utf8FromCp1251(file.readAll().toStdString());
  // The message comes out with a capital first letter, and closing adds the player's line after
  // it. Two kills and zeros elsewhere make 2 points.
  EXPECT_EQ(text, "Привет\r\n[1] Ann - 0+0 смертей, 2 убийств, 0 побед, 0 самоубийств, "
                  "0 амулетов монстра (2 очков)\r\n");
  EXPECT_TRUE(w.main.memo1()->toPlainText().endsWith(QString::fromUtf8("(2 очков)\n")));
}

TEST(MainWindow, ClosingShowsALogThatCannotBeWrittenAndStillCloses) {
  Window w({QStringLiteral("@t")});
  ASSERT_TRUE(w.StartGame());
  // A missing Log folder would be made: a file of that name stands in the way.
  ASSERT_TRUE(QDir(w.dir.File("Log")).removeRecursively());
  {
    // The block ends the QFile's life, so the blocking file is closed before the window tries to
    // write its log.
    QFile blocker(w.dir.File("Log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  QString caption, text;
  test::AnswerNextDialog([&](QWidget* box) {
    caption = box->windowTitle();
    text = qobject_cast<QMessageBox*>(box)->text();
    box->close();
  });
  QSignalSpy closing(&w.main, &TMain::Closing);
  // The error box opens inside close(), so its answer had to be armed above; after it is
  // dismissed, closing goes on.
  EXPECT_TRUE(w.main.close());
  EXPECT_EQ(caption, QString::fromUtf8("Ошибка"));
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("Не удается записать файл: "))) << text.toStdString();
  EXPECT_EQ(closing.count(), 1);
}

TEST(MainWindow, MessageLogFollowsTheGamesLog) {
  Window w;
  QPlainTextEdit& memo = *w.main.memo1();
  const struct {
    const char* log;
    const char* shown;
  } steps[] = {
      {"", ""},
      {"Раз\r\n", "Раз\n"},
      {"Раз\r\nДва\r\n", "Раз\nДва\n"},  // appended
      {"Три\r\n", "Три\n"},              // cleared and written anew
      {"Три\r\n", "Три\n"},
      {"", ""},
      {"a\rb\r\n", "a\nb\n"},
  };
  for (const auto& step : steps) {
    // ShowLog is handed the whole log each time. The steps cover growth, an unchanged log, a
    // replaced one, an emptied one and a lone CR inside a line, which also ends a line in the
    // view.
    w.main.ShowLog(W(step.log));
    EXPECT_EQ(memo.toPlainText(), QString::fromUtf8(step.shown)) << step.log;
  }

  // Messages of the game reach it through the window host, scrolled to the end.
  Game& g = w.main.game();
  for (int i = 0; i < 40; ++i) LogMessage(g, nullptr, W("строка"));
  EXPECT_TRUE(memo.toPlainText().startsWith(QString::fromUtf8("Строка\nСтрока\n")));
  EXPECT_EQ(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
  // Without this the check above could pass with nothing to scroll, when value and maximum are
  // both 0.
  EXPECT_GT(memo.verticalScrollBar()->maximum(), 0);
}

TEST(MainWindow, ScoreboardLabelsTakeCaptionAndSideColour) {
  App();
  TMain w;
  w.SetSlotCaption(0, QStringLiteral("(3)_<Ann>"));
  w.SetSlotColour(0, qRgb(255, 0, 0));
  w.SetSlotCaption(15, QStringLiteral("Bob"));
  // Slots run from 0 to 15 and labels from 1 to 16, so slot 15 is label 16. Writes to -1 and 16
  // are ignored; reading slot 16 gives black and an empty caption.
  w.SetSlotCaption(-1, QStringLiteral("x"));
  w.SetSlotCaption(16, QStringLiteral("x"));
  w.SetSlotColour(16, qRgb(0, 255, 0));
  EXPECT_EQ(w.staticText(1)->text(), QStringLiteral("(3)_<Ann>"));
  EXPECT_EQ(w.SlotCaption(0), QStringLiteral("(3)_<Ann>"));
  EXPECT_EQ(w.staticText(16)->text(), QStringLiteral("Bob"));
  EXPECT_EQ(w.staticText(2)->text(), QString::fromUtf8("<пусто>"));
  EXPECT_EQ(w.SlotColour(0), qRgb(255, 0, 0));
  EXPECT_EQ(w.staticText(1)->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(w.staticText(1)->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(w.SlotColour(1), qRgb(0, 0, 0));
  EXPECT_EQ(w.SlotColour(16), qRgb(0, 0, 0));
  EXPECT_TRUE(w.SlotCaption(16).isEmpty());
}

TEST(MainWindow, GameViewCopiesThePictureOnEveryPaint) {
  Window w({QStringLiteral("@t")});
  QSignalSpy opened(&w.main, &TMain::CampaignOpened);
  w.main.show();
  ASSERT_TRUE(opened.wait(5000));
  GameView& view = *w.main.gameView();
  QImage picture(936, 552, QImage::Format_RGB32);
  picture.fill(qRgb(200, 10, 10));
  int paints = 0;
  // The hook changes the picture during the paint. If the view copied first, or kept an older
  // copy, the last pixel would not be green in the grab below.
  view.SetPaintHook([&] {
    ++paints;
    picture.setPixel(935, 551, qRgb(10, 200, 10));  // drawn just before the copy
  });
  view.SetPicture(&picture);

  // The count is read with no event loop turn in between, so a repaint merely queued for later
  // would fail here.
  w.main.RepaintView();
  EXPECT_EQ(paints, 1) << "the paint runs at once";
  w.main.host().Repaint();
  EXPECT_EQ(paints, 2);
  w.main.menuGame()->popup(w.main.mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(paints, 3) << "opening the game menu repaints";
  w.main.menuGame()->hide();

  // Grabbing paints the view once more, so it comes after the paint counts have been checked.
  const QImage shown = view.grab().toImage();
  EXPECT_EQ(shown.size(), QSize(936, 552));
  EXPECT_EQ(shown.pixel(0, 0), qRgb(200, 10, 10));
  EXPECT_EQ(shown.pixel(935, 551), qRgb(10, 200, 10));

  view.SetPicture(nullptr);
  EXPECT_EQ(view.grab().toImage().pixel(10, 10), qRgb(0, 0, 0)) << "the view's own picture is black";
}

// Hands the lobby to answer once it is up, from a polling timer that runs
// inside the lobby's own wait. answer must see to it that the lobby closes.
void AnswerLobby(std::function<void(TMPForm&)> answer) {
  auto* poll = new QTimer(&App());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* lobby = qobject_cast<TMPForm*>(widget);
      if (lobby == nullptr || !lobby->isVisible()) continue;
      // The timer stops before the answer runs, because answers wait in event loops of their own
      // and another tick would start the same answer again.
      poll->stop();
      // Deletion is put off, since deleting the timer here would destroy the lambda that is still
      // running.
      poll->deleteLater();
      answer(*lobby);
      return;
    }
  });
  poll->start();
}

// Replaces what a line of the lobby holds, typed as a user types it.
void TypeInto(TMPForm& lobby, const char* box, const QString& text) {
  auto* edit = lobby.findChild<QLineEdit*>(QString::fromLatin1(box));
  ASSERT_NE(edit, nullptr) << box;
  // With the old text selected, the first typed character replaces it, so a value the lobby filled
  // in beforehand does not mix with the new one.
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

using test::Program;

// Closing the main window while the lobby is up (here by Ctrl+Q on the main
// window, which a modal lobby would keep from it as it keeps the frame's
// close button) ends the program: the lobby goes, the main window closes as
// always, and what was typed into the lobby is kept in setup.dat.
TEST(MainWindow, ClosedWhileTheLobbyIsUpTheProgramEndsAndKeepsTheLobbysFields) {
  Program p;
  QSignalSpy closing(&p.main(), &TMain::Closing);
  bool answered = false, commandsOff = false, lobbyClosed = false;
  AnswerLobby([&](TMPForm& lobby) {
    TypeInto(lobby, "EditName", QStringLiteral("Ann"));
    TypeInto(lobby, "EditIP", QStringLiteral("example.org:4100"));
    TypeInto(lobby, "EditPassword", QStringLiteral("secret"));
    // Meanwhile the main window's commands are off, all but "Выход".
    commandsOff = !p.main().actionOpen()->isEnabled() && !p.main().actionRestart()->isEnabled() &&
                  !p.main().actionSettings()->isEnabled() && p.main().actionQuit()->isEnabled();
    // The key goes to the main window's handle although the lobby is in front, so it works only if
    // the lobby does not block that window.
    QTest::keyClick(p.main().windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    lobbyClosed = !lobby.isVisible();
    if (lobby.isVisible()) lobby.reject();  // the key did nothing: end the wait
    // Set last, so the wait in the test body ends after the lobby has been dealt with and the
    // flags hold their final values.
    answered = true;
  });
  p.main().show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
  EXPECT_TRUE(commandsOff);
  EXPECT_TRUE(lobbyClosed);
  EXPECT_EQ(closing.count(), 1);
  EXPECT_FALSE(p.main().isVisible());
  // Read after the main window has closed, so the fields come from what was written and not from
  // the lobby's boxes.
  const LobbyFields kept = p.Kept();
  EXPECT_EQ(kept.name, "Ann");
  EXPECT_EQ(kept.address, "example.org:4100");
  EXPECT_EQ(kept.password, "secret");
}

// A game begun in the lobby keeps the lobby's fields in setup.dat at once,
// before the program ends in whatever way; the main window's commands come
// back with the game.
TEST(MainWindow, AGameBegunInTheLobbyKeepsTheLobbysFields) {
  Program p;
  Session& session = p.windows->session();
  bool answered = false, described = false;
  QPointer<QTimer> describe;
  LobbyFields keptAtStart;
  AnswerLobby([&](TMPForm& lobby) {
    struct CloseOnFailure {
      TMPForm& lobby;
      ~CloseOnFailure() {
        // A failed ASSERT returns from the lambda early. The destructor then closes the lobby,
        // whose wait would otherwise keep the test from ending; after a normal start the lobby is
        // hidden and nothing happens.
        if (lobby.isVisible()) lobby.reject();
      }
    } closeOnFailure{lobby};
    TypeInto(lobby, "EditName", QStringLiteral("Bea"));
    TypeInto(lobby, "EditIP", QStringLiteral("10.1.2.3"));
    lobby.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    // Choosing the radio button starts work that ends later, so the test waits until the session
    // has received one slot before going on to start the game.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.received.slot_count == 1; }, 10000));
    lobby.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->click();
    // The host is shown the map's description as the game begins.
    describe = test::AnswerNextDialog([&](QWidget* box) {
      // This answer runs when the description box appears, which may be after the lobby has gone,
      // so the test waits for the flag separately at the end.
      described = true;
      box->close();
    });
    lobby.findChild<QPushButton*>(QStringLiteral("DoStart"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lobby.isVisible(); }, 10000));
    // Read as soon as the lobby has gone and while the program still runs, so the fields cannot
    // have been written by closing.
    keptAtStart = p.Kept();
    answered = true;
  });
  p.main().show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
  EXPECT_EQ(keptAtStart.name, "Bea");
  EXPECT_EQ(keptAtStart.address, "10.1.2.3");
  EXPECT_TRUE(keptAtStart.rosterLocked);
  EXPECT_FALSE(keptAtStart.friendlyFire);
  EXPECT_TRUE(p.main().actionRestart()->isEnabled());
  EXPECT_TRUE(p.main().actionOpen()->isEnabled());
  EXPECT_TRUE(QTest::qWaitFor([&] { return described; }, 10000));
  // The QPointer is null if the timer has already deleted itself, and deleting null does nothing.
  // If the box never came, this disarms the answer that is still waiting.
  delete describe;  // no later test's box is taken for the description
  p.main().close();
}

}  // namespace
}  // namespace quorvex
