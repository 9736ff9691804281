// The whole program in one process: the main window shows, the campaign of
// parameter 1 opens, the lobby comes up, the player picks host mode and
// starts a single-player game, and a held arrow key walks the figure.
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "core/game/game.h"
#include "net/session.h"
#include "tests/ui/ui_support.h"
#include "ui/game_windows.h"
#include "ui/lobby_window.h"
#include "ui/main_window.h"

namespace quorvex {
namespace {

using test::App;
using test::WindowGameDir;

// Answers the next modal dialog of type T from a polling timer, so that the
// answer runs on top of the dialog's own event loop. done is set after it.
template <typename T>
void AnswerModal(std::function<void(T&)> answer, bool& done) {
  auto* poll = new QTimer(&App());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer), &done] {
    T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    // The lobby waits without being modal: it is found among the windows.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (dialog == nullptr && window->isVisible()) dialog = qobject_cast<T*>(window);
    }
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    answer(*dialog);
    done = true;
  });
  poll->start();
}

TEST(EndToEnd, ASinglePlayerGameBegunInTheLobbyWalksOnAKeyPress) {
  App();
  WindowGameDir dir;
  dir.Write("map/t.mmc", scenario::Campaign({}, {"S 0 0 5 5"}));
  const QString campaign = dir.File("map/t.mmc");
  // Port 0: the server takes any free port.
  GameWindows windows({QStringLiteral("quorvex"), campaign, QStringLiteral("-1"), QStringLiteral("10"),
                       QStringLiteral("0")},
                      dir.Exe(), dir.PathOf("password.key"));
  Session& session = windows.session();
  Game& game = windows.main().game();
  session.form.name = "Ann";

  bool lobbyAnswered = false;
  bool descriptionAnswered = false;
  AnswerModal<TMPForm>(
      [&](TMPForm& lobby) {
        // Whatever fails below, the lobby closes, so the test ends instead of
        // waiting in it.
        struct CloseOnFailure {
          TMPForm& lobby;
          ~CloseOnFailure() {
            if (lobby.isVisible()) lobby.reject();
          }
        } closeOnFailure{lobby};
        auto* host = lobby.findChild<QRadioButton*>(QStringLiteral("RadioButton1"));
        ASSERT_NE(host, nullptr);
        host->click();
        // The own client's hello reaches the host and the roster comes back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.received.slot_count == 1; }, 10000));
        auto* start = lobby.findChild<QPushButton*>(QStringLiteral("DoStart"));
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->isEnabled());
        start->click();
        // The start reaches the own client, which closes the lobby.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !lobby.isVisible(); }, 10000));
      },
      lobbyAnswered);
  // The start closes the lobby; the host then shows the map description.
  AnswerModal<QMessageBox>([](QMessageBox& box) { box.accept(); }, descriptionAnswered);
  windows.main().show();

  // The description shows once the start is over, not inside it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return game.GameRunning && game.LocalPlayer != nullptr && descriptionAnswered; },
                              20000));
  EXPECT_TRUE(lobbyAnswered);
  EXPECT_EQ(windows.main().CampaignPathText(), campaign);
  EXPECT_EQ(game.LocalPlayer->name, "Ann");
  const TMazeObject* figure = game.objects.Get(game.LocalPlayer->obj);
  ASSERT_NE(figure, nullptr);
  ASSERT_EQ(figure->x, 5);
  ASSERT_EQ(figure->y, 5);

  QTest::keyPress(windows.main().windowHandle(), Qt::Key_Right);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const TMazeObject* f = game.objects.Get(game.LocalPlayer->obj);
        return f != nullptr && f->x >= 7;
      },
      10000));
  QTest::keyRelease(windows.main().windowHandle(), Qt::Key_Right);
  const TMazeObject* moved = game.objects.Get(game.LocalPlayer->obj);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->y, 5);
  // The scoreboard shows the player's slot from the roster and the paint.
  EXPECT_TRUE(windows.main().SlotCaption(0).contains(QStringLiteral("Ann")));
  windows.main().close();
}

}  // namespace
}  // namespace quorvex
