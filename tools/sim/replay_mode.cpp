/*
 * Steps recorded games again and checks them, either one against its own stored hashes or two
 * against each other. The command line is checked first, then the catalogue is loaded once and
 * shared by the runs, each of which steps its own world. A replay goes on until the recording or
 * the requested tick ends and then reports any mismatch the run noted. A comparison first brings
 * both runs to a tick message they share, then steps them together until the worlds or messages
 * differ or one recording ends. A GameError on the way ends either command with status 1.
 */
#include "tools/sim/replay_mode.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/game/world_hash.h"
#include "core/game/world_json.h"
#include "core/replay/replay_format.h"
#include "core/replay/replay_run.h"
#include "core/replay/world_diff.h"
#include "core/settings/game_folders.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "tools/sim/print_text.h"

namespace quorvex::sim {
namespace {

constexpr const char* UsageText =
    "Использование: quorvex-sim --replay ФАЙЛ [--until ТАКТ] [--state] [--log] [--hash]\n"
    "                           [--game-dir ПАПКА] [КАМПАНИЯ.mmc]\n"
    "               quorvex-sim --compare A.qvr B.qvr [--game-dir ПАПКА] [КАМПАНИЯ.mmc]\n"
    "  --replay ФАЙЛ     заново шагает запись и сверяет каждый записанный хеш мира\n"
    "  --until ТАКТ      остановиться после такта ТАКТ (такты записи считаются с 1)\n"
    "  --log, --state    после прогона вывести журнал сообщений, мир в JSON\n"
    "  --hash            после каждого шага выводить \"ТАКТ ХЕШ\"\n"
    "  --compare A B     записи одной игры с двух машин: первый такт, где их миры\n"
    "                    расходятся, и в чём\n"
    "  КАМПАНИЯ.mmc      какую кампанию взять; по умолчанию файл кампании записи\n"
    "                    рядом с записью, иначе в map/ папки игры\n"
    "Повреждённая запись (блок обрезан или не распаковывается) проходится до\n"
    "повреждения; его называет строка \"damaged at block B (offset O) after tick T\"\n"
    "на stdout.\n"
    "Код выхода: 0 все хеши совпали / записи согласны; 1 ошибка файла; 2 неверный\n"
    "вызов; 4 рассинхронизация (строка \"desync at tick T\" на stdout); 5 запись\n"
    "повреждена, а то, что в ней до повреждения, совпало\n";

constexpr size_t DifferenceLimit = 60;

struct Options {
  std::string gameDir;
  std::string replay;
  std::string other;  // --compare's second recording
  bool compare = false;
  std::string campaign;
  // -1 means no limit. 0 is a real limit that takes no step, so the tests compare with >= 0.
  int64_t until = -1;
  bool log = false, state = false, hash = false;
};

[[noreturn]] void UsageError(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "quorvex-sim: %s\n", why.c_str());
  std::fputs(UsageText, stderr);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  // The game's files: beside the program, or its share folder when installed.
  o.gameDir = FindGameFolders(QCoreApplication::applicationDirPath().toStdString()).share;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) UsageError("после " + arg + " нужно значение");
      return argv[++i];
    };
    if (arg == "--replay") {
      // A non-empty replay doubles as the sign that a command was already given, for both options.
      if (!o.replay.empty()) UsageError("--replay или --compare может быть только один");
      o.replay = value();
    } else if (arg == "--compare") {
      if (!o.replay.empty()) UsageError("--replay или --compare может быть только один");
      o.compare = true;
      o.replay = value();
      o.other = value();
    } else if (arg == "--until") {
      const std::string text = value();
      char* end = nullptr;
      errno = 0;
      const long long n = std::strtoll(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || errno != 0 || n < 0 || n > INT32_MAX) {
        UsageError("--until принимает такт от 0 до 2147483647");
      }
      o.until = n;
    } else if (arg == "--game-dir") {
      o.gameDir = value();
    } else if (arg == "--log") {
      o.log = true;
    } else if (arg == "--state") {
      o.state = true;
    } else if (arg == "--hash") {
      o.hash = true;
    } else if (arg.rfind("--", 0) == 0) {
      UsageError(arg + " не сочетается с --replay и --compare");
    } else if (o.campaign.empty()) {
      o.campaign = arg;
    } else {
      UsageError("кампания может быть только одна");
    }
  }
  if (o.compare && (o.until >= 0 || o.log || o.state || o.hash)) {
    UsageError("--compare не принимает --until, --log, --state и --hash");
  }
  // Left empty when none was named, so that FindReplayCampaign looks for the recording's own
  // campaign.
  if (!o.campaign.empty()) o.campaign = QFileInfo(QString::fromStdString(o.campaign)).absoluteFilePath().toStdString();
  return o;
}

void PrintError(const std::string& cp1251) { std::fprintf(stderr, "%s\n", Utf8FromCp1251(cp1251).c_str()); }

// A recording read and its run prepared.
struct Loaded {
  std::string path;
  Replay replay;
  std::unique_ptr<ReplayRun> run;
};

Loaded Load(const std::string& path, const Options& o, std::shared_ptr<const Catalogue> catalogue) {
  Loaded l;
  l.path = path;
  l.replay = ReadReplayFile(path);
  const std::string campaign = FindReplayCampaign(l.replay, path, o.gameDir, o.campaign);
  l.run = std::make_unique<ReplayRun>(l.replay, std::move(catalogue), campaign);
  return l;
}

// Only a note on stderr: a recording without its end mark can still exit with 0. Damage is tested
// first and hides the missing mark, so one recording gives at most one note.
void NoteCutOff(const Loaded& l) {
  if (l.replay.damage) {
    std::fprintf(stderr, "%s: %s\n", l.path.c_str(), Utf8FromCp1251(l.replay.damage->message).c_str());
  } else if (!l.replay.ended) {
    std::fprintf(stderr, "%s: у записи нет метки конца (игра была прервана); тактов в ней: %d\n",
                 l.path.c_str(), l.replay.steps);
  }
}

// The line that names the damage, after the part before it was checked.
void PrintDamage(const ::quorvex::Replay& r) {
  std::printf("damaged at block %d (offset %lld) after tick %d\n", r.damage->block,
              static_cast<long long>(r.damage->offset), r.steps);
}

// A mismatch outranks damage: a damaged recording that also differs returns ExitDesync, and
// ExitDamaged means that what was checked matched. The functions here write ::quorvex::Replay for
// the recording type because this function's name hides it.
int Replay(const Options& o, std::shared_ptr<const Catalogue> catalogue) {
  Loaded l = Load(o.replay, o, std::move(catalogue));
  NoteCutOff(l);
  ReplayRun& run = *l.run;
  const int64_t until = o.until >= 0 ? o.until : INT32_MAX;
  // The limit is tested before Step is called, so --until 5 takes at most five steps and --until 0
  // none.
  while (run.StepsDone() < until && run.Step()) {
    if (o.hash) {
      std::printf("%d %016llx\n", run.StepsDone(), static_cast<unsigned long long>(WorldHash(run.game())));
    }
  }
  // Left out under --until, so that the log and state printed below belong to the requested tick.
  if (o.until < 0) run.Step();  // what follows the last step: a restart, the last hash
  if (!run.Errors().empty()) std::fputs(Utf8FromCp1251(run.Errors()).c_str(), stderr);
  if (o.log) PrintUtf8(run.game().log.text);
  if (o.state) std::fputs(WorldJson(run.game()).c_str(), stdout);
  if (const auto& mismatch = run.Mismatch()) {
    std::fflush(stdout);
    std::printf("desync at tick %d\n", mismatch->step);
    std::fprintf(stderr, "%s: tick %d: %s\n", l.path.c_str(), mismatch->step, mismatch->what.c_str());
    return ExitDesync;
  }
  std::fprintf(stderr, "%s: %d ticks replayed, %d recorded hashes matched\n", l.path.c_str(), run.StepsDone(),
               run.HashesChecked());
  if (l.replay.damage) {
    std::fflush(stdout);
    PrintDamage(l.replay);
    return ExitDamaged;
  }
  return 0;
}

bool SameMessage(const ReplayTick& a, const ReplayTick& b) {
  return a.message.flags == b.message.flags && a.message.seed == b.message.seed &&
         a.message.inputs == b.message.inputs;
}

// The pointers lead into r.records, so they are good only while that recording lives and its
// records stay unchanged.
std::vector<const ReplayTick*> Ticks(const ::quorvex::Replay& r) {
  std::vector<const ReplayTick*> ticks;
  for (const ReplayRecord& record : r.records) {
    if (const auto* t = std::get_if<ReplayTick>(&record)) ticks.push_back(t);
  }
  return ticks;
}

// The steps each recording has before their first common tick message (a
// machine that joined later recorded fewer), or nullopt when they share none.
std::optional<std::pair<int32_t, int32_t>> Align(const ::quorvex::Replay& a, const ::quorvex::Replay& b) {
  // Looks for the first message of one recording in the other, so one side of the pair is always
  // 0. If A holds messages m1 to m5 and B holds m4 and m5, m1 is not in B, but m4 is found in A at
  // index 3; the result is 3 and 0, and after three steps of A both runs take m4 next.
  const auto ta = Ticks(a), tb = Ticks(b);
  if (ta.empty() || tb.empty()) return std::nullopt;
  for (size_t j = 0; j < tb.size(); ++j) {
    if (SameMessage(*ta[0], *tb[j])) return std::make_pair(0, static_cast<int32_t>(j));
  }
  for (size_t i = 0; i < ta.size(); ++i) {
    if (SameMessage(*ta[i], *tb[0])) return std::make_pair(static_cast<int32_t>(i), 0);
  }
  return std::nullopt;
}

int Compare(const Options& o, std::shared_ptr<const Catalogue> catalogue) {
  Loaded a = Load(o.replay, o, catalogue);
  Loaded b = Load(o.other, o, catalogue);
  NoteCutOff(a);
  NoteCutOff(b);
  // Worlds built from different files could differ without any fault in the stepping, so this is
  // an error and not a desync.
  if (a.replay.header.campaignDigest != b.replay.header.campaignDigest ||
      a.replay.header.scriptDigest != b.replay.header.scriptDigest) {
    std::fprintf(stderr, "quorvex-sim: записи сделаны с разными файлами кампании или сценария\n");
    return 1;
  }
  const auto aligned = Align(a.replay, b.replay);
  if (!aligned) {
    std::fprintf(stderr, "quorvex-sim: у записей нет общего сообщения такта: они не из одной игры\n");
    return 1;
  }
  ReplayRun& ra = *a.run;
  ReplayRun& rb = *b.run;
  ra.RunTo(aligned->first);
  rb.RunTo(aligned->second);
  if (aligned->first != 0 || aligned->second != 0) {
    std::printf("tick %d of %s is tick %d of %s\n", aligned->first + 1, a.path.c_str(), aligned->second + 1,
                b.path.c_str());
  }
  bool reportedOwn[2] = {false, false};
  // Called after every step, it reports each side's first mismatch with its own recording once. It
  // is only a note: the comparison goes on and the exit status does not change.
  auto ownMismatch = [&](int side, const ReplayRun& run, const std::string& path) {
    if (run.Mismatch() && !reportedOwn[side]) {
      reportedOwn[side] = true;
      std::printf("note: %s differs from its own re-simulation at tick %d (%s): that machine's world\n"
                  "went its own way; --replay shows it\n",
                  path.c_str(), run.Mismatch()->step, run.Mismatch()->what.c_str());
    }
  };
  uint64_t lastHash = 0;
  int32_t compared = 0;
  while (true) {
    // Both runs are stepped before either result is tested: a single && would skip B's step once A
    // ends, and a mismatch noted in that last call would go unreported.
    const bool sa = ra.Step();
    const bool sb = rb.Step();
    ownMismatch(0, ra, a.path);
    ownMismatch(1, rb, b.path);
    // The shorter recording ends the comparison, and what both hold then counts as agreeing.
    if (!sa || !sb) break;
    const int32_t t = ra.StepsDone();
    const uint64_t ha = WorldHash(ra.game()), hb = WorldHash(rb.game());
    const bool sameMessage = SameMessage(*ra.LastTick(), *rb.LastTick());
    // The message is compared besides the hash, since machines stepped with different messages are
    // out of step even while their worlds still match.
    if (ha == hb && sameMessage) {
      lastHash = ha;
      ++compared;
      continue;
    }
    std::printf("desync at tick %d", t);
    // t counts A's ticks. If A started three ticks earlier, its tick 10 is tick 7 of B, and the
    // line gives both.
    if (rb.StepsDone() != t) std::printf(" (tick %d of %s)", rb.StepsDone(), b.path.c_str());
    std::printf("\n");
    // Tick t - 1 was compared in the turn before, so lastHash is its hash; with nothing compared
    // there is no such tick to name.
    if (compared > 0) {
      std::printf("tick %d: the worlds agree (hash %016llx)\n", t - 1, static_cast<unsigned long long>(lastHash));
    } else {
      std::printf("tick %d is the first tick both recorded\n", t);
    }
    if (!sameMessage) std::printf("tick %d: the two machines stepped with different tick messages\n", t);
    const WorldDifferences diff = DiffWorlds(ra.game(), rb.game(), DifferenceLimit);
    std::printf("tick %d: %zu differences (first value: %s, second: %s)\n", t, diff.total, a.path.c_str(),
                b.path.c_str());
    for (const std::string& line : diff.lines) std::printf("  %s\n", line.c_str());
    if (diff.total > diff.lines.size()) std::printf("  ... and %zu more\n", diff.total - diff.lines.size());
    return ExitDesync;
  }
  std::printf("the recordings agree for %d ticks\n", compared);
  return 0;
}

}  // namespace

const char* ReplayUsage() { return UsageText; }

// Scans the raw arguments, wherever the option stands, because main must choose the parser before
// options are parsed.
bool WantsReplayCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--replay" || arg == "--compare") return true;
  }
  return false;
}

// Options are parsed outside the try, as a usage error ends the process and throws nothing.
int RunReplayCommand(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  try {
    auto catalogue = std::make_shared<const Catalogue>(LoadCatalogue(o.gameDir));
    return o.compare ? Compare(o, catalogue) : Replay(o, catalogue);
  } catch (const GameError& e) {
    PrintError(e.what());
    return 1;
  }
}

}  // namespace quorvex::sim
