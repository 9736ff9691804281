// The one way the core calls out of itself: the windows, the simulator and the
// tests each implement this. Texts are Windows-1251.
#pragma once

#include <string>

namespace quorvex {

struct TPlayer;

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, msec = 0;
};

struct LocalDateTime {
  std::string shortDate;  // the system's short date format, Windows-1251
  int hour = 0, minute = 0, second = 0;
  int year = 0, month = 0, day = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // A modal message box (error icon) on the main window; returns when closed.
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
  // A modal box with information (the map description at game start).
  virtual void ShowInfo(const std::string& caption, const std::string& text) = 0;
  // A modal line of text; returns the text entered (the default when none).
  virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                               const std::string& defaultText) = 0;
  virtual void SetCaption(const std::string& text) = 0;
  virtual void StartGameTimer() = 0;
  virtual void StopGameTimer() = 0;
  virtual void CloseClientConnection() = 0;
  virtual void Repaint() = 0;
  // The message log changed (the windows scroll their log view).
  virtual void LogChanged() = 0;
  // Every message as the rules make it, whoever it is for (to: nullptr for
  // everybody), before the log keeps only the local player's; line as the
  // log keeps it. Replays show any player's messages with it.
  virtual void MessageMade(const TPlayer* /*to*/, const std::string& /*line*/) {}
  virtual TimeOfDay UtcTimeOfDay() = 0;
  virtual LocalDateTime LocalNow() = 0;
};

// A host without a window: dialogs answer with their defaults, errors are
// collected, the clock is the system's. Used by the simulator and the tests.
class HeadlessHost : public Host {
 public:
  void ShowError(const std::string& caption, const std::string& text) override;
  void ShowInfo(const std::string& caption, const std::string& text) override;
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override;
  void SetCaption(const std::string& text) override { caption = text; }
  void StartGameTimer() override { timerRunning = true; }
  void StopGameTimer() override { timerRunning = false; }
  void CloseClientConnection() override { clientClosed = true; }
  void Repaint() override {}
  void LogChanged() override {}
  TimeOfDay UtcTimeOfDay() override;
  LocalDateTime LocalNow() override;

  std::string caption;
  bool timerRunning = false;
  bool clientClosed = false;
  std::string errors;  // every error box's text, one per line (Windows-1251)
  bool printErrors = false;  // also print error boxes to stderr in UTF-8
};

}  // namespace quorvex
