#include "net/dedicated_server.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

#include "core/world/catalogue.h"
#include "core/world/digest.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/headless_view.h"
#include "net/session.h"

namespace quorvex {

int RunDedicatedServer(const CommandLine& line, const std::string& gameDir, const std::string& exePath) {
  if (line.campaign.empty() || !QFileInfo(QString::fromStdString(line.campaign)).isFile()) {
    std::fprintf(stderr, "quorvex: a dedicated server needs an existing campaign file as parameter 1\n");
    return 2;
  }
  HeadlessView view;
  view.printErrors = true;
  try {
    auto catalogue = std::make_shared<const Catalogue>(LoadCatalogue(gameDir));
    SessionOptions options;
    options.port = line.port;
    options.matchTicks = line.matchTicks;
    options.idleMatchTicks = line.idleMatchTicks;
    options.speed = line.speed.value_or(options.speed);
    Session session(catalogue, view, options);
    session.game.GameDir = gameDir;
    session.game.ExeDigest = Md5OfFile(exePath).value_or(Digest{});
    session.OpenCampaign(line.campaign);
    if (!session.ServerListening()) return 1;
    std::printf("quorvex: server on port %u\n", static_cast<unsigned>(session.ServerPort()));
    std::fflush(stdout);
    return QCoreApplication::exec();
  } catch (const GameError& e) {
    std::fprintf(stderr, "%s\n", Utf8FromCp1251(e.what()).c_str());
    return 1;
  }
}

}  // namespace quorvex
