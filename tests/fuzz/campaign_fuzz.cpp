// Feeds arbitrary bytes to the campaign reader: every input must give maps or
// a GameError, never a crash, a hang or a memory error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/game/game.h"
#include "core/world/campaign.h"
#include "core/world/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvex::HeadlessHost host;
  quorvex::Game game(std::make_shared<const quorvex::Catalogue>(), host);
  try {
    quorvex::ReadCampaignMaps(game.objects, game.Maps, std::string(reinterpret_cast<const char*>(data), size));
  } catch (const quorvex::GameError&) {
  }
  return 0;
}
