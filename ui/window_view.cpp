#include "ui/window_view.h"

#include "core/game/controls.h"
#include "core/game/game.h"
#include "core/render/status_panel.h"
#include "core/world/text.h"
#include "net/session.h"
#include "ui/game_view.h"
#include "ui/lobby_window.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"
#include "ui/status_panel_widget.h"
#include "ui/widget_text.h"
#include "ui/window_host.h"

namespace quorvex {

bool SinglePlayerGameOver(const Game& g, bool gameTimerRunning) {
  if (!g.GameRunning || !g.IsHost || g.ServerMode || gameTimerRunning) return false;
  if (g.Players.size() != 1 || g.LocalPlayer == nullptr) return false;
  const TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj);
  return figure != nullptr && figure->act == act_destroy;
}

QStringList GameOverNotice() {
  return {QString::fromUtf8("Игра окончена"), QString::fromUtf8("Пробел — «Начать заново»")};
}

WindowView::WindowView(TMain& window, TSetups& settings)
    : window_(window), settings_(settings), levelView_(window.game().catalogue) {
  window_.gameView()->SetPicture(&levelView_.OffscreenBitmap);
  window_.gameView()->SetPaintHook([this] { PaintLevel(); });
}

WindowView::~WindowView() {
  window_.gameView()->SetPaintHook({});
  window_.gameView()->SetPicture(nullptr);
}

void WindowView::Attach(Session& session, TMPForm& lobby) {
  session_ = &session;
  lobby_ = &lobby;
}

void WindowView::ShowError(const std::string& caption, const std::string& text) {
  window_.host().ShowError(caption, text);
}

void WindowView::ShowInfo(const std::string& caption, const std::string& text) {
  window_.host().ShowInfo(caption, text);
}

std::string WindowView::InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText) {
  return window_.host().InputBox(caption, prompt, defaultText);
}

void WindowView::SetCaption(const std::string& text) { window_.host().SetCaption(text); }

void WindowView::Repaint() {
  ShowStatusPanel();
  window_.host().Repaint();
}

void WindowView::LogChanged() { window_.host().LogChanged(); }
TimeOfDay WindowView::UtcTimeOfDay() { return window_.host().UtcTimeOfDay(); }
LocalDateTime WindowView::LocalNow() { return window_.host().LocalNow(); }

std::optional<KeyPoll> WindowView::PollKeys(Game& g, bool timerEvent) {
  const bool clientOpen = session_ != nullptr && session_->ClientOpen();
  const KeyResult keys = ReadKeys(g, window_.controls(), settings_.Keys(),
                                  timerEvent ? KeyCall::TimerPoll : KeyCall::WorldStep, clientOpen);
  // The reader stops early without a local player, without a running game
  // and for a destroyed figure. Otherwise it built a word, and 0xFFFF (no key
  // held, nothing selected) is a word like any other: the every-100th-tick
  // input still carries it to the host.
  if (!keys.consumed) return std::nullopt;
  const TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj);
  if (figure == nullptr || figure->act == act_destroy) return std::nullopt;
  const int32_t direction = (keys.word & 7) == 7 ? -1 : keys.word & 7;
  return KeyPoll{direction, keys.word};
}

bool WindowView::SettingsOpen() { return settings_.IsOpen() || window_.host().ModalDialogOpen(); }

void WindowView::ShowLobby() {
  if (lobby_ == nullptr) return;
  lobby_->Refresh();
  lobby_->exec();
}

void WindowView::LobbyChanged() {
  if (lobby_ != nullptr) lobby_->Refresh();
  // The host's speed reaches the settings as the game timer's interval; the
  // slider stays where the player left it.
  if (settings_.Interval() != window_.game().Speed && window_.game().Speed > 0) {
    settings_.SetInterval(window_.game().Speed);
  }
}

void WindowView::SetLobbyCaption(const std::string& text) {
  if (lobby_ != nullptr) lobby_->setWindowTitle(QStringFromCp1251(text));
}

void WindowView::CloseLobby() {
  if (lobby_ != nullptr && lobby_->isVisible()) lobby_->accept();
}

void WindowView::PaintLevel() {
  ViewOptions options;
  options.showNames = window_.ShowNames();
  for (int n = 0; n < MaxSlots; ++n) options.slotColours[static_cast<size_t>(n)] = window_.SlotColour(n);
  ViewLabels labels;
  const bool drew = PaintLevelView(window_.game(), levelView_, options, labels);
  // Drawn over the copy of the level, on this machine only.
  const bool over = session_ != nullptr && SinglePlayerGameOver(window_.game(), session_->GameTimerRunning());
  window_.gameView()->SetNotice(over ? GameOverNotice() : QStringList());
  for (int n = 0; n < MaxSlots; ++n) {
    const auto i = static_cast<size_t>(n);
    if (labels.slotTouched[i]) window_.SetSlotCaption(n, QStringFromCp1251(labels.slotCaptions[i]));
  }
  if (drew) window_.panel1()->SetText(PanelLabel::LPrepare, WidgetText(labels.LPrepare));
}

void WindowView::ShowStatusPanel() {
  const Game& g = window_.game();
  if (g.ServerMode) return;
  const std::optional<StatusPanelTexts> texts = StatusPanel(g, g.Speed);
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
