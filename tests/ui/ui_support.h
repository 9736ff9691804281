// What the window tests share: the application and the dialog answerer of
// tests/support/qt_app.h, a game folder of their own next to a fake
// executable, and a main window created in it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "core/game/game.h"
#include "core/rules/start.h"
#include "tests/game/scenario.h"
#include "tests/support/fixtures.h"
#include "tests/support/qt_app.h"
#include "ui/main_window.h"
#include "ui/window_view.h"

namespace quorvex::test {

// A game folder with the shipped pictures and catalogue (pic/ links to the
// build's), an empty map/ and Log/, and a file standing in for the program,
// so that the main window's creation reads its digest and finds its folder
// here. Removing the folder removes the link, not the pictures.
class WindowGameDir : public TempGameDir {
 public:
  WindowGameDir() {
    const QString pic = QString::fromStdString(PathOf("pic"));
    if (!QDir().rmdir(pic) || !QFile::link(QString::fromStdString(BuiltGameDir() + "/pic"), pic)) {
      std::abort();
    }
    Write("quorvex", "the program");
  }
  QString Exe() const { return QString::fromStdString(PathOf("quorvex")); }
  QString File(const std::string& relative) const { return QString::fromStdString(PathOf(relative)); }
};

// A main window created as the program creates it, with the game it shows
// (host: the window's view `host`, serving no session until a test makes
// one), in a game folder of its own that holds a one-map campaign map/t.mmc
// ("Test", "A test map.", one start point at (5, 5)); a parameter "@t"
// stands for that campaign's path.
struct Window {
  QApplication& app = App();
  WindowGameDir dir;
  TMain main;
  WindowView host{main};
  std::unique_ptr<Game> game;

  explicit Window(QStringList parameters = {}) {
    dir.Write("map/t.mmc", scenario::Campaign({}, {"S 0 0 5 5"}));
    parameters.replaceInStrings(QStringLiteral("@t"), Campaign());
    main.FormCreate(QStringList{QStringLiteral("quorvex")} + parameters, dir.Exe());
    game = CreateGame(main.commandLine(), dir.Exe(), main.Folders(), host);
    main.SetGame(*game, host);
  }

  QString Campaign() const { return dir.File("map/t.mmc"); }

  // Loads the campaign of parameter 1 and begins a one-slot game for "Ann"
  // as a client, or as a host (which shows the map description first).
  bool StartGame(bool host = false) {
    if (!main.N3Click(true)) return false;
    Game& g = main.game();
    g.IsHost = host;
    g.GameRunning = true;
    GameSetup setup;
    setup.roster.push_back({"Ann", 1, 0, host ? 1 : -1});
    return main.StartNewGame(setup);
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(main.windowHandle(), key, modifiers);
  }
};

}  // namespace quorvex::test
