/*
 * Checks what the game can ask of the main window through WindowView: message and input boxes, the
 * caption, the game timer and the boxes that scripts and a game start open. A box blocks the call
 * that opens it until it is answered, so each test registers its answer first and then makes the
 * call. The answering code runs while the box is open and records what it sees, and the test
 * compares that record after the call has returned.
 */
#include "ui/window_view.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include "core/game/message_log.h"
#include "core/script/entry_points.h"
#include "core/world/text.h"
#include "tests/ui/ui_support.h"

namespace quorvex {
namespace {

using test::W;
using test::Window;

// What a box looked like while it was open.
struct SeenBox {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  // These three describe the main window's side while the box is open: whether it is the box's
  // parent, whether the host reports a modal dialog, and whether the game timer runs.
  bool onMainWindow = false;
  bool modalFlag = false;
  bool timerRunning = false;
};

// Answers the next message box with OK and records it.
void AnswerBox(TMain& main, SeenBox& seen) {
  // Must be called before the code that opens the box, since that code does not return until the
  // box is answered. The callback keeps references to main and seen, so both have to live until
  // then. A failed ASSERT_NE leaves only the callback, not the test.
  test::AnswerNextDialog([&main, &seen](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    seen.onMainWindow = box->parentWidget() == &main;
    seen.modalFlag = main.host().ModalDialogOpen();
    seen.timerRunning = main.Timer1()->isActive();
    // The click comes last because it ends the box whose state is being read.
    box->button(QMessageBox::Ok)->click();
  });
}

TEST(WindowHost, BoxesAreModalOnTheMainWindow) {
  Window w;
  WindowView& host = w.main.host();
  const struct {
    // A pointer to the member function lets one loop put both kinds of box through the same
    // checks; they differ only in the icon.
    void (WindowView::*show)(const std::string&, const std::string&);
    QMessageBox::Icon icon;
  } cases[] = {{&WindowView::ShowError, QMessageBox::Critical},
               {&WindowView::ShowInfo, QMessageBox::Information}};
  for (const auto& c : cases) {
    SeenBox seen;
    AnswerBox(w.main, seen);
    (host.*c.show)(W("Подпись"), W("Первая строка\r\n<b>вторая</b>"));
    EXPECT_EQ(seen.caption, QString::fromUtf8("Подпись"));
    // The CR LF arrives as a single line feed, and the b tags stay visible as characters because
    // the box uses plain text.
    EXPECT_EQ(seen.text, QString::fromUtf8("Первая строка\n<b>вторая</b>"));
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_TRUE(seen.onMainWindow);
    EXPECT_TRUE(seen.modalFlag);
    EXPECT_FALSE(host.ModalDialogOpen());
  }
}

TEST(WindowHost, InputBoxReturnsTheAnswerOrTheDefault) {
  Window w;
  WindowView& host = w.main.host();
  struct Case {
    bool accept;
    const char* typed;
    const char* result;
  };
  // Rejecting returns the default even though something was typed. Accepting an empty field
  // returns the empty text, not the default.
  const Case cases[] = {{true, "Ответ", "Ответ"}, {false, "Ответ", "Никто"}, {true, "", ""}};
  for (const Case& c : cases) {
    QString caption, prompt, shown;
    bool modal = false;
    test::AnswerNextDialog([&](QWidget* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      ASSERT_NE(input, nullptr);
      caption = input->windowTitle();
      prompt = input->labelText();
      // Read before setText below, so that it holds the default offered by the box.
      shown = input->textValue();
      modal = host.ModalDialogOpen();
      input->findChild<QLineEdit*>()->setText(QString::fromUtf8(c.typed));
      if (c.accept) {
        input->accept();
      } else {
        input->reject();
      }
    });
    EXPECT_EQ(Utf8FromCp1251(host.InputBox(W("Имя"), W("Как тебя зовут?"), W("Никто"))), c.result);
    EXPECT_EQ(caption, QString::fromUtf8("Имя"));
    EXPECT_EQ(prompt, QString::fromUtf8("Как тебя зовут?"));
    EXPECT_EQ(shown, QString::fromUtf8("Никто"));
    EXPECT_TRUE(modal);
    EXPECT_FALSE(host.ModalDialogOpen());
  }
}

TEST(WindowHost, CaptionTimerRepaintAndConnection) {
  Window w;
  WindowView& host = w.main.host();
  host.SetCaption(W("Quorvex v0.15 - Test (уровень 0)"));
  EXPECT_EQ(w.main.windowTitle(), QString::fromUtf8("Quorvex v0.15 - Test (уровень 0)"));
  host.StartGameTimer();
  EXPECT_TRUE(w.main.Timer1()->isActive());
  host.StopGameTimer();
  EXPECT_FALSE(w.main.Timer1()->isActive());
  host.CloseClientConnection();  // no session: nothing to close
  EXPECT_FALSE(w.main.Timer1()->isActive());
}

// StartGame(true) opens the map description from inside the call, so its answer is registered
// beforehand. The timer is off while the box is open and runs once StartGame has returned, so no
// timer tick reaches the game while the player reads.
TEST(WindowHost, MapDescriptionAtAHostsGameStartHoldsTheTimer) {
  Window w({QStringLiteral("@t")});
  SeenBox seen;
  AnswerBox(w.main, seen);
  ASSERT_TRUE(w.StartGame(true));
  EXPECT_EQ(seen.caption, QStringLiteral("Test"));
  EXPECT_EQ(seen.text, QStringLiteral("A test map."));
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_TRUE(seen.modalFlag);
  EXPECT_FALSE(seen.timerRunning);
  EXPECT_TRUE(w.main.Timer1()->isActive());
  EXPECT_EQ(w.main.windowTitle(), QString::fromUtf8("Quorvex v0.15 - Test (уровень 0)"));
}

TEST(WindowHost, ScriptInputBoxInAOneSlotGame) {
  Window w({QStringLiteral("@t")});
  // The script has to be in place before StartGame, which runs it.
  w.dir.Write("map/t.mmc.txt", "msg [input_box 'Имя', 'Кто ты?', 'Никто'];@f;");
  Game& g = w.main.game();
  bool scriptWaits = false;
  test::AnswerNextDialog([&](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    ASSERT_NE(input, nullptr);
    // Both must hold while the box is open: the script has not finished but waits inside input_box
    // for the answer.
    scriptWaits = ScriptRunning(g) && w.main.host().ModalDialogOpen();
    input->setTextValue(QString::fromUtf8("ann"));
    input->accept();
  });
  ASSERT_TRUE(w.StartGame());
  EXPECT_TRUE(scriptWaits);
  // The typed "ann" arrives as "Ann". The log keeps its text in code page 1251 with CR LF, while
  // the memo returns the same line with a plain line feed.
  EXPECT_EQ(Utf8FromCp1251(g.log.text), "Ann\r\n");
  EXPECT_EQ(w.main.memo1()->toPlainText(), QStringLiteral("Ann\n"));
}

TEST(WindowHost, ScriptErrorInAOneSlotGameOpensTheDesyncBox) {
  Window w({QStringLiteral("@t")});
  w.dir.Write("map/t.mmc.txt", "@f;");
  ASSERT_TRUE(w.StartGame());
  Game& g = w.main.game();
  SeenBox seen;
  // Registered only after StartGame, so the next dialog is the one that the failing command opens.
  AnswerBox(w.main, seen);
  RunCommand(g, g.objects.Get(g.LocalPlayer->obj), nullptr, "mov can_walk, 0; foo;");
  EXPECT_EQ(seen.caption, QString::fromUtf8("Ошибка + рассинхронизация"));
  // The reading position of the failing word, then the interpreter's message.
  EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^\\(\\d+\\) Недопустимая команда: foo$")).match(seen.text).hasMatch())
      << seen.text.toStdString();
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_TRUE(seen.modalFlag);
  // The mov before the unknown word took effect and is not undone by the error.
  EXPECT_EQ(CanWalk(g), 0);
}

}  // namespace
}  // namespace quorvex
