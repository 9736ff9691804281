/*
 * Builds the program's icon from PNG files in folders relative to the executable, falling back to
 * the desktop's icon theme, and applies it with the desktop file name.
 */
#include "ui/game_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace quorvex {

QIcon GameIcon(const QString& exeDir) {
  const QString file = QStringLiteral("apps/%1.png").arg(QLatin1String(IconName));
  for (const char* themeFolder : {"../icons", "../share/icons/hicolor"}) {
    const QDir folder(QDir(exeDir).filePath(QLatin1String(themeFolder)));
    // A fresh icon for each theme folder keeps sizes from the two places from mixing; the first
    // folder yielding a size wins.
    QIcon icon;
    // Folders named by size ("48x48"); "scalable" and the like hold no PNG.
    for (const QString& size : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
      const QString path = folder.filePath(size + QLatin1Char('/') + file);
      if (QFileInfo(path).isFile()) icon.addFile(path);
    }
    if (!icon.availableSizes().isEmpty()) return icon;
  }
  return QIcon::fromTheme(QLatin1String(IconName));
}

void SetDesktopIdentity(QGuiApplication& app) {
  QGuiApplication::setDesktopFileName(QLatin1String(DesktopFileName));
  const QIcon icon = GameIcon(QCoreApplication::applicationDirPath());
  // With a null icon the application's current window icon is left alone.
  if (!icon.isNull()) app.setWindowIcon(icon);
}

}  // namespace quorvex
