// quorvex-bot: headless clients for testing a server. Each client is the
// game's own client (a network session with its own copy of the world and a
// view without a window); they join the server, take a name and side, send
// random or scripted input words, step their worlds on the server's ticks and
// report their world hashes. Clients that step the same tick of the same game
// must have the same world: any difference is reported as a disagreement.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cinttypes>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/game/world_hash.h"
#include "core/settings/game_folders.h"
#include "core/world/catalogue.h"
#include "core/world/digest.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/headless_view.h"
#include "net/session.h"
#include "tools/bot/bot_options.h"

namespace {

using namespace quorvex;
using namespace quorvex::bot;

// The hashes the clients reported, by game and tick, until every client of
// that game has reported (or the board has moved on by many steps).
class HashBoard {
 public:
  // A game is known by the seed its start state carried, the same for every
  // client the start reached.
  void Report(int32_t client, uint32_t game, int32_t tick, uint64_t hash) {
    const Key key{game, tick};
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      entries_.emplace(key, Entry{hash, client});
      order_.push_back(key);
      if (order_.size() > MaxOpen) {
        entries_.erase(order_.front());
        order_.pop_front();
      }
      return;
    }
    checks += 1;
    if (it->second.hash == hash) return;
    disagreements += 1;
    if (disagreements <= 10) {
      std::printf("disagreement: game %08" PRIx32 " tick %d: client %d has %016" PRIx64 ", client %d has %016" PRIx64
                  "\n",
                  game, tick, it->second.client + 1, it->second.hash, client + 1, hash);
    }
  }

  int64_t checks = 0;
  int64_t disagreements = 0;

 private:
  struct Key {
    uint32_t game;
    int32_t tick;
    bool operator<(const Key& o) const { return game != o.game ? game < o.game : tick < o.tick; }
  };
  struct Entry {
    uint64_t hash;
    int32_t client;
  };
  // A client that lags by more steps than this is compared no more for them.
  static constexpr size_t MaxOpen = 20000;
  std::map<Key, Entry> entries_;
  std::deque<Key> order_;
};

// A client's view: the keys are the bot's input, the end of each world step
// (its repaint) reports the hash.
class BotView : public HeadlessView {
 public:
  std::function<void()> stepped;
  std::function<uint16_t(const Game&)> nextWord;

  void Repaint() override {
    if (stepped) stepped();
  }
  std::optional<KeyPoll> PollKeys(Game& g, bool timerEvent) override {
    if (timerEvent && nextWord) heldWord = nextWord(g);
    return HeadlessView::PollKeys(g, timerEvent);
  }
};

struct Client {
  int32_t index = 0;
  BotView view;
  std::unique_ptr<Game> world;  // its host is view
  std::unique_ptr<Session> session;
  std::mt19937 random;
  int64_t steps = 0;
  int32_t games = 0;
  int32_t lastTick = -1;
  uint32_t game = 0;
  uint64_t lastHash = 0;
  size_t errorsSeen = 0;
};

uint16_t RandomWord(std::mt19937& random) {
  const int direction = static_cast<int>(random() % 6);  // 0..4, or 5: none
  const int weapon = random() % 6 == 0 ? static_cast<int>(random() % 3) : InputMoveOnly;
  return MakeInputWord(weapon, direction == 5 ? InputNoDirection : direction);
}

std::string ReadFile(const std::string& path, bool& ok) {
  QFile file(QString::fromStdString(path));
  ok = file.open(QIODevice::ReadOnly);
  return ok ? file.readAll().toStdString() : std::string();
}

int Run(const Options& o) {
  const std::string exeDir = QCoreApplication::applicationDirPath().toStdString();
  const std::string gameDir = o.gameDir.empty() ? FindGameFolders(exeDir).share : o.gameDir;
  const std::string exe = o.exe.empty() ? exeDir + "/quorvex" : o.exe;
  const std::optional<Digest> exeDigest = Md5OfFile(exe);
  if (!exeDigest) {
    std::fprintf(stderr, "quorvex-bot: не читается программа игры %s, чью контрольную сумму проверяет сервер "
                         "(--exe ПУТЬ)\n", exe.c_str());
    return 2;
  }
  InputScript script;
  if (o.input != "random" && o.input != "idle") {
    bool ok = false;
    const std::string text = ReadFile(o.input, ok);
    std::string error;
    const std::optional<InputScript> read = ok ? ReadInputScript(text, error) : std::nullopt;
    if (!read) {
      std::fprintf(stderr, "quorvex-bot: %s\n", ok ? error.c_str() : ("не читается " + o.input).c_str());
      return 2;
    }
    script = *read;
  }
  // The clients' text logs of every game go here and away at the end.
  QTemporaryDir userDir;
  std::shared_ptr<const Catalogue> catalogue;
  try {
    catalogue = std::make_shared<const Catalogue>(LoadCatalogue(gameDir));
  } catch (const GameError& e) {
    std::fprintf(stderr, "quorvex-bot: %s\n", Utf8FromCp1251(e.what()).c_str());
    return 1;
  }

  HashBoard board;
  std::vector<std::unique_ptr<Client>> clients;
  for (int32_t i = 0; i < o.bots; ++i) {
    auto c = std::make_unique<Client>();
    Client& client = *c;
    client.index = i;
    client.random.seed(o.seed * 7919u + static_cast<uint32_t>(i));
    SessionOptions options;
    options.speed = o.speed;
    options.record = false;
    client.world = std::make_unique<Game>(catalogue, client.view);
    client.session = std::make_unique<Session>(*client.world, client.view, options);
    Session& s = *client.session;
    s.game.GameDir = gameDir;
    s.game.UserDir = userDir.path().toStdString();
    s.game.ExeDigest = *exeDigest;
    s.form.name = Cp1251FromUtf8(o.name + std::to_string(i + 1));
    s.form.password = Cp1251FromUtf8(o.password);
    s.form.side = o.sides.empty() ? 1 + i % 8 : o.sides[std::min<size_t>(i, o.sides.size() - 1)];
    s.form.speedText = std::to_string(o.speed);
    if (o.input == "random") {
      client.view.nextWord = [&client](const Game&) { return RandomWord(client.random); };
    } else if (o.input == "idle") {
      client.view.nextWord = [](const Game&) { return NoInput; };
    } else {
      const std::map<int32_t, uint16_t> words = script.count(i + 1) != 0 ? script.at(i + 1) : std::map<int32_t, uint16_t>{};
      client.view.nextWord = [words](const Game& g) -> uint16_t {
        auto it = words.upper_bound(g.TickCount);
        return it == words.begin() ? NoInput : std::prev(it)->second;
      };
    }
    client.view.stepped = [&client, &board, &o] {
      const Game& g = client.session->game;
      if (g.TickCount <= client.lastTick || client.lastTick < 0) {
        client.games += 1;
        client.game = client.session->received.seed;
      }
      client.lastTick = g.TickCount;
      client.steps += 1;
      if (g.TickCount % o.hashEvery == 0) {
        client.lastHash = WorldHash(g);
        board.Report(client.index, client.game, g.TickCount, client.lastHash);
      }
    };
    try {
      s.OpenCampaign(o.campaign);
    } catch (const GameError& e) {
      std::fprintf(stderr, "quorvex-bot: %s\n", Utf8FromCp1251(e.what()).c_str());
      return 1;
    }
    s.SetMode(LobbyMode::Client);
    s.Connect(Cp1251FromUtf8(o.host), static_cast<uint16_t>(o.port));
    clients.push_back(std::move(c));
  }

  QElapsedTimer clock;
  clock.start();
  int64_t nextProgress = 10000;
  int failures = 0;
  bool done = false;
  while (!done) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    int64_t least = INT64_MAX;
    int64_t most = 0;
    int connected = 0;
    for (auto& c : clients) {
      least = std::min(least, c->steps);
      most = std::max(most, c->steps);
      connected += c->session->ClientOpen() ? 1 : 0;
      const auto& errors = c->view.errors;
      for (; c->errorsSeen < errors.size(); ++c->errorsSeen) {
        failures += 1;
        std::printf("client %d: %s\n", c->index + 1, Utf8FromCp1251(errors[c->errorsSeen].second).c_str());
        std::fflush(stdout);
      }
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    if (!o.quiet && clock.elapsed() >= nextProgress) {
      nextProgress += 10000;
      std::printf("%.0f s: %d of %zu connected, ticks %" PRId64 "..%" PRId64 ", %" PRId64 " hash checks, %" PRId64
                  " disagreements\n",
                  seconds, connected, clients.size(), least, most, board.checks, board.disagreements);
      std::fflush(stdout);
    }
    done = (o.ticks && least >= *o.ticks) || (o.seconds && seconds >= *o.seconds) || (connected == 0 && failures > 0);
  }

  const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  bool allConnected = true;
  int64_t least = INT64_MAX;
  for (auto& c : clients) {
    const Session& s = *c->session;
    allConnected = allConnected && s.ClientOpen();
    least = std::min(least, c->steps);
    std::printf("client %d \"%s\" slot %d side %d: %" PRId64 " ticks in %d games, %s, hash %016" PRIx64 "\n",
                c->index + 1, Utf8FromCp1251(s.form.name).c_str(), s.received.your_slot, s.form.side, c->steps,
                c->games, s.ClientOpen() ? "connected" : "disconnected", c->lastHash);
  }
  const bool reached = !o.ticks || least >= *o.ticks;
  std::printf("%zu clients, %.1f s, %" PRId64 " hash checks, %" PRId64 " disagreements%s%s\n", clients.size(),
              seconds, board.checks, board.disagreements, reached ? "" : ", tick bound not reached",
              allConnected ? "" : ", some disconnected");
  std::fflush(stdout);
  return board.disagreements == 0 && failures == 0 && allConnected && reached ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  // Asked anywhere on the line, these answer and run nothing.
  for (const std::string& a : arguments) {
    if (a == "--help" || a == "-h") {
      std::fputs(UsageText, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("quorvex-bot %s\n", QUORVEX_VERSION);
      return 0;
    }
  }
  std::string error;
  const std::optional<Options> options = ReadOptions(arguments, error);
  if (!options) {
    std::fprintf(stderr, "quorvex-bot: %s\n%s", error.c_str(), UsageText);
    return 2;
  }
  return Run(*options);
}
