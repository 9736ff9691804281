// The session's view without a window: the dedicated server's, the bots'
// and the tests', and the host of their game. Dialogs answer with their
// defaults and are recorded; the keys are whatever input word the owner sets.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/world/records.h"
#include "net/session_view.h"

namespace quorvex {

class HeadlessView : public SessionView {
 public:
  void ShowError(const std::string& caption, const std::string& text) override;
  void ShowInfoBox(const std::string&, const std::string&) override {}
  std::string AskLine(const std::string& caption, const std::string& prompt,
                      const std::string& defaultText) override;
  void SetCaption(const std::string& text) override { caption = text; }
  void Repaint() override {}
  void LogChanged() override {}
  TimeOfDay UtcTimeOfDay() override;
  LocalDateTime LocalNow() override;
  // The keys hold `heldWord`: it becomes the local player's input, and its
  // direction is what the key reader found.
  std::optional<KeyPoll> PollKeys(Game& g, bool timerEvent) override;
  bool SettingsOpen() override { return settingsOpen; }
  void ShowLobby() override { lobbyShown += 1; }
  void LobbyChanged() override { lobbyChanges += 1; }
  void SetLobbyCaption(const std::string& text) override { lobbyCaption = text; }
  void CloseLobby() override { lobbyClosed += 1; }

  // Every error box, caption and text (Windows-1251), in order.
  std::vector<std::pair<std::string, std::string>> errors;
  bool printErrors = false;  // also print them to stderr in UTF-8
  std::string inputAnswer;   // InputBox answers this when not empty, else the default
  std::string caption;
  std::string lobbyCaption;
  uint16_t heldWord = NoInput;
  bool settingsOpen = false;
  int lobbyShown = 0;
  int lobbyChanges = 0;
  int lobbyClosed = 0;
};

}  // namespace quorvex
