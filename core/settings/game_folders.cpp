/*
 * Works in two steps: ProbeGameFolders looks at the disk and the user's standard paths without
 * changing anything, and ChooseGameFolders turns those facts into folders without touching the
 * disk. An empty string stands for a folder that was not found.
 */
#include "core/settings/game_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvex {
namespace {

std::string UserFolder(QStandardPaths::StandardLocation location) {
  const QString base = QStandardPaths::writableLocation(location);
  // An empty base must stay empty, or the result would be "/quorvex" in the root of the file
  // system.
  return base.isEmpty() ? std::string() : QDir::cleanPath(base + QStringLiteral("/quorvex")).toStdString();
}

}  // namespace

GameFolders ChooseGameFolders(const FolderFacts& facts) {
  GameFolders folders;
  folders.installed = !facts.installedShare.empty();
  folders.share = folders.installed ? facts.installedShare : facts.exeDir;
  const bool userFolders = folders.installed || !facts.exeDirWritable;
  // Settings and data fall back separately, so one may go to a user folder while the other stays
  // beside the program.
  folders.settings = userFolders && !facts.userConfig.empty() ? facts.userConfig : facts.exeDir;
  folders.data = userFolders && !facts.userData.empty() ? facts.userData : facts.exeDir;
  return folders;
}

FolderFacts ProbeGameFolders(const std::string& exeDir) {
  FolderFacts facts;
  const QString dir = QDir::cleanPath(QString::fromStdString(exeDir));
  facts.exeDir = dir.toStdString();
  const QString folderName = QFileInfo(dir).fileName();
  // Other folder names skip the search, so a build folder never counts as installed.
  if (folderName == QLatin1String("bin") || folderName == QLatin1String("games")) {
    for (const char* relative : SharesFromProgramFolder) {
      const QString share = QDir::cleanPath(dir + QLatin1Char('/') + QLatin1String(relative));
      if (QFileInfo(share + QStringLiteral("/pic/objects.txt")).isFile()) {
        facts.installedShare = share.toStdString();
        break;
      }
    }
  }
  facts.exeDirWritable = QFileInfo(dir).isWritable();
  facts.userConfig = UserFolder(QStandardPaths::GenericConfigLocation);
  facts.userData = UserFolder(QStandardPaths::GenericDataLocation);
  return facts;
}

}  // namespace quorvex
