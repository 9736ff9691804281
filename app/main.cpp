// quorvex: the game. With parameter 2 >= 0 it is a dedicated server without
// a window; otherwise, for now, it loads the catalogue and the campaign named
// by its first parameter and shows what the campaign holds.
//   quorvex [CAMPAIGN [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]]]
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/game/game.h"
#include "core/world/campaign.h"
#include "core/world/catalogue.h"
#include "core/world/digest.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/command_line.h"
#include "net/dedicated_server.h"

namespace {

bool HasDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

QString Summary(const quorvex::Game& game) {
  QString text = QString::fromUtf8("Кампания: %1\n\n").arg(QString::fromStdString(game.CampaignPath));
  for (const auto& map : game.Maps) {
    text += QString::fromUtf8("Карта «%1»: уровней %2, точек старта %3\n")
                .arg(quorvex::QStringFromCp1251(map.name))
                .arg(map.level_count())
                .arg(map.starts.size());
  }
  text += QString::fromUtf8("\nОбъектов: %1\nКаталог: групп %2")
              .arg(game.objects.LiveCount())
              .arg(game.ObjectTypes().size());
  return text;
}

// The dedicated server needs no display: it runs on the core application
// alone and never opens a window.
int RunServer(int argc, char** argv, const quorvex::CommandLine& line) {
  QCoreApplication app(argc, argv);
  return quorvex::RunDedicatedServer(line, QCoreApplication::applicationDirPath().toStdString(),
                                     QCoreApplication::applicationFilePath().toStdString());
}

quorvex::CommandLine ReadArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return quorvex::ReadCommandLine(arguments);
}

int RunWindowed(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "quorvex: no display found (DISPLAY is not set).\n"
                 "Run it on a desktop, or without one under a virtual display:\n"
                 "  xvfb-run -a ./quorvex map/first.mmc\n"
                 "or with Qt's offscreen platform: QT_QPA_PLATFORM=offscreen ./quorvex ...\n");
    return 1;
  }
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Quorvex"));
  try {
    auto catalogue = std::make_shared<const quorvex::Catalogue>(
        quorvex::LoadCatalogue(QCoreApplication::applicationDirPath().toStdString()));
    quorvex::HeadlessHost host;
    quorvex::Game game(catalogue, host);
    game.GameDir = QCoreApplication::applicationDirPath().toStdString();
    game.ExeDigest =
        quorvex::Md5OfFile(QCoreApplication::applicationFilePath().toStdString()).value_or(quorvex::Digest{});
    QString campaign = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (campaign.isEmpty()) {
      campaign = QFileDialog::getOpenFileName(
          nullptr, QString::fromUtf8("Открыть кампанию..."),
          QString::fromStdString(game.GameDir) + QStringLiteral("/map"),
          QString::fromUtf8("Кампании (*.mmc)"));
      if (campaign.isEmpty()) return 0;
    }
    game.CampaignPath = campaign.toStdString();
    quorvex::LoadCampaign(game);
    const QString summary = Summary(game);
    std::printf("%s\n", summary.toUtf8().constData());
    std::fflush(stdout);
    auto* label = new QLabel(summary);
    label->setMargin(16);
    window.setCentralWidget(label);
  } catch (const quorvex::GameError& e) {
    const QString message = quorvex::QStringFromCp1251(e.what());
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    QMessageBox::critical(nullptr, QString::fromUtf8("Ошибка"), message);
    return 1;
  }
  window.resize(520, 320);
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const quorvex::CommandLine line = ReadArguments(argc, argv);
  if (line.DedicatedServer()) return RunServer(argc, argv, line);
  return RunWindowed(argc, argv);
}
