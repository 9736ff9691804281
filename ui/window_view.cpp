/*
 * Connects the game core and the network session to the main window. The core's calls arrive here
 * as boxes, captions and repaints. Repaint fills the status panel, brings the ending panel up to
 * date, asks the window for a new paint and then runs the listener. The level itself is drawn
 * later, in PaintLevel, which the game view calls through the hook that Attach installs. Until
 * Attach runs, the lobby, settings, level and ending pointers are null. Boxes and the input dialog
 * share one open count, which SettingsOpen reports to the session.
 */
#include "ui/window_view.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>


#include "core/game/controls.h"
#include "core/game/game.h"
#include "core/game/message_log.h"
#include "core/render/status_panel.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/lobby.h"
#include "net/session.h"
#include "ui/ending_screen.h"
#include "ui/game_view.h"
#include "ui/lobby_window.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"
#include "ui/status_panel_widget.h"
#include "ui/widget_text.h"

namespace quorvex {

bool SinglePlayerGameOver(const Game& g, bool gameTimerRunning) {
  if (!g.GameRunning || !g.IsHost || g.ServerMode || gameTimerRunning) return false;
  if (g.Players.size() != 1 || g.LocalPlayer == nullptr) return false;
  // The lookup can come back null; a missing figure does not count as a finished game, only one
  // whose act is act_destroy.
  const TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj);
  return figure != nullptr && figure->act == act_destroy;
}

QStringList GameOverNotice() {
  return {QString::fromUtf8("Игра окончена"), QString::fromUtf8("Пробел — «Начать заново»"),
          QString::fromUtf8("M — «Начать карту заново»")};
}

QStringList PauseNotice() {
  return {QString::fromUtf8("Пауза"), QString::fromUtf8("P или Pause — продолжить")};
}

// A count rather than a flag, because a second dialog can open over the first: 1, 2, then 1 again
// still reads as open. The destructor also lowers it when an exception leaves the dialog, and
// copying is forbidden because a copy would lower it twice for one raise.
class WindowView::DialogScope {
 public:
  explicit DialogScope(WindowView& view) : view_(view) { ++view_.openDialogs_; }
  ~DialogScope() { --view_.openDialogs_; }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

 private:
  WindowView& view_;
};

WindowView::WindowView(TMain& window) : window_(window) {}

// The window outlives this view, so the hook, which captures this object, and the picture, which
// lives in levelView_, must be taken back here. A null levelView_ means Attach never ran and there
// is nothing to undo.
WindowView::~WindowView() {
  if (levelView_ == nullptr) return;
  window_.gameView()->SetPaintHook({});
  window_.gameView()->SetPicture(nullptr);
}

// The window must already have its game, since the level view is built from that game's catalogue.
void WindowView::Attach(TMPForm& lobby, TSetups& settings) {
  lobby_ = &lobby;
  settings_ = &settings;
  levelView_ = std::make_unique<LevelView>(window_.game().catalogue);
  window_.gameView()->SetPicture(&levelView_->OffscreenBitmap);
  window_.gameView()->SetPaintHook([this] { PaintLevel(); });
  ending_ = new EndingScreen(window_.gameView());
  QObject::connect(ending_, &EndingScreen::restartRequested, ending_, [this] { RestartCampaign(); });
  QObject::connect(ending_, &EndingScreen::openRequested, ending_, [this] {
    ending_->hide();
    window_.N3Click(false);
    // If the campaign still counts as finished after the menu's action, this brings the panel
    // back.
    UpdateEnding();
  });
}

void WindowView::TogglePause() {
  Session* session = ServedSession();
  if (session == nullptr) return;
  session->SetPaused(!session->Paused());
  // PaintLevel sets the pause notice, so without this request it would wait for the next paint.
  window_.RepaintView();
}

void WindowView::RestartMap() {
  Session* session = ServedSession();
  if (session == nullptr) return;
  try {
    session->RestartMap();
  } catch (const GameError& e) {
    ShowError(ErrorCaption(), e.what());
  }
  UpdateEnding();
}

// After the campaign's end the own client has left the game, so no restart
// can go through it: the campaign opens in the lobby again, as on its first
// opening.
void WindowView::RestartCampaign() {
  Session* session = ServedSession();
  if (session == nullptr || !window_.HasGame()) return;
  // Hidden before the campaign opens; if opening fails, the error is shown first and UpdateEnding
  // then decides whether the panel returns.
  ending_->hide();
  try {
    session->OpenCampaign(window_.game().CampaignPath);
  } catch (const GameError& e) {
    ShowError(ErrorCaption(), e.what());
  }
  UpdateEnding();
}

void WindowView::UpdateEnding() {
  if (ending_ == nullptr) return;
  const Session* session = ServedSession();
  const std::optional<CampaignEnding> ending =
      session != nullptr && window_.HasGame()
          ? FinishedCampaign(window_.game(), session->GameTimerRunning(), session->ClientOpen(), ticksPlayed_)
          : std::nullopt;
  if (!ending) {
    // Repaint comes here again and again, so ShowEnding runs only when the panel goes from hidden
    // to shown. isHidden() asks about the panel itself; isVisible() would also be false while a
    // parent window is hidden.
    ending_->hide();
  } else if (ending_->isHidden()) {
    ending_->ShowEnding(*ending);
  }
}

// --- The core's calls ---

void WindowView::ShowBox(int icon, const std::string& caption, const std::string& text) {
  // Declared before the box, so the count is up before exec() starts its event loop and drops only
  // after the box is destroyed.
  DialogScope scope(*this);
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), WidgetText(caption), WidgetText(text),
                  QMessageBox::Ok, &window_);
  // Without this Qt guesses the format, and a text containing something like <b> could be shown as
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void WindowView::ShowError(const std::string& caption, const std::string& text) {
  ShowBox(QMessageBox::Critical, caption, text);
}

void WindowView::ShowInfoBox(const std::string& caption, const std::string& text) {
  ShowBox(QMessageBox::Information, caption, text);
}

std::string WindowView::AskLine(const std::string& caption, const std::string& prompt,
                                const std::string& defaultText) {
  DialogScope scope(*this);
  QInputDialog dialog(&window_);
  dialog.setWindowTitle(WidgetText(caption));
  dialog.setLabelText(WidgetText(prompt));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(QStringFromCp1251(defaultText));
  // Cancelling drops whatever was typed, while accepting an emptied field returns an empty string,
  // not the default.
  if (dialog.exec() != QDialog::Accepted) return defaultText;
  return Cp1251FromQString(dialog.textValue());
}

void WindowView::SetCaption(const std::string& text) { window_.setWindowTitle(QStringFromCp1251(text)); }

void WindowView::RunOwnGameTimer(bool run) {
  if (run) {
    window_.Timer1()->start();
  } else {
    window_.Timer1()->stop();
  }
}

void WindowView::Repaint() {
  // The status panel is the session's game's: a window tested on its own
  // keeps the panel as it is.
  if (ServedSession() != nullptr) ShowStatusPanel();
  // A zero count is skipped, so the last positive one survives a reset: after 1200 and then 0, the
  // ending still gets 1200. It must be stored before UpdateEnding reads it.
  if (window_.HasGame() && window_.game().TickCount > 0) ticksPlayed_ = window_.game().TickCount;
  UpdateEnding();
  window_.RepaintView();
  if (repaintListener_) repaintListener_();
}

void WindowView::LogChanged() {
  // The view is made before its game, so a call may come when there is no log to show.
  if (window_.HasGame()) window_.ShowLog(window_.game().log.text);
}

TimeOfDay WindowView::UtcTimeOfDay() { return clock_.UtcTimeOfDay(); }

LocalDateTime WindowView::LocalNow() { return clock_.LocalNow(); }

// --- For the session ---

std::optional<KeyPoll> WindowView::PollKeys(Game& g, bool timerEvent) {
  const Session* session = ServedSession();
  const bool clientOpen = session != nullptr && session->ClientOpen();
  const KeyResult keys = ReadKeys(g, window_.controls(), window_.keyBindings(),
                                  timerEvent ? KeyCall::TimerPoll : KeyCall::WorldStep, clientOpen);
  // The reader stops early without a local player, without a running game
  // and for a destroyed figure. Otherwise it built a word, and 0xFFFF (no key
  // held, nothing selected) is a word like any other: the every-100th-tick
  // input still carries it to the host.
  if (!keys.consumed) return std::nullopt;
  const TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj);
  if (figure == nullptr || figure->act == act_destroy) return std::nullopt;
  // The low three bits hold the direction, and 7 means none. 0xFFFF gives 7 and so -1; 0xFFFB
  // gives 3. The whole word is passed on beside it.
  const int32_t direction = (keys.word & 7) == 7 ? -1 : keys.word & 7;
  return KeyPoll{direction, keys.word};
}

bool WindowView::SettingsOpen() { return (settings_ != nullptr && settings_->IsOpen()) || ModalDialogOpen(); }

// exec() blocks until the lobby closes, for instance through CloseLobby. No DialogScope is taken,
// so ModalDialogOpen() does not count the lobby.
void WindowView::ShowLobby() {
  if (lobby_ == nullptr) return;
  lobby_->Refresh();
  lobby_->exec();
}

void WindowView::LobbyChanged() {
  if (lobby_ != nullptr) lobby_->Refresh();
  // The host's speed reaches the settings as the game timer's interval; the
  // slider stays where the player left it.
  const int32_t speed = window_.game().machine.Speed;
  // A speed of zero or less is never used as an interval, and an unchanged one is not set again.
  if (settings_ != nullptr && settings_->Interval() != speed && speed > 0) settings_->SetInterval(speed);
}

void WindowView::SetLobbyCaption(const std::string& text) {
  if (lobby_ != nullptr) lobby_->setWindowTitle(QStringFromCp1251(text));
}

void WindowView::CloseLobby() {
  if (lobby_ != nullptr && lobby_->isVisible()) lobby_->accept();
}

// --- The game view's paint ---

void WindowView::PaintLevel() {
  ViewOptions options;
  options.showNames = window_.ShowNames();
  for (int n = 0; n < MaxSlots; ++n) options.slotColours[static_cast<size_t>(n)] = window_.SlotColour(n);
  ViewLabels labels;
  const bool drew = PaintLevelView(window_.game(), *levelView_, options, labels);
  // Drawn over the copy of the level, on this machine only.
  const Session* session = ServedSession();
  const bool over = session != nullptr && SinglePlayerGameOver(window_.game(), session->GameTimerRunning());
  const bool paused = session != nullptr && session->Paused() && window_.game().GameRunning;
  // Game over wins over pause when both hold; with neither, an empty list is passed.
  window_.gameView()->SetNotice(over ? GameOverNotice() : paused ? PauseNotice() : QStringList());
  for (int n = 0; n < MaxSlots; ++n) {
    const auto i = static_cast<size_t>(n);
    // Slots the painter did not touch keep their captions.
    if (labels.slotTouched[i]) window_.SetSlotCaption(n, QStringFromCp1251(labels.slotCaptions[i]));
  }
  if (drew) window_.panel1()->SetText(PanelLabel::LPrepare, WidgetText(labels.LPrepare));
}

void WindowView::ShowStatusPanel() {
  if (!window_.HasGame()) return;
  const Game& g = window_.game();
  const std::optional<StatusPanelTexts> texts = StatusPanel(g, g.machine.Speed);
  // Without texts the panel keeps what it last showed. LPrepare is not set here but in PaintLevel.
  if (!texts) return;
  StatusPanelWidget& panel = *window_.panel1();
  panel.SetText(PanelLabel::LArmor, WidgetText(texts->LArmor));
  panel.SetText(PanelLabel::LMana, WidgetText(texts->LMana));
  panel.SetText(PanelLabel::LGold, WidgetText(texts->LGold));
  panel.SetText(PanelLabel::LDef, WidgetText(texts->LDef));
  panel.SetText(PanelLabel::LOxy, WidgetText(texts->LOxy));
  panel.SetText(PanelLabel::LInvis, WidgetText(texts->LInvis));
  panel.SetText(PanelLabel::LWand, WidgetText(texts->LWand));
  panel.SetText(PanelLabel::LRes, WidgetText(texts->LRes));
}

}  // namespace quorvex
