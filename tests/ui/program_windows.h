// The program's windows as main() makes them, in a game folder of their own
// (settings beside the program), the campaign of parameter 1 open in the
// lobby once the main window shows; the server on any free port.
#pragma once

#include <QApplication>
#include <QStringList>

#include <memory>

#include "core/settings/setup_file.h"
#include "tests/game/scenario.h"
#include "tests/ui/ui_support.h"
#include "ui/game_windows.h"
#include "ui/main_window.h"

namespace quorvex::test {

struct Program {
  QApplication& app = App();
  WindowGameDir dir;
  std::unique_ptr<GameWindows> windows;

  Program() {
    dir.Write("map/t.mmc", scenario::Campaign({}, {"S 0 0 5 5"}));
    windows = std::make_unique<GameWindows>(
        QStringList{QStringLiteral("quorvex"), dir.File("map/t.mmc"), QStringLiteral("-1"), QStringLiteral("10"),
                    QStringLiteral("0")},
        dir.Exe(), dir.PathOf("password.key"));
  }
  TMain& main() { return windows->main(); }
  // The lobby's fields as setup.dat keeps them now.
  LobbyFields Kept() const { return ReadSetupFile(dir.Path(), dir.PathOf("password.key")).setup.lobby; }
};

}  // namespace quorvex::test
