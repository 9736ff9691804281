// The game installed into a fresh prefix, run as a user runs it: from
// another working folder, with its own user folders, writing nothing into
// the prefix.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <string>

#include "core/game/game.h"
#include "core/play/headless_game.h"
#include "core/play/tick.h"
#include "core/replay/recorder.h"
#include "core/rules/start.h"
#include "core/world/digest.h"
#include "tests/net/net_fixture.h"

namespace quorvex {
namespace {

using nettest::PumpUntil;

// What a finished program left behind. The status stays -1 for a run that crashed, did not start
// or did not end in time, so a test that expects 0 fails in all of these cases.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs a program to its end and blocks the test meanwhile. Relative paths among the arguments
// count from the folder given, and without an env the program inherits the test's own environment.
ProgramRun RunIn(const QString& folder, const QString& program, const QStringList& arguments,
          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setWorkingDirectory(folder);
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  ProgramRun run;
  // False after two minutes, and also when the program could not be started at all, such as a
  // checker that is not on this machine. Either way the output is dropped and the caller sees only
  // the text below.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    run.err = "did not finish";
    return run;
  }
  // The exit code means something only after a normal exit; a program ended by a signal is given
  // -1 instead.
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  // Sanitizer notes are taken out here because several tests compare err with the empty string.
  run.err = test::WithoutSanitizerNotes(process.readAllStandardError().toStdString());
  return run;
}

// Every file under a folder with its size and modification time.
std::map<QString, std::pair<qint64, qint64>> Listing(const QString& root) {
  std::map<QString, std::pair<qint64, qint64>> files;
  // Hidden entries and folders are listed as well, so a dot file or an empty folder left behind
  // shows up in a comparison.
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    // A folder gets -1, a size no file can have. Access times are left out, so programs may read
    // the files without making two listings differ.
    files[info.filePath()] = {info.isDir() ? -1 : info.size(), info.lastModified().toMSecsSinceEpoch()};
  }
  return files;
}

// One installation serves the whole suite. A test must therefore leave the prefix as it found it
// and put its own files into sibling folders under tree. The suite's setup asserts nothing itself,
// so each test first checks that installRun ended with status 0.
class InstalledGame : public ::testing::Test {
 protected:
  // Runs once, before the first test. The order matters: prefix is a path inside tree, and the
  // install needs prefix.
  static void SetUpTestSuite() {
    nettest::EnsureApp();
    tree = new test::TempGameDir;
    prefix = QString::fromStdString(tree->PathOf("prefix"));
    // Installs what is already built, since cmake --install compiles nothing. The --prefix given
    // here overrides the one the build was configured with, so no system folder is touched.
    installRun = new ProgramRun(RunIn(QString::fromStdString(tree->Path()), QStringLiteral(QUORVEX_TEST_CMAKE),
                               {QStringLiteral("--install"), QStringLiteral(QUORVEX_TEST_BUILD_DIR),
                                QStringLiteral("--prefix"), prefix}));
  }
  // The suite owns both objects through plain pointers, so they are freed here, after the last
  // test.
  static void TearDownTestSuite() {
    delete installRun;
    delete tree;
  }

  // The user's folders of this test, and no display.
  static QProcessEnvironment UserEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With HOME and both XDG folders inside tree, settings and logs do not reach the real user's
    // folders. The server test looks for its logs under home/data.
    env.insert(QStringLiteral("HOME"), QString::fromStdString(tree->PathOf("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(tree->PathOf("home/cfg")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(tree->PathOf("home/data")));
    // Taken out because the machine running the tests may have them set, and the programs would
    // then inherit a display or a Qt platform.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    return env;
  }

  // An empty working folder beside the prefix, created on the first call; mkpath also succeeds
  // when it exists. Tests check that it is still empty after a run, so nothing may be put into it.
  static QString Elsewhere() {
    QDir().mkpath(QString::fromStdString(tree->PathOf("elsewhere")));
    return QString::fromStdString(tree->PathOf("elsewhere"));
  }

  // GoogleTest makes a new fixture object for each test, so what the tests share has to be static.
  static inline test::TempGameDir* tree = nullptr;
  static inline QString prefix;
  static inline ProgramRun* installRun = nullptr;
};

TEST_F(InstalledGame, LaysOutProgramsGameFilesAndDesktopFiles) {
  ASSERT_EQ(installRun->status, 0) << installRun->out << installRun->err;
  const char* const files[] = {
      "games/quorvex",
      "games/quorvex-server",
      "games/quorvex-sim",
      "games/quorvex-bot",
      "lib/systemd/system/quorvex-server@.service",
      "share/doc/quorvex-server/operations.md",
      "share/doc/quorvex-server/examples/quorvex-server.env",
      "share/games/quorvex/pic/objects.txt",
      "share/games/quorvex/pic/wall0.bmp",
      "share/games/quorvex/sound/pickup.wav",
      "share/games/quorvex/sound/goal.wav",
      "share/games/quorvex/map/tutorial.mmc",
      "share/games/quorvex/map/first.mmc",
      "share/games/quorvex/map/arena_coliseum.mmc",
      "share/applications/org.quorvex.Quorvex.desktop",
      "share/metainfo/org.quorvex.Quorvex.metainfo.xml",
      "share/man/man6/quorvex.6.gz",
      "share/man/man6/quorvex-sim.6.gz",
      "share/man/man6/quorvex-server.6.gz",
      "share/man/man6/quorvex-bot.6.gz",
      "share/lintian/overrides/quorvex",
      "share/lintian/overrides/quorvex-data",
      "share/lintian/overrides/quorvex-server",
  };
  // EXPECT rather than ASSERT, so one run names every missing file and not just the first.
  for (const char* file : files) EXPECT_TRUE(QFileInfo(prefix + "/" + file).isFile()) << file;
  EXPECT_TRUE(QFileInfo(prefix + "/games/quorvex").isExecutable());
  // Logs belong to the user's data folder; an installed Log folder would mean that run-time output
  // was packed with the game files.
  EXPECT_FALSE(QFileInfo::exists(prefix + "/share/games/quorvex/Log"));
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    // Both %2 marks take the size, so 48 gives hicolor/48x48/apps. A missing or unreadable icon
    // loads as a null image of size 0x0 and fails the size check.
    const QImage icon(QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/quorvex.png").arg(prefix).arg(size));
    EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    EXPECT_TRUE(icon.hasAlphaChannel()) << size;
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;  // the middle is painted
  }
}

// Each package's doc folder holds the licence, in the machine-readable
// form, and the packages' history compressed without a time stamp, whose
// newest entry is the version this build makes (the game's with the
// packaging's revision).
TEST_F(InstalledGame, EveryPackageCarriesLicenceAndHistory) {
  ASSERT_EQ(installRun->status, 0) << installRun->err;
  for (const char* package : {"quorvex", "quorvex-data", "quorvex-server"}) {
    const QString doc = prefix + "/share/doc/" + package;
    QFile copyright(doc + "/copyright");
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly)) << package;
    const QByteArray licence = copyright.readAll();
    EXPECT_TRUE(licence.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        << package;
    EXPECT_TRUE(licence.contains("\nLicense: GPL-3.0-or-later\n")) << package;

    QFile packed(doc + "/changelog.Debian.gz");
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly)) << package;
    // The first 8 bytes of a gzip file hold its time stamp in bytes 4 to 7. Zeros there mean that
    // none was stored, so the time of the build does not change the file.
    const QByteArray header = packed.read(8);
    ASSERT_EQ(header.size(), 8) << package;
    EXPECT_EQ(header.mid(4, 4), QByteArray(4, '\0')) << package << ": the gzip header keeps a time stamp";
    const ProgramRun history = RunIn(Elsewhere(), QStringLiteral("gzip"), {QStringLiteral("-dc"), packed.fileName()});
    ASSERT_EQ(history.status, 0) << package << history.err;
    // Only the first line is compared. All three packages must open with the same name, quorvex,
    // also quorvex-data and quorvex-server.
    EXPECT_EQ(history.out.substr(0, history.out.find('\n')),
              std::string("quorvex (") + QUORVEX_VERSION + "-1) unstable; urgency=medium")
        << package;
  }
}

// The desktop's own checkers accept the entry and the metadata.
TEST_F(InstalledGame, DesktopEntryAndMetadataValidate) {
  ASSERT_EQ(installRun->status, 0) << installRun->err;
  const ProgramRun entry = RunIn(Elsewhere(), QStringLiteral("desktop-file-validate"),
                          {prefix + "/share/applications/org.quorvex.Quorvex.desktop"});
  EXPECT_EQ(entry.status, 0) << entry.out << entry.err;
  // A status of 0 is not enough here: the checker can print warnings and still succeed, so it has
  // to stay silent as well.
  EXPECT_EQ(entry.out + entry.err, "");
  // With --no-net the result does not depend on a connection. Only the status is checked, as this
  // tool also reports on success.
  const ProgramRun metadata = RunIn(Elsewhere(), QStringLiteral("appstreamcli"),
                             {QStringLiteral("validate"), QStringLiteral("--no-net"),
                              prefix + "/share/metainfo/org.quorvex.Quorvex.metainfo.xml"});
  EXPECT_EQ(metadata.status, 0) << metadata.out << metadata.err;
}

// systemd accepts the servers' template unit, for an instance whose program
// is the one installed here (the unit names the packaged /usr/games/quorvex-server).
TEST_F(InstalledGame, ServerUnitVerifies) {
  ASSERT_EQ(installRun->status, 0) << installRun->err;
  QFile unit(prefix + "/lib/systemd/system/quorvex-server@.service");
  ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
  QByteArray text = unit.readAll();
  // Checked before the replacement, which would silently change nothing if the unit's line were
  // worded differently; the verification would then look for a program in /usr/games.
  ASSERT_TRUE(text.contains("ExecStart=/usr/games/quorvex-server "));
  text.replace("ExecStart=/usr/games/quorvex-server ", "ExecStart=" + (prefix + "/games/quorvex-server ").toUtf8());
  const QString folder = QString::fromStdString(tree->PathOf("unit"));
  QDir().mkpath(folder);
  // The name between @ and .service makes this an instance of the template, here coliseum, so that
  // the unit's instance specifiers have a value.
  const QString instance = folder + QStringLiteral("/quorvex-server@coliseum.service");
  QFile copy(instance);
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(text);
  // Closing flushes the text to disk; systemd-analyze reads the file next.
  copy.close();
  // The manual pages the unit refers to are not looked up, since they lie in the prefix and not
  // where man searches.
  const ProgramRun verify =
      RunIn(folder, QStringLiteral("systemd-analyze"), {QStringLiteral("verify"), QStringLiteral("--man=no"), instance});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  EXPECT_EQ(verify.out + verify.err, "");
}

// The installed simulator and dedicated server find their files in the
// share folder from anywhere, and neither writes into the prefix.
TEST_F(InstalledGame, RunsFromAnotherFolderWritingNothingIntoThePrefix) {
  ASSERT_EQ(installRun->status, 0) << installRun->err;
  // Taken before either program runs and compared after the server has ended.
  const auto before = Listing(prefix);
  const QProcessEnvironment env = UserEnvironment();

  // The campaign's path is relative to the elsewhere folder, whose neighbour is the prefix.
  const ProgramRun sim = RunIn(Elsewhere(), prefix + "/games/quorvex-sim",
                        {QStringLiteral("../prefix/share/games/quorvex/map/first.mmc"), QStringLiteral("--ticks"),
                         QStringLiteral("20"), QStringLiteral("--log"), QStringLiteral("--hash")},
                        env);
  ASSERT_EQ(sim.status, 0) << sim.err;
  EXPECT_NE(sim.out.find("Добро пожаловать"), std::string::npos) << sim.out;
  // A line that begins with 20, the number of ticks asked for. The newline in front keeps a line
  // such as "120 " from matching.
  EXPECT_NE(sim.out.find("\n20 "), std::string::npos) << sim.out;

  // A server whose matches last 4 ticks: each restart saves the log of the
  // match before it. A client of ours, with the digest of the installed game,
  // makes sure its ticks run: the installed server announces that game's.
  QProcess server;
  server.setWorkingDirectory(Elsewhere());
  server.setProcessEnvironment(env);
  // Matches of 4 ticks, also while nobody is there, on any free port, with ticks of 30 ms.
  server.start(prefix + "/games/quorvex-server",
               {prefix + "/share/games/quorvex/map/arena_duel.mmc", QStringLiteral("4"), QStringLiteral("4"),
                QStringLiteral("0"), QStringLiteral("30")});
  ASSERT_TRUE(server.waitForStarted(10000));
  QByteArray out;
  QRegularExpressionMatch listening;
  PumpUntil(
      [&] {
        // Output is gathered across calls because the line with the port may arrive in pieces. A
        // server that exits ends the wait at once instead of using up the 20 seconds.
        out += server.readAllStandardOutput();
        listening = QRegularExpression(QStringLiteral("server on port (\\d+)")).match(QString::fromUtf8(out));
        return listening.hasMatch() || server.state() == QProcess::NotRunning;
      },
      20000);
  ASSERT_TRUE(listening.hasMatch()) << server.readAllStandardError().toStdString();

  test::TempGameDir clientDir;
  nettest::Instance client(clientDir.Path(), prefix.toStdString() + "/share/games/quorvex/map/arena_duel.mmc", {},
                           "Visitor");
  // Set before Connect, as the server refuses a client with another digest. It is taken from the
  // installed file because installing can alter a program, for example its library search path,
  // and so its digest.
  client.game().ExeDigest = Md5OfFile(prefix.toStdString() + "/games/quorvex").value();
  client->SetMode(LobbyMode::Client);
  client->Connect("127.0.0.1", static_cast<uint16_t>(listening.captured(1).toUInt()));
  EXPECT_TRUE(PumpUntil([&] { return client.game().GameRunning && client.game().TickCount >= 3; }, 20000))
      << client.LastError();
  // This is quorvex/Log under the XDG_DATA_HOME of UserEnvironment. A file here shows that the
  // server saved a log, and that it went to the user's folder.
  const QDir logs(QString::fromStdString(tree->PathOf("home/data/quorvex/Log")));
  EXPECT_TRUE(PumpUntil([&] { return !logs.entryList(QDir::Files).isEmpty(); }, 20000));
  EXPECT_EQ(server.state(), QProcess::Running);
  server.kill();
  // The server must be gone before the prefix is listed again, or it could still write after the
  // check.
  server.waitForFinished(10000);

  EXPECT_TRUE(before == Listing(prefix)) << "the prefix changed";
  EXPECT_TRUE(QDir(Elsewhere()).isEmpty()) << "the working folder changed";
}

// The installed simulator steps a recording again from anywhere: the
// catalogue and the recording's campaign come from the share folder, as for
// a run.
TEST_F(InstalledGame, SimulatorReplaysFromTheShareFolder) {
  ASSERT_EQ(installRun->status, 0) << installRun->err;
  const std::string share = prefix.toStdString() + "/share/games/quorvex";
  const QString folder = QString::fromStdString(tree->PathOf("recordings"));
  QDir().mkpath(folder);
  const std::string recording = tree->PathOf("recordings/first.qvr");
  {
    // Plays and records a short game inside this process. The scope ends the game and the recorder
    // before the simulator opens the file.
    HeadlessHost host;
    Game g(test::ShippedCatalogue(), host);
    g.GameDir = folder.toStdString();
    g.CampaignPath = share + "/map/first.mmc";
    g.IsHost = true;
    g.GameRunning = true;
    g.SlotSockets[0] = 1;
    // Comes after CampaignPath is set, and before the recorder takes its header from the game.
    LoadCampaign(g);
    ReplayRecorder recorder(recording, ReplayHeaderOf(g, MachineKind::Host));
    GameSetup setup;
    setup.roster.push_back(LobbySlot{"Hero", 1, 0, 1});
    // The recorder is called on both sides of StartGame with the same setup, so the recording
    // starts from the state this game starts from.
    recorder.Start(g, setup, false);
    StartGame(g, setup, false);
    recorder.Started(g);
    HeadlessSetup headless;
    StepInputs walk = NoInputs();
    // Slot 0 holds right on every tick and the other slots give no input, so the replay has
    // movement to reproduce.
    walk[0] = MakeInputWord(InputMoveOnly, DirRight);
    for (int n = 1; n <= 30; ++n) {
      const TickMessage message = HeadlessTick(g, headless, n, walk);
      // BeforeStep gets the tick's message while the world is still unchanged, AfterStep the world
      // that came of it. Swapping these calls would pair inputs with the wrong state.
      recorder.BeforeStep(g, message);
      WorldStep(g, message);
      recorder.AfterStep(g);
    }
    recorder.Close(g);
  }
  const ProgramRun run = RunIn(Elsewhere(), prefix + "/games/quorvex-sim",
                               {QStringLiteral("--replay"), QString::fromStdString(recording)}, UserEnvironment());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The 30 is the loop's last tick above. Change the length of the recording and this text has to
  // follow, possibly with the number of hashes.
  EXPECT_NE(run.err.find("30 ticks replayed, 2 recorded hashes matched"), std::string::npos) << run.err;
  EXPECT_TRUE(QDir(Elsewhere()).isEmpty()) << "the working folder changed";
}

// The installed simulator says how it is used and which version it is.
TEST_F(InstalledGame, SimulatorAnswersHelpAndVersion) {
  ASSERT_EQ(installRun->status, 0) << installRun->err;
  const QString sim = prefix + "/games/quorvex-sim";
  const ProgramRun version = RunIn(Elsewhere(), sim, {QStringLiteral("--version")}, UserEnvironment());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quorvex-sim ") + QUORVEX_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  // The last case asks for help after --replay and a file that this test never creates: help must
  // win before the recording is opened.
  for (const QStringList& arguments : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
                                       QStringList{QStringLiteral("--replay"), QStringLiteral("x.qvr"),
                                                   QStringLiteral("--help")}}) {
    const ProgramRun help = RunIn(Elsewhere(), sim, arguments, UserEnvironment());
    const std::string what = arguments.join(' ').toStdString();
    EXPECT_EQ(help.status, 0) << what;
    // rfind from position 0 can match only at the very start, so this means "begins with".
    EXPECT_EQ(help.out.rfind("Использование: quorvex-sim [параметры] КАМПАНИЯ.mmc\n", 0), 0u) << what << "\n" << help.out;
    EXPECT_NE(help.out.find("Использование: quorvex-sim --replay ФАЙЛ"), std::string::npos) << what;
    EXPECT_EQ(help.err, "") << what;
  }
  // An option's value is not a switch: this runs the campaign with the
  // object command "--help" (a script error of its own), and prints no usage.
  const ProgramRun command = RunIn(Elsewhere(), sim,
                                   {prefix + "/share/games/quorvex/map/first.mmc", QStringLiteral("--command"),
                                    QStringLiteral("--help"), QStringLiteral("--log")},
                                   UserEnvironment());
  // The script error must not turn into a failing exit status, and the welcome text in the log
  // shows that the campaign really ran.
  EXPECT_EQ(command.status, 0) << command.err;
  EXPECT_EQ(command.out.find("Использование:"), std::string::npos) << command.out;
  EXPECT_NE(command.out.find("Добро пожаловать"), std::string::npos) << command.out;
}

}  // namespace
}  // namespace quorvex
