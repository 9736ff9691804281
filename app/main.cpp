// quorvex: the game, the host, the client and the dedicated server.
//   quorvex [CAMPAIGN [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]]]
// MATCH_TICKS >= 0 makes a dedicated server; players join it when a match
// (re)starts, so it wants a positive match length (0: never restarts).
// Without a display a dedicated server runs on Qt's offscreen platform; its
// window then never shows, and its boxes go to stderr.
//   quorvex --replay FILE
// shows a recording (Log/*.qvr) in the replay window, without any network.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

#include "core/settings/password_protection.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/command_line.h"
#include "ui/game_windows.h"
#include "ui/main_window.h"
#include "ui/qt_translations.h"
#include "ui/replay_window.h"

namespace {

bool HasDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

QStringList Parameters(int argc, char** argv) {
  QStringList parameters;
  for (int i = 1; i < argc; ++i) parameters << QString::fromLocal8Bit(argv[i]);
  return parameters;
}

// quorvex --replay FILE: the replay window alone.
int WatchReplay(int argc, char** argv, const char* file) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "quorvex: no display found (DISPLAY is not set); a recording is watched in a window.\n"
                         "quorvex-sim --replay FILE checks one without a display.\n");
    return 1;
  }
  QApplication app(argc, argv);
  quorvex::InstallQtTranslations(app);
  try {
    const std::string gameDir = QFileInfo(QApplication::applicationFilePath()).absolutePath().toStdString();
    auto catalogue = std::make_shared<const quorvex::Catalogue>(quorvex::LoadCatalogue(gameDir));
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
  if (argc == 3 && std::string(argv[1]) == "--replay") return WatchReplay(argc, argv, argv[2]);
  const quorvex::CommandLine line = quorvex::ReadCommandLine(Parameters(argc, argv));
  // Nobody watches a dedicated server without a display, or on a platform
  // that shows nothing.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool unattended = line.DedicatedServer() && (!HasDisplay() || platform == "offscreen" || platform == "minimal");
  if (!HasDisplay()) {
    if (!line.DedicatedServer()) {
      std::fprintf(stderr,
                   "quorvex: no display found (DISPLAY is not set).\n"
                   "Run it on a desktop, or without one under a virtual display:\n"
                   "  xvfb-run -a ./quorvex map/first.mmc\n"
                   "A dedicated server needs no display; give it the length of a match in\n"
                   "ticks, after which the game restarts and waiting players join:\n"
                   "  ./quorvex map/first.mmc 6000     (about 7 minutes at 70 ms a tick)\n"
                   "With 0 the server's game starts at once and never restarts, so nobody\n"
                   "can join it.\n");
      return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (unattended && (line.campaign.empty() || !QFileInfo(QString::fromStdString(line.campaign)).isFile())) {
    std::fprintf(stderr, "quorvex: a dedicated server needs an existing campaign file as parameter 1\n");
    return 2;
  }

  QApplication app(argc, argv);
  if (quorvex::InstallQtTranslations(app) == nullptr) {
    std::fprintf(stderr, "quorvex: Qt's Russian translations (qtbase_ru.qm) were not found; "
                         "standard dialogs stay in English\n");
  }
  try {
    quorvex::GameWindows windows(QApplication::arguments(), QApplication::applicationFilePath(), unattended,
                                 quorvex::DefaultPasswordKeyPath());
    windows.main().show();
    return QApplication::exec();
  } catch (const quorvex::GameError& e) {
    std::fprintf(stderr, "%s\n", quorvex::Utf8FromCp1251(e.what()).c_str());
    if (!unattended) {
      QMessageBox::critical(nullptr, QString::fromUtf8("Ошибка"), quorvex::QStringFromCp1251(e.what()));
    }
    return 1;
  }
}
