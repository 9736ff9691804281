// quorvex-sim: the headless simulator, for campaign authors, server
// operators and tests. It loads the catalogue and a campaign, starts a game
// as a host would, applies scripted input words, and prints the message log,
// the final world as JSON and per-tick hashes.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/computer/computer_player.h"
#include "core/game/game.h"
#include "core/game/world_hash.h"
#include "core/game/world_json.h"
#include "core/play/headless_game.h"
#include "core/play/tick.h"
#include "core/script/entry_points.h"
#include "core/settings/game_folders.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "tools/sim/print_text.h"
#include "tools/sim/replay_mode.h"

namespace {

using namespace quorvex;

constexpr const char* UsageText =
    "Использование: quorvex-sim [параметры] КАМПАНИЯ.mmc\n"
    "  --game-dir ПАПКА  где лежит pic/; по умолчанию папка quorvex-sim или, когда\n"
    "                    программа установлена, её папка данных\n"
    "  --slots N         места в лобби 1..16, игроки \"Player1\"..\"PlayerN\" (по умолчанию 1)\n"
    "  --sides СПИСОК    сторона каждого места 0..8 через запятую (по умолчанию 1);\n"
    "                    0 — пустое место\n"
    "  --local N         место этой машины (по умолчанию 0)\n"
    "  --friendly-fire   флаг огня по своим в каждом сообщении такта\n"
    "  --seed S          зерно случайных чисел до начала игры (по умолчанию 1);\n"
    "                    шаг n несёт S + n\n"
    "  --ticks N         сколько шагов мира сделать после начала (по умолчанию 0)\n"
    "  --input ФАЙЛ      слова ввода, строки \"ТАКТ МЕСТО СЛОВО\" (# начинает комментарий)\n"
    "  --command ТЕКСТ   выполнить ТЕКСТ как команду объекта после раздела старта\n"
    "                    (можно повторять)\n"
    "  --log             после прогона вывести журнал сообщений\n"
    "  --state           после прогона вывести мир в JSON\n"
    "  --hash            после каждого шага выводить \"ТАКТ ХЕШ\"\n"
    "  --computer СПИСОК места, которые играет компьютер, через запятую; МЕСТО:НАВЫК\n"
    "                    задаёт навык месту (novice, fighter, master или 1..3)\n"
    "  --computer-skill НАВЫК  навык компьютера по умолчанию (fighter)\n"
    "  --map N           начать с карты N кампании (0 — первая, по умолчанию)\n"
    "  --expect-goal     прогон кончается у первой достигнутой цели карты;\n"
    "                    код выхода 3, если ни одна не достигнута\n"
    "Достигнутая цель карты выводит \"goal ШАГ КАРТА ИМЯ\" на stderr (КАРТА с 0).\n"
    "Код выхода: 0 прогон прошёл; 1 ошибка каталога, кампании или раздела старта;\n"
    "2 неверный вызов; 3 --expect-goal, и ни одна цель карты не достигнута\n"
    "Записи: quorvex-sim --replay ФАЙЛ ..., --compare A.qvr B.qvr ... (ниже)\n"
    "  --help, -h        этот текст; --version: версия программы\n";

// ParseOptions has checked each number in here against its range, so main uses the fields as they
// are.
struct Options {
  std::string gameDir;
  std::string campaign;
  HeadlessSetup setup;
  int64_t ticks = 0;
  std::string inputFile;
  std::vector<std::string> commands;  // Windows-1251
  bool log = false, state = false, hash = false;
  bool expectGoal = false;
  // The slots the computer plays; --input lines for them are overridden.
  std::vector<ComputerPlayer> computers;
};

// The headless host that notices map goals: a goal either starts the next map
// (every map start after the first shows its description) or, on the last
// map of a one-player game, stops the timer with the campaign's end caption.
class SimHost : public HeadlessHost {
 public:
  // Counts rather than sets a flag, so main can tell a map start within one step by comparing the
  // counter before and after it.
  void ShowInfo(const std::string& caption, const std::string& text) override {
    ++mapStarts;
    HeadlessHost::ShowInfo(caption, text);
  }
  // Both tests are needed: the timer also stops for other reasons, such as the player's death, and
  // only the caption tells them apart. The caption is held in Windows-1251, so the UTF-8 literal
  // is converted once; it must equal the game's end caption byte for byte, or the goal on the last
  // map goes unnoticed.
  bool CampaignOver() const {
    static const std::string done = Cp1251FromUtf8("Quorvex v0.15: Кампания пройдена!");
    return !timerRunning && caption == done;
  }
  int64_t mapStarts = 0;
};

// Step -> inputs of that step.
using InputTable = std::map<int64_t, StepInputs>;

// Never returns, so callers may use a parsed value right after the check that calls this. An empty
// reason prints the usage alone.
[[noreturn]] void UsageError(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "quorvex-sim: %s\n", why.c_str());
  std::fputs(UsageText, stderr);
  std::exit(2);
}

// The whole text must be a number: anything left after the digits gives nullopt, as does overflow.
// With allowHex, "0x1F" skips its prefix and is read in base 16 as 31; without it, reading stops
// at the x and the text is refused. A bare "0x" is too short for a prefix and fails the same way.
std::optional<int64_t> ParseNumber(const std::string& text, bool allowHex = false) {
  if (text.empty()) return std::nullopt;
  const bool hex = allowHex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* begin = text.c_str() + (hex ? 2 : 0);
  char* end = nullptr;
  // strtoll tells overflow from a genuine extreme value only through errno and does not clear it,
  // so a value left by an earlier call would refuse a good number.
  errno = 0;
  const long long value = std::strtoll(begin, &end, hex ? 16 : 10);
  if (errno != 0 || end == begin || *end != '\0') return std::nullopt;
  return value;
}

// Both bounds are allowed values. Callers rely on them for their narrowing casts, so a wider bound
// needs a wider target type.
int64_t NumberOption(const std::string& name, const std::string& text, int64_t low, int64_t high) {
  auto n = ParseNumber(text);
  if (!n || *n < low || *n > high) {
    UsageError(name + " принимает число от " + std::to_string(low) + " до " + std::to_string(high));
  }
  return *n;
}

// Works in two passes: the loop only stores the texts of --sides and --computer, and they are read
// after it, because the slot count and default skill they depend on may come later on the command
// line.
Options ParseOptions(int argc, char** argv) {
  Options o;
  // applicationDirPath needs the QCoreApplication object, so main creates it before calling this.
  o.gameDir = FindGameFolders(QCoreApplication::applicationDirPath().toStdString()).share;
  std::string sides;
  std::string computers;
  ComputerSkill defaultSkill = ComputerSkill::Fighter;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) UsageError("после " + arg + " нужно значение");
      return argv[++i];
    };
    if (arg == "--game-dir") {
      o.gameDir = value();
    } else if (arg == "--slots") {
      o.setup.slots = static_cast<int32_t>(NumberOption(arg, value(), 1, MaxSlots));
    } else if (arg == "--sides") {
      sides = value();
    } else if (arg == "--local") {
      o.setup.local = static_cast<int32_t>(NumberOption(arg, value(), 0, MaxSlots - 1));
    } else if (arg == "--friendly-fire") {
      o.setup.friendlyFire = true;
    } else if (arg == "--seed") {
      o.setup.seed = static_cast<uint32_t>(NumberOption(arg, value(), 0, UINT32_MAX));
    } else if (arg == "--ticks") {
      o.ticks = NumberOption(arg, value(), 0, INT32_MAX);
    } else if (arg == "--input") {
      o.inputFile = value();
    } else if (arg == "--command") {
      o.commands.push_back(Cp1251FromUtf8(value()));
    } else if (arg == "--log") {
      o.log = true;
    } else if (arg == "--state") {
      o.state = true;
    } else if (arg == "--hash") {
      o.hash = true;
    } else if (arg == "--map") {
      o.setup.map = static_cast<int32_t>(NumberOption(arg, value(), 0, INT32_MAX));
    } else if (arg == "--expect-goal") {
      o.expectGoal = true;
    } else if (arg == "--computer") {
      computers = value();
    } else if (arg == "--computer-skill") {
      const auto skill = ParseComputerSkill(value());
      if (!skill) UsageError("--computer-skill: навык novice, fighter или master");
      defaultSkill = *skill;
    } else if (arg.rfind("--", 0) == 0) {
      UsageError("неизвестный параметр " + arg);
    } else if (o.campaign.empty()) {
      o.campaign = arg;
    } else {
      UsageError("кампания может быть только одна");
    }
  }
  if (o.campaign.empty()) UsageError("");
  if (o.setup.local >= o.setup.slots) UsageError("--local называет место за пределами --slots");
  if (!sides.empty()) {
    size_t start = 0;
    // The <= lets an empty last item through to the number check. "1,2" gives items at 0 and 2 and
    // then start 4, past the size 3; "1," gives an empty item at start 2, which is refused as not
    // a number.
    while (start <= sides.size()) {
      const size_t comma = std::min(sides.find(',', start), sides.size());
      o.setup.sides.push_back(
          static_cast<int32_t>(NumberOption("--sides", sides.substr(start, comma - start), 0, 8)));
      start = comma + 1;
    }
    if (static_cast<int32_t>(o.setup.sides.size()) > o.setup.slots) {
      UsageError("в --sides сторон больше, чем мест");
    }
  }
  // SLOT or SLOT:SKILL, comma-separated.
  for (size_t start = 0; !computers.empty() && start <= computers.size();) {
    const size_t comma = std::min(computers.find(',', start), computers.size());
    const std::string item = computers.substr(start, comma - start);
    const size_t colon = item.find(':');
    // Without a colon, find gives npos and substr returns the whole item. So with three slots
    // "2:master" is slot 2 as master, "2" is slot 2 with the default skill, and "3" is refused.
    const int64_t slot = NumberOption("--computer", item.substr(0, colon), 0, o.setup.slots - 1);
    ComputerSkill skill = defaultSkill;
    if (colon != std::string::npos) {
      const auto named = ParseComputerSkill(item.substr(colon + 1));
      if (!named) UsageError("--computer: навык novice, fighter или master");
      skill = *named;
    }
    o.computers.push_back(MakeComputerPlayer(static_cast<int32_t>(slot), skill));
    start = comma + 1;
  }
  return o;
}

// Several lines may name the same step and slot: each word is given to AcceptInput, in file order,
// together with the word the earlier lines left there.
InputTable ReadInputs(const Options& o) {
  InputTable table;
  if (o.inputFile.empty()) return table;
  QFile file(QString::fromStdString(o.inputFile));
  if (!file.open(QIODevice::ReadOnly)) UsageError("не читается " + o.inputFile);
  int lineNumber = 0;
  while (!file.atEnd()) {
    ++lineNumber;
    std::string line = file.readLine().toStdString();
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::vector<std::string> words;
    size_t pos = 0;
    // Splits on any run of white space, the line's own end included. The casts are needed because
    // isspace is undefined for negative char values, which bytes of UTF-8 text can be.
    while (pos < line.size()) {
      while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
      size_t end = pos;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
      if (end > pos) words.push_back(line.substr(pos, end - pos));
      pos = end;
    }
    if (words.empty()) continue;
    const std::string where = o.inputFile + ":" + std::to_string(lineNumber) + ": ";
    if (words.size() != 3) UsageError(where + "ожидается \"ТАКТ МЕСТО СЛОВО\"");
    const auto tick = ParseNumber(words[0]);
    const auto slot = ParseNumber(words[1]);
    const auto word = ParseNumber(words[2], true);
    if (!tick || *tick < 1) UsageError(where + "ТАКТ — номер шага от 1");
    if (!slot || *slot < 0 || *slot >= MaxSlots) UsageError(where + "МЕСТО — от 0 до 15");
    if (!word || *word < 0 || *word > 0xFFFF) UsageError(where + "СЛОВО — от 0 до 65535 или от 0x0 до 0xFFFF");
    auto [entry, fresh] = table.try_emplace(*tick, NoInputs());
    // AcceptInput changes a signed word in place, so the slot's value goes through int16_t and
    // back. The casts keep the bits: 0xFFFF is -1 here and is stored as 0xFFFF again.
    int16_t current = static_cast<int16_t>(entry->second[*slot]);
    AcceptInput(current, static_cast<uint16_t>(*word));
    entry->second[*slot] = static_cast<uint16_t>(current);
  }
  return table;
}

// --help and --version answer before anything else is read; true when one
// was asked (its answer is printed).
bool AnswersHelpOrVersion(int argc, char** argv) {
  // The options whose values follow them: a value is never taken for a switch.
  static const std::map<std::string, int> values = {
      {"--game-dir", 1}, {"--slots", 1},   {"--sides", 1},  {"--local", 1},  {"--seed", 1},   {"--ticks", 1},
      {"--input", 1},    {"--command", 1}, {"--map", 1},    {"--replay", 1}, {"--until", 1},
      {"--compare", 2},  {"--computer", 1}, {"--computer-skill", 1}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (const auto found = values.find(arg); found != values.end()) {
      // An option that takes values must be in this table as well as in its parser; otherwise a
      // value such as --help after it would print the help. Skipping past the end merely ends the
      // loop, and the parser then reports the missing value.
      i += found->second;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(UsageText, stdout);
      std::fputs(quorvex::sim::ReplayUsage(), stdout);
      return true;
    }
    if (arg == "--version") {
      std::printf("quorvex-sim %s\n", QUORVEX_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswersHelpOrVersion(argc, argv)) return 0;
  QCoreApplication app(argc, argv);
  if (quorvex::sim::WantsReplayCommand(argc, argv)) return quorvex::sim::RunReplayCommand(argc, argv);
  const Options options = ParseOptions(argc, argv);
  const InputTable inputs = ReadInputs(options);

  // Declared before game, so it is destroyed after the game that was given it.
  SimHost host;
  host.printErrors = true;  // a script error that would open a box goes to stderr
  std::unique_ptr<Game> game;
  try {
    auto catalogue = std::make_shared<const Catalogue>(LoadCatalogue(options.gameDir));
    game = std::make_unique<Game>(catalogue, host);
    // Both paths must be set before the start, since StartHeadlessGame is passed only the game and
    // the setup.
    game->GameDir = options.gameDir;
    game->CampaignPath =
        QFileInfo(QString::fromStdString(options.campaign)).absoluteFilePath().toStdString();
    StartHeadlessGame(*game, options.setup);
  } catch (const GameError& e) {
    std::fprintf(stderr, "%s\n", Utf8FromCp1251(e.what()).c_str());
    return 1;
  }

  Game& g = *game;
  std::vector<ComputerPlayer> computers = options.computers;
  // Without a local player the commands run with a null figure. They run once, in command-line
  // order, before the first step.
  TMazeObject* figure = g.LocalPlayer != nullptr ? g.objects.Get(g.LocalPlayer->obj) : nullptr;
  for (const std::string& command : options.commands) RunCommand(g, figure, nullptr, command);

  // The run ends early when the game stops: the single player died, the
  // campaign is over, or the next map could not start.
  int status = 0;
  int64_t goals = 0;
  for (int64_t n = 1; n <= options.ticks && host.timerRunning; ++n) {
    const auto found = inputs.find(n);
    StepInputs step = found != inputs.end() ? found->second : NoInputs();
    // Decided from the world as the previous step left it, and written over any word the input
    // file gave the slot. If --computer names a slot twice, the later entry's word stands.
    for (ComputerPlayer& computer : computers) step[computer.slot] = DecideInput(g, computer);
    // Read before the step, because a goal may move the game to the next map and the report must
    // name the map that was finished.
    const int32_t map = g.CurrentMapIndex;
    const int64_t starts = host.mapStarts;
    try {
      WorldStep(g, HeadlessTick(g, options.setup, static_cast<int32_t>(n), step));
    } catch (const GameError& e) {
      std::fprintf(stderr, "%s\n", Utf8FromCp1251(e.what()).c_str());
      status = 1;
      break;
    }
    if (options.hash) {
      std::printf("%lld %016llx\n", static_cast<long long>(n),
                  static_cast<unsigned long long>(WorldHash(g)));
    }
    // A higher count means a next map has started, and CampaignOver covers the last map, which has
    // no next one. If step 40 on the first map raises the count from 0 to 1, the line reads "goal
    // 40 0" and the map's name. The campaign's end also means a stopped timer, so the loop ends
    // and that goal is counted once.
    if (host.mapStarts != starts || host.CampaignOver()) {
      ++goals;
      const std::string name = map >= 0 && map < static_cast<int32_t>(g.Maps.size()) ? g.Maps[map].name : "";
      // Keeps the hash line of this step ahead of the goal line when stdout and stderr go to the
      // same place, as stdout may be buffered.
      std::fflush(stdout);
      std::fprintf(stderr, "goal %lld %d %s\n", static_cast<long long>(n), map, Utf8FromCp1251(name).c_str());
      if (options.expectGoal) break;
    }
  }
  // A failed step keeps status 1 even when no goal was reached. The log and the world are still
  // printed after it, showing the state at the failure.
  if (status == 0 && options.expectGoal && goals == 0) status = 3;
  if (options.log) quorvex::sim::PrintUtf8(g.log.text);
  if (options.state) std::fputs(WorldJson(g).c_str(), stdout);
  return status;
}
