// quorvex-bot's command line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvex::bot {

inline constexpr const char* UsageText =
    "usage: quorvex-bot [options] CAMPAIGN.mmc\n"
    "Headless clients that join a server, play, step their own copies of the world\n"
    "and compare their world hashes.\n"
    "  --host ADDRESS    the server's address (default 127.0.0.1)\n"
    "  --port N          the server's port (default 4000)\n"
    "  --bots N          clients 1..16 (default 1)\n"
    "  --name PREFIX     their names are PREFIX1..PREFIXN (default Bot)\n"
    "  --password TEXT   the server's password\n"
    "  --sides LIST      side of each client 0..8, comma-separated; the last one\n"
    "                    repeats (default 1, 2, ... 8, 1, 2 ...)\n"
    "  --input KIND      random (default): a new random input word every timer tick;\n"
    "                    idle: none; or a FILE of lines \"TICK BOT WORD\" (BOT from 1,\n"
    "                    WORD decimal or 0x hex, held from that tick of every game on)\n"
    "  --seed S          the random input's seed (default 1)\n"
    "  --ticks N         stop when every client has stepped N ticks (over all its games)\n"
    "  --seconds S       stop after S seconds (default: 60 when --ticks is not given)\n"
    "  --hash-every K    compare the clients' hashes every K ticks (default 1)\n"
    "  --speed MS        the clients' own timer, which sends their input (default 40)\n"
    "  --exe PATH        the game program whose digest the clients give, as the\n"
    "                    server announces it (default: quorvex beside quorvex-bot;\n"
    "                    quorvex-server announces the quorvex beside it)\n"
    "  --game-dir DIR    where pic/ is (default: beside quorvex-bot, or its share folder)\n"
    "  --quiet           no progress lines, only the report\n"
    "  --help, -h        this text;  --version  the program's version\n"
    "exit status: 0 every client stayed connected and in step and the bound was\n"
    "reached; 1 a disagreement, a broken connection or an error; 2 usage\n";

struct Options {
  std::string campaign;
  std::string host = "127.0.0.1";
  int32_t port = 4000;
  int32_t bots = 1;
  std::string name = "Bot";
  std::string password;
  std::vector<int32_t> sides;
  std::string input = "random";
  uint32_t seed = 1;
  std::optional<int64_t> ticks;
  std::optional<double> seconds;
  int32_t hashEvery = 1;
  int32_t speed = 40;
  std::string exe;
  std::string gameDir;
  bool quiet = false;
};

// Reads the arguments after the program's name; nullopt with `error` set on
// bad usage.
std::optional<Options> ReadOptions(const std::vector<std::string>& arguments, std::string& error);

// The script of --input FILE: for each bot (from 1), the words by the tick
// from which each is held. nullopt with `error` set on a bad line.
using InputScript = std::map<int32_t, std::map<int32_t, uint16_t>>;
std::optional<InputScript> ReadInputScript(const std::string& text, std::string& error);

}  // namespace quorvex::bot
