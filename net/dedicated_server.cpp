/*
 * Brings a dedicated server up, runs it on Qt's event loop and takes it down in order.
 * RunServerProgram prepares the process and hands a DedicatedServerStart to RunDedicatedServer,
 * which checks its inputs, builds a ServerOperation and then a ServedGame, attaches the one to the
 * other and opens the campaign. A stop request from the console or a signal passes one shared flag
 * and is queued on the event loop, where it saves the results and ends exec. The locals then go in
 * reverse order, so the session goes while the log and ban list it points to still exist.
 */
#include "net/dedicated_server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <utility>

#include "core/game/game.h"
#include "core/game/message_log.h"
#include "core/settings/game_folders.h"
#include "core/settings/password_protection.h"
#include "core/settings/setup_file.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/lobby.h"
#include "net/operator_console.h"
#include "net/session.h"
#include "net/stop_signals.h"

namespace quorvex {

// Only joins the path: /opt/game/bin gives /opt/game/bin/quorvex. Whether that file can be read
// shows later, when its digest is taken.
std::string GameProgramBeside(const std::string& exeDir) { return exeDir + "/quorvex"; }

// Defined here because the header only forward-declares Game and Session, and the unique_ptr
// members need the complete types to delete them.
ServedGame::ServedGame() = default;

ServedGame::~ServedGame() {
  // The session goes before the game it plays, the game before its host.
  session.reset();
  game.reset();
}

std::unique_ptr<ServedGame> MakeServedGame(std::shared_ptr<const Catalogue> catalogue, const std::string& gameDir,
                                           const std::string& userDir, const Digest& exeDigest,
                                           const SessionOptions& options) {
  auto served = std::make_unique<ServedGame>();
  // Boxes nobody can answer go to standard error.
  served->view.printErrors = true;
  // The view sits inside the heap object, so the reference given to the game and the session stays
  // valid when the returned unique_ptr is moved.
  served->game = std::make_unique<Game>(std::move(catalogue), served->view);
  Game& g = *served->game;
  g.GameDir = gameDir;
  g.UserDir = userDir;
  g.ExeDigest = exeDigest;
  served->session = std::make_unique<Session>(g, served->view, options);
  return served;
}

// logFormat must already be checked as text or json, since the parsed optional is dereferenced
// untested. With the settings folder /srv/q and no banList switch, the bans are in
// /srv/q/bans.txt.
ServerOperation::ServerOperation(const ServerSwitches& switches, const std::string& settingsFolder, int32_t port)
    : log(stderr, *ParseEventLogFormat(switches.logFormat)),
      bans(switches.banList.empty() ? settingsFolder + "/bans.txt" : switches.banList),
      passwordFile(switches.passwordFile.empty() ? settingsFolder + "/" + DefaultPasswordFile(port)
                                                 : switches.passwordFile) {}

// signals and console are declared after log and bans, so they are destroyed before the two
// objects they work with.
ServerOperation::~ServerOperation() = default;

bool ServerOperation::Attach(Session& session, const ServerSwitches& switches, std::function<void()> stop) {
  // The session gets bare pointers into this object, which therefore has to outlive it.
  session.events = &log;
  session.bans = &bans;
  // A switch that was not given leaves the session's own value in place.
  if (switches.maxPerAddress) session.limits.perAddress = *switches.maxPerAddress;
  if (switches.idleKickSeconds) session.limits.idleKickSeconds = *switches.idleKickSeconds;
  if (switches.computers) session.SetComputerFill(*switches.computers);
  // The console and the signal handler get copies of this closure, but the flag lives in the
  // ServerOperation, so whichever asks first wins and later requests do nothing.
  auto once = [this, stop] {
    if (stopping) return;
    stopping = true;
    // From the event loop, never inside the command or signal being handled.
    QTimer::singleShot(0, QCoreApplication::instance(), stop);
  };
  console = std::make_unique<OperatorConsole>(session, log, bans, once);
  if (const std::string error = console->Start(passwordFile, DefaultPasswordKeyPath()); !error.empty()) {
    PrintServerError(log.format(), error);
    return false;
  }
  console->ListenOnStdin();
  if (!switches.control.empty()) {
    const std::string error = console->ListenOnControl(switches.control);
    if (!error.empty()) {
      PrintServerError(log.format(), error);
      return false;
    }
    log.Write("control", {{"path", switches.control}});
  }
  // Each signal is logged, even a repeated one; only the first request gets past the flag in once.
  signals = std::make_unique<StopSignals>([this, once](int number) {
    log.Write("stop", {{"reason", number == SIGINT ? "SIGINT" : "SIGTERM"}});
    once();
  });
  return true;
}

int RunDedicatedServer(const DedicatedServerStart& start) {
  const EventLogFormat format = *ParseEventLogFormat(start.switches.logFormat);
  const CommandLine line = ReadCommandLine(start.parameters);
  if (line.campaign.empty() || !QFileInfo(QString::fromStdString(line.campaign)).isFile()) {
    PrintToOperator(format, "error", "quorvex: a dedicated server needs an existing campaign file as parameter 1");
    return 2;
  }
  const std::optional<Digest> exeDigest = Md5OfFile(start.gameProgram);
  if (!exeDigest) {
    PrintServerError(format, "cannot read the game program " + start.gameProgram +
                                 ": clients check its digest against their own, so a server needs the quorvex "
                                 "program its players run in its own folder");
    return 2;
  }
  const GameFolders folders = FindGameFolders(start.exeDir);

  // setup.dat: the speed and the lobby's boxes, as for the window program.
  SetupReadResult setup = ReadSetupFile(folders.settings, DefaultPasswordKeyPath());
  if (setup.error) {
    // A bad setup.dat keeps what was read before the bad line.
    std::fprintf(stderr, "%s: %s\n", Utf8FromCp1251(ErrorCaption()).c_str(),
                 Utf8FromCp1251(setup.error->what()).c_str());
  }
  // The fifth positional parameter has index 4. It is applied after setup.dat is read, so that it
  // overrides the file, and before the interval is copied into the options.
  if (start.parameters.size() > 4) ApplySpeedParameter(setup.setup, start.parameters[4].toStdString());

  std::shared_ptr<const Catalogue> catalogue;
  try {
    catalogue = std::make_shared<const Catalogue>(LoadCatalogue(folders.share));
  } catch (const GameError& e) {
    PrintToOperator(format, "error", "quorvex: " + Utf8FromCp1251(e.what()));
    return 1;
  }
  // Made before the game and gone after it: the session logs its closed
  // connections into the event log when it goes.
  ServerOperation operation(start.switches, folders.settings, line.port);
  SessionOptions options;
  options.port = line.port;
  options.matchTicks = line.matchTicks;
  options.idleMatchTicks = line.idleMatchTicks;
  options.speed = setup.setup.interval;
  std::unique_ptr<ServedGame> served = MakeServedGame(catalogue, folders.share, folders.data, *exeDigest, options);
  Session& session = *served->session;
  Game& game = *served->game;
  session.form.name = setup.setup.lobby.name;
  session.form.password = setup.setup.lobby.password;
  session.form.address = setup.setup.lobby.address;
  session.form.friendlyFire = setup.setup.lobby.friendlyFire;
  session.form.noChanges = setup.setup.lobby.rosterLocked;

  // The clean stop: the statistics and the text log now, the replay when
  // the session goes.
  const auto stop = [&session, &game, &served] {
    session.StopGameTimer();
    WriteStatistics(game);
    try {
      SaveLog(game);
    } catch (const GameError& e) {
      served->view.ShowError(ErrorCaption(), e.what());
    }
    QCoreApplication::exit(0);
  };
  // Attached before the campaign opens, so that the session already has its event log, ban list
  // and limits when it starts to listen.
  if (!operation.Attach(session, start.switches, stop)) return 2;

  const std::string path = QFileInfo(QString::fromStdString(line.campaign)).absoluteFilePath().toStdString();
  try {
    session.OpenCampaign(path);
  } catch (const GameError& e) {
    served->view.ShowError(ErrorCaption(), e.what());
    return 1;
  }
  // OpenCampaign can return without throwing and still leave no listening server, hence the
  // separate check.
  if (!session.ServerListening()) return 1;
  std::printf("quorvex: server on port %u\n", static_cast<unsigned>(session.ServerPort()));
  // Standard output is buffered when it is a pipe; without the flush a program waiting for the
  // port line would not see it.
  std::fflush(stdout);
  // Players join a server's game only when it (re)starts.
  if (game.MatchTicks == 0) {
    std::fprintf(stderr,
                 "quorvex: MATCH_TICKS is 0: the game has started and never restarts, so no player can "
                 "join it; give a positive match length (for example 6000) to let players in\n");
  }
  return QCoreApplication::exec();
}

int RunServerProgram(int argc, char** argv, const QStringList& parameters, const ServerSwitches& switches,
                     AnnouncedProgram announced) {
  // Qt's warnings as JSON lines too: standard error stays a stream of JSON.
  if (switches.logFormat == "json") WriteQtMessagesAsJson();
  // Before any thread exists, so that no thread takes them the old way.
  BlockStopSignals();
  // QCoreApplication keeps a reference to argc, so argc and argv must live as long as app does.
  QCoreApplication app(argc, argv);
  // The application knows the program's path from here on.
  DedicatedServerStart start;
  start.parameters = parameters;
  start.switches = switches;
  start.exeDir = QCoreApplication::applicationDirPath().toStdString();
  start.gameProgram = announced == AnnouncedProgram::Itself ? QCoreApplication::applicationFilePath().toStdString()
                                                            : GameProgramBeside(start.exeDir);
  return RunDedicatedServer(start);
}

}  // namespace quorvex
