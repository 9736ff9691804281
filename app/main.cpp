// quorvex: the game, the host, the client and the dedicated server.
//   quorvex [CAMPAIGN [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]]]
//   quorvex --edit [CAMPAIGN]      the campaign editor alone
//   quorvex --replay FILE          a recording in the replay window alone
//   quorvex --help | --version     what it takes, which version it is
// MATCH_TICKS >= 0 makes a dedicated server; players join it when a match
// (re)starts, so it wants a positive match length (0: never restarts).
// A dedicated server opens no window: it runs the server of quorvex-server
// (net/dedicated_server.h) with its switches, its event log on stderr, the
// operator's console on stdin and its clean stop, and announces this
// program's digest.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/game/game.h"
#include "core/settings/game_folders.h"
#include "core/render/catalogue_pictures.h"
#include "core/settings/password_protection.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/command_line.h"
#include "net/dedicated_server.h"
#include "net/event_log.h"
#include "ui/editor/editor_window.h"
#include "ui/game_icon.h"
#include "ui/game_windows.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/replay_window.h"

namespace {

// The help up to the dedicated server's switches (net/command_line.h).
constexpr const char* UsageHead =
    "Использование: quorvex [КАМПАНИЯ [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]]]\n"
    "               quorvex --edit [КАМПАНИЯ]\n"
    "               quorvex --replay ФАЙЛ\n"
    "Клеточная игра-боевик для 1–16 игроков: в одиночку, хозяином или гостем сетевой\n"
    "игры через лобби, или выделенный сервер.\n"
    "  КАМПАНИЯ          файл кампании (*.mmc); без него игра спросит его в окне\n"
    "  MATCH_TICKS       0 и больше — выделенный сервер, игра которого перезапускается\n"
    "                    каждые MATCH_TICKS тактов (по умолчанию -1: не сервер)\n"
    "  IDLE_MATCH_TICKS  длина матча, пока ни один игрок не подключён (по умолчанию 10)\n"
    "  PORT              порт TCP сервера (по умолчанию 4000; 0 — любой свободный)\n"
    "  SPEED             такт в миллисекундах (по умолчанию — из setup.dat)\n"
    "  --edit            только редактор кампаний\n"
    "  --replay ФАЙЛ     смотреть запись (*.qvr) в окне\n"
    "Выделенный сервер принимает ещё:\n";

// What follows the dedicated server's switches in the help.
constexpr const char* UsageTail =
    "  --help, -h        этот текст\n"
    "  --version         версия программы\n"
    "В игре: Ctrl+Q или \"Игра → Выход\" завершает её.\n";

// How the user can start this program again, for the hints printed without
// a display: the bare name when the PATH finds this very program (an
// installed game), else the path it was started by. `campaign` is the
// campaign for the example: the one named, else the shipped tutorial, beside
// the program as it was started or in the share folder of an installed one.
struct RunAgain {
  std::string program;
  std::string campaign;
};

RunAgain HowToRunAgain(const char* argv0, const std::string& named) {
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  const quorvex::GameFolders folders = quorvex::FindGameFolders(QFileInfo(self).absolutePath().toStdString());
  RunAgain run;
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("quorvex"));
  const bool found = !onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == self;
  const std::string typed = argv0;
  if (found) {
    run.program = "quorvex";
  } else if (folders.installed || typed.find('/') == std::string::npos) {
    run.program = self.toStdString();
  } else {
    run.program = typed;
  }
  run.campaign = named;
  if (run.campaign.empty()) {
    // Beside the program as typed keeps a relative path relative ("build/bin/map/...").
    const bool besideTyped = !folders.installed && !found && typed.find('/') != std::string::npos;
    run.campaign = (besideTyped ? typed.substr(0, typed.rfind('/')) : folders.share) + "/map/tutorial.mmc";
  }
  return run;
}

bool HasDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

QStringList Parameters(int argc, char** argv) {
  QStringList parameters;
  for (int i = 1; i < argc; ++i) parameters << QString::fromLocal8Bit(argv[i]);
  return parameters;
}

// The folder of pic/ and map/: beside the program, or the share folder of an
// installed one.
QString ShareFolder() {
  const QString exeDir = QFileInfo(QApplication::applicationFilePath()).absolutePath();
  return QString::fromStdString(quorvex::FindGameFolders(exeDir.toStdString()).share);
}

// The editor alone: `quorvex --edit [CAMPAIGN]` (a new campaign when none is named).
int RunEditor(QApplication& app, const QString& campaign) {
  const QString gameDir = ShareFolder();
  try {
    auto catalogue = std::make_shared<const quorvex::Catalogue>(quorvex::LoadCatalogueWithPictures(gameDir.toStdString()));
    quorvex::editor::EditorWindow editor(catalogue, gameDir);
    editor.ShowFitted();
    if (!campaign.isEmpty()) editor.OpenFile(campaign);
    return app.exec();
  } catch (const quorvex::GameError& e) {
    std::fprintf(stderr, "%s\n", quorvex::Utf8FromCp1251(e.what()).c_str());
    QMessageBox::critical(nullptr, QString::fromUtf8("Ошибка"), quorvex::QStringFromCp1251(e.what()));
    return 1;
  }
}

// quorvex --replay FILE: the replay window alone.
int WatchReplay(int argc, char** argv, const char* file) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "quorvex: дисплей не найден (DISPLAY не задан); запись смотрят в окне.\n"
                         "quorvex-sim --replay ФАЙЛ проверяет её без дисплея.\n");
    return 1;
  }
  QApplication app(argc, argv);
  quorvex::SetDesktopIdentity(app);
  quorvex::InstallQtTranslations(app);
  try {
    const std::string gameDir = ShareFolder().toStdString();
    auto catalogue = std::make_shared<const quorvex::Catalogue>(quorvex::LoadCatalogueWithPictures(gameDir));
    quorvex::ReplayWindow window(QString::fromLocal8Bit(file).toStdString(), gameDir, catalogue);
    window.show();
    return QApplication::exec();
  } catch (const quorvex::GameError& e) {
    std::fprintf(stderr, "%s\n", quorvex::Utf8FromCp1251(e.what()).c_str());
    QMessageBox::critical(nullptr, QString::fromUtf8("Ошибка"), quorvex::QStringFromCp1251(e.what()));
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string usage = std::string(UsageHead) + quorvex::ServerSwitchesHelp + UsageTail;
  if (const std::optional<int> answered = quorvex::AnswerHelpOrVersion(argc, argv, usage.c_str(), "quorvex")) {
    return *answered;
  }
  if (argc == 3 && std::strcmp(argv[1], "--replay") == 0) return WatchReplay(argc, argv, argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "--edit") == 0) {
    if (!HasDisplay()) {
      std::fprintf(stderr, "quorvex: редактору кампаний нужен дисплей (или: xvfb-run -a %s --edit)\n",
                   HowToRunAgain(argv[0], {}).program.c_str());
      return 1;
    }
    QApplication app(argc, argv);
    quorvex::SetDesktopIdentity(app);
    quorvex::InstallQtTranslations(app);
    return RunEditor(app, argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString());
  }
  QStringList parameters = Parameters(argc, argv);
  quorvex::ServerSwitches switches;
  if (const std::string error = quorvex::TakeServerSwitches(parameters, switches); !error.empty()) {
    std::fprintf(stderr, "quorvex: %s\n", error.c_str());
    return 2;
  }
  const quorvex::CommandLine line = quorvex::ReadCommandLine(parameters);
  if (switches.any && !line.DedicatedServer()) {
    std::fprintf(stderr, "quorvex: --log-format, --control, --ban-list, --password-file, --max-per-address, "
                         "--idle-kick и --computer — для выделенного сервера (MATCH_TICKS >= 0)\n");
    return 2;
  }
  if (line.DedicatedServer()) {
    return quorvex::RunServerProgram(argc, argv, parameters, switches, quorvex::AnnouncedProgram::Itself);
  }
  if (!HasDisplay()) {
    const RunAgain again = HowToRunAgain(argv[0], line.campaign);
    const char* program = again.program.c_str();
    const char* campaign = again.campaign.c_str();
    std::fprintf(stderr,
                 "quorvex: дисплей не найден (DISPLAY не задан).\n"
                 "Запустите игру на рабочем столе или без него, на виртуальном дисплее:\n"
                 "  xvfb-run -a %s %s\n"
                 "Выделенному серверу дисплей не нужен; дайте ему длину матча в тактах,\n"
                 "после которой игра перезапускается и ждущие игроки входят:\n"
                 "  %s %s 6000     (около 7 минут при такте 70 мс)\n"
                 "С 0 игра сервера начинается сразу и не перезапускается, так что войти\n"
                 "в неё нельзя. quorvex-server принимает те же параметры, и оконная система\n"
                 "ему не нужна вовсе.\n",
                 program, campaign, program, campaign);
    return 1;
  }

  QApplication app(argc, argv);
  quorvex::SetDesktopIdentity(app);
  if (quorvex::InstallQtTranslations(app) == nullptr) {
    quorvex::PrintToOperator(quorvex::EventLogFormat::Text, "warning",
                             "quorvex: русский перевод Qt (qtbase_ru.qm) не найден; "
                             "стандартные окна останутся на английском");
  }
  // The windows see the positional parameters only.
  QStringList arguments = QApplication::arguments().mid(0, 1);
  arguments << parameters;
  try {
    quorvex::GameWindows windows(arguments, QApplication::applicationFilePath(), quorvex::DefaultPasswordKeyPath());
    windows.main().show();
    // "Игра → Редактор кампании...": one editor window, opened on the game's campaign.
    std::unique_ptr<quorvex::editor::EditorWindow> editor;
    QObject::connect(&windows.main(), &quorvex::TMain::EditorRequested, [&] {
      if (!windows.main().HasGame()) return;
      if (!editor) {
        const QString gameDir = ShareFolder();
        editor = std::make_unique<quorvex::editor::EditorWindow>(windows.main().game().catalogue, gameDir);
        const QString campaign = windows.main().CampaignPathText();
        if (!campaign.isEmpty() && QFileInfo(campaign).isFile()) editor->OpenFile(campaign);
        editor->ShowFitted();
      }
      editor->show();
      editor->raise();
      editor->activateWindow();
    });
    return QApplication::exec();
  } catch (const quorvex::GameError& e) {
    quorvex::PrintToOperator(quorvex::EventLogFormat::Text, "error", quorvex::Utf8FromCp1251(e.what()));
    QMessageBox::critical(nullptr, QString::fromUtf8("Ошибка"), quorvex::QStringFromCp1251(e.what()));
    return 1;
  }
}
