// The core's way out to the windows: boxes and the input dialog on the main
// window, its caption, the game timer, the repaint, the message log view and
// the clocks.
//
// The dialogs are modal: the window system keeps delivering timer and socket
// events while one is open, so whoever steps the world must ask
// ModalDialogOpen() first and hold every tick back until DialogClosed — a
// script waiting in a dialog must never see another run start, and the map
// description at a game start must be read before the game moves.
//
// A dedicated server on Qt's offscreen platform has nobody to answer a box:
// there the boxes are written to stderr and the input dialog answers with its
// default, without waiting.
#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "core/game/host.h"

namespace quorvex {

struct MessageLog;
class TMain;

class WindowHost : public QObject, public Host {
  Q_OBJECT

 public:
  // window: the main window, which owns this host and outlives it.
  explicit WindowHost(TMain& window);

  // A box with the error icon and an OK button.
  void ShowError(const std::string& caption, const std::string& text) override;
  // A box with the information icon and an OK button.
  void ShowInfo(const std::string& caption, const std::string& text) override;
  // A line of text; the default when the user cancels.
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override;
  void SetCaption(const std::string& text) override;
  void StartGameTimer() override;
  void StopGameTimer() override;
  // Runs the hook the network gave (SetCloseClientConnection); nothing
  // without one.
  void CloseClientConnection() override;
  void Repaint() override;
  void LogChanged() override;
  TimeOfDay UtcTimeOfDay() override;
  LocalDateTime LocalNow() override;

  // True while one of this host's dialogs is open.
  bool ModalDialogOpen() const { return openDialogs_ > 0; }

  // The log Memo1 shows; set once the game exists.
  void SetLog(const MessageLog* log) { log_ = log; }
  void SetCloseClientConnection(std::function<void()> close) { closeClient_ = std::move(close); }
  // Runs after every repaint the core asks for (the end of each world step
  // among them): the sounds listen there.
  void SetRepaintListener(std::function<void()> listener) { repaintListener_ = std::move(listener); }
  // No one answers dialogs (see the file comment).
  void SetUnattended(bool unattended) { unattended_ = unattended; }
  bool Unattended() const { return unattended_; }

 Q_SIGNALS:
  // The last open dialog has closed: held-back ticks may run.
  void DialogClosed();

 private:
  // Counts the dialog as open while it lives.
  class DialogScope;

  void ShowBox(int icon, const std::string& caption, const std::string& text);

  TMain& window_;
  const MessageLog* log_ = nullptr;
  std::function<void()> closeClient_;
  std::function<void()> repaintListener_;
  HeadlessHost clock_;  // reads the system clock, as every host does
  int openDialogs_ = 0;
  bool unattended_ = false;
};

}  // namespace quorvex
