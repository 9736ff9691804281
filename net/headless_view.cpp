/*
 * Plays the part of a window for a game that has none: errors are collected and optionally
 * printed, questions get a preset answer, the time comes from HeadlessHost and the keys from
 * heldWord.
 */
#include "net/headless_view.h"

#include <cstdio>

#include "core/game/game.h"
#include "core/world/text.h"

namespace quorvex {

// The list keeps the texts in their CP1251 form; only the printed copy is converted to UTF-8.
void HeadlessView::ShowError(const std::string& caption, const std::string& text) {
  errors.emplace_back(caption, text);
  if (printErrors) {
    std::fprintf(stderr, "%s: %s\n", Utf8FromCp1251(caption).c_str(), Utf8FromCp1251(text).c_str());
  }
}

std::string HeadlessView::AskLine(const std::string&, const std::string&, const std::string& defaultText) {
  return inputAnswer.empty() ? defaultText : inputAnswer;
}

TimeOfDay HeadlessView::UtcTimeOfDay() { return HeadlessHost().UtcTimeOfDay(); }

LocalDateTime HeadlessView::LocalNow() { return HeadlessHost().LocalNow(); }

std::optional<KeyPoll> HeadlessView::PollKeys(Game& g, bool) {
  if (g.LocalPlayer == nullptr || !g.GameRunning) return std::nullopt;
  TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj);
  if (figure == nullptr || figure->act == act_destroy) return std::nullopt;
  KeyPoll poll;
  poll.word = heldWord;
  const int direction = InputDirection(heldWord);
  poll.direction = direction == InputNoDirection ? -1 : direction;
  // Besides returning the poll, this stores the keys in the player, cut to 16 bits.
  g.LocalPlayer->input = static_cast<int16_t>(heldWord);
  return poll;
}

}  // namespace quorvex
