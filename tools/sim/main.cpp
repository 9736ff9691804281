// quorvex-sim: the headless simulator. Loads the catalogue and a campaign,
// reports their errors in UTF-8 on stderr (exit status 1) and prints what the
// campaign holds.
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/game/game.h"
#include "core/world/campaign.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: quorvex-sim [--game-dir DIR] CAMPAIGN.mmc\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::string gameDir = QCoreApplication::applicationDirPath().toStdString();
  std::string campaign;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--game-dir") == 0) {
      if (++i >= argc) return Usage();
      gameDir = argv[i];
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "quorvex-sim: unknown option %s\n", argv[i]);
      return Usage();
    } else if (campaign.empty()) {
      campaign = argv[i];
    } else {
      return Usage();
    }
  }
  if (campaign.empty()) return Usage();

  try {
    auto catalogue = std::make_shared<const quorvex::Catalogue>(quorvex::LoadCatalogue(gameDir));
    quorvex::HeadlessHost host;
    host.printErrors = true;
    quorvex::Game game(catalogue, host);
    game.GameDir = gameDir;
    game.CampaignPath = QFileInfo(QString::fromStdString(campaign)).absoluteFilePath().toStdString();
    quorvex::LoadCampaign(game);
    for (size_t m = 0; m < game.Maps.size(); ++m) {
      const auto& map = game.Maps[m];
      std::printf("map %zu \"%s\": %d levels, %zu start points\n", m,
                  quorvex::Utf8FromCp1251(map.name).c_str(), map.level_count(), map.starts.size());
    }
    std::printf("objects: %zu\n", game.objects.LiveCount());
  } catch (const quorvex::GameError& e) {
    std::fprintf(stderr, "%s\n", quorvex::Utf8FromCp1251(e.what()).c_str());
    return 1;
  }
  return 0;
}
