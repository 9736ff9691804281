/*
 * Carries the game's requests for message boxes, text input, caption, timer, repaint and time to
 * the main window, the clock and optional callbacks. Dialogs run modally inside a DialogScope that
 * counts them. In unattended mode no dialog opens: boxes go to stderr and an input returns its
 * default at once.
 */
#include "ui/window_host.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include "core/game/message_log.h"
#include "core/world/text.h"
#include "ui/main_window.h"
#include "ui/widget_text.h"

namespace quorvex {

// Counts a dialog as open for as long as the scope lives, so every way out of a method lowers the
// count. With one dialog opened over another the count goes 1, 2, 1, 0, and DialogClosed is sent
// once, at 0.
class WindowHost::DialogScope {
 public:
  explicit DialogScope(WindowHost& host) : host_(host) { ++host_.openDialogs_; }
  ~DialogScope() {
    if (--host_.openDialogs_ == 0) Q_EMIT host_.DialogClosed();
  }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

 private:
  WindowHost& host_;
};

WindowHost::WindowHost(TMain& window) : window_(window) {}

void WindowHost::ShowBox(int icon, const std::string& caption, const std::string& text) {
  if (unattended_) {
    std::fprintf(stderr, "%s: %s\n", Utf8FromCp1251(caption).c_str(), Utf8FromCp1251(text).c_str());
    return;
  }
  // Declared before the box, so it is destroyed after it: DialogClosed goes out when the box is
  // already gone. InputBox relies on the same order.
  DialogScope scope(*this);
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), WidgetText(caption), WidgetText(text),
                  QMessageBox::Ok, &window_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void WindowHost::ShowError(const std::string& caption, const std::string& text) {
  ShowBox(QMessageBox::Critical, caption, text);
}

void WindowHost::ShowInfo(const std::string& caption, const std::string& text) {
  ShowBox(QMessageBox::Information, caption, text);
}

std::string WindowHost::InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& defaultText) {
  if (unattended_) return defaultText;
  DialogScope scope(*this);
  QInputDialog dialog(&window_);
  dialog.setWindowTitle(WidgetText(caption));
  dialog.setLabelText(WidgetText(prompt));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextValue(QStringFromCp1251(defaultText));
  // A cancelled dialog gives the default text, so the caller cannot tell it from an accepted
  // default.
  if (dialog.exec() != QDialog::Accepted) return defaultText;
  return Cp1251FromQString(dialog.textValue());
}

void WindowHost::SetCaption(const std::string& text) { window_.setWindowTitle(QStringFromCp1251(text)); }

void WindowHost::StartGameTimer() { window_.Timer1()->start(); }

void WindowHost::StopGameTimer() { window_.Timer1()->stop(); }

void WindowHost::CloseClientConnection() {
  if (closeClient_) closeClient_();
}

void WindowHost::Repaint() {
  window_.RepaintView();
  if (repaintListener_) repaintListener_();
}

void WindowHost::LogChanged() {
  if (log_ != nullptr) window_.ShowLog(log_->text);
}

TimeOfDay WindowHost::UtcTimeOfDay() { return clock_.UtcTimeOfDay(); }

LocalDateTime WindowHost::LocalNow() { return clock_.LocalNow(); }

}  // namespace quorvex
