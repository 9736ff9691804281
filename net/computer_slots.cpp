// Computer players on the host: the roster slots the host's own machine
// plays. A computer slot has a name, a side and a character in the roster
// like anyone's, but no connection; at every tick the host decides its input
// word from its own world and puts it into the tick message, so the clients
// see it as a remote player and every machine steps alike.
#include <algorithm>
#include <string>

#include "core/play/tick.h"
#include "core/world/text.h"
#include "net/lobby.h"
#include "net/session.h"

namespace quorvex {

namespace {

// The roster name of the computer player of a slot: "Компьютер N", N from 1.
std::string ComputerName(int32_t slot) {
  return Cp1251FromUtf8("Компьютер " + std::to_string(slot + 1));
}

}  // namespace

int32_t Session::AddComputer(int32_t side, ComputerSkill skill, int32_t preferred) {
  if (!game.IsHost || side < 1 || side > SideCount || !SideFits(side)) return -1;
  const auto free = [this](int32_t i) {
    return i >= 0 && i < MaxSlots && game.SlotSockets[i] < 0 && !computers_[i] && roster.sides[i] == 0;
  };
  int32_t slot = free(preferred) ? preferred : -1;
  for (int32_t i = 0; i < MaxSlots && slot < 0; ++i) {
    if (free(i)) slot = i;
  }
  if (slot < 0) return -1;
  computers_[slot] = MakeComputerPlayer(slot, skill);
  computerFilled_[slot] = false;
  roster.names[slot] = ComputerName(slot);
  roster.sides[slot] = static_cast<uint8_t>(side);
  roster.chars[slot] = 0;
  Event("computer_added", {{"slot", slot}, {"side", side}, {"skill", ComputerSkillName(skill)}});
  BroadcastState(false);
  return slot;
}

int32_t Session::SideForNewComputer() const {
  const int32_t own = form.side >= 1 && form.side <= SideCount ? form.side : 0;
  for (int32_t side = 1; side <= SideCount; ++side) {
    if (side != own && SideFits(side)) return side;
  }
  return own != 0 && SideFits(own) ? own : 0;
}

bool Session::RemoveComputer(int32_t slot) {
  if (slot < 0 || slot >= MaxSlots || !computers_[slot]) return false;
  computers_[slot].reset();
  computerFilled_[slot] = false;
  roster.names[slot].clear();
  roster.sides[slot] = 0;
  roster.chars[slot] = 0;
  Event("computer_removed", {{"slot", slot}});
  BroadcastState(false);
  return true;
}

const ComputerPlayer* Session::ComputerAt(int32_t slot) const {
  if (slot < 0 || slot >= MaxSlots || !computers_[slot]) return nullptr;
  return &*computers_[slot];
}

void Session::SetComputerFill(int32_t count) {
  computerFill_ = std::clamp(count, 0, MaxSlots);
  FillComputers();
}

// People and computer players together make up the fill while people are
// fewer: the fill's computer players come and go as people leave and join.
// A computer player the operator added is never taken away here.
void Session::FillComputers() {
  if (!game.IsHost) return;
  int32_t people = 0;
  for (int32_t i = 0; i < MaxSlots; ++i) people += game.SlotSockets[i] >= 0 ? 1 : 0;
  int32_t filled = 0;
  for (int32_t i = 0; i < MaxSlots; ++i) filled += computers_[i] && computerFilled_[i] ? 1 : 0;
  const int32_t wanted = std::max(0, computerFill_ - people);
  for (int32_t i = MaxSlots - 1; i >= 0 && filled > wanted; --i) {
    if (computers_[i] && computerFilled_[i] && RemoveComputer(i)) --filled;
  }
  while (filled < wanted) {
    // The side with the fewest players that still has a start point left.
    std::array<int32_t, SideCount + 1> count{};
    for (int32_t i = 0; i < MaxSlots; ++i) {
      if (roster.sides[i] >= 1 && roster.sides[i] <= SideCount) count[roster.sides[i]] += 1;
    }
    int32_t side = -1;
    for (int32_t s = 1; s <= SideCount; ++s) {
      if (SideFits(s) && (side < 0 || count[s] < count[side])) side = s;
    }
    const int32_t slot = side < 0 ? -1 : AddComputer(side, ComputerSkill::Fighter);
    if (slot < 0) break;
    computerFilled_[slot] = true;
    ++filled;
  }
}

// The words go in as a person's would arrive: the first with a direction
// wins the tick.
void Session::DecideComputers() {
  for (int32_t i = 0; i < MaxSlots; ++i) {
    if (!computers_[i]) continue;
    TPlayer* p = FindPlayer(game, i);
    if (p == nullptr || p->socket >= 0) continue;  // not in this game, or a person's
    p->idle = 0;
    AcceptInput(p->input, DecideInput(game, *computers_[i]));
  }
}

}  // namespace quorvex
