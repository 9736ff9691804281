/*
 * Resolves a name from a game file to a real path in two stages. FindInFolder first reduces the
 * name to plain parts by text alone, refusing names that would leave the folder, then FindPart
 * matches the parts one at a time, each inside the folder found before it.
 */
#include "core/world/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace quorvex {
namespace {

bool IsWanted(const QFileInfo& info, bool wantFolder) {
  return wantFolder ? info.isDir() : info.isFile();
}

// The entry of folder called `part`, exactly or else without regard to case.
std::optional<QString> FindPart(const QString& folder, const QString& part, bool wantFolder) {
  const QString exact = folder + QLatin1Char('/') + part;
  if (IsWanted(QFileInfo(exact), wantFolder)) return exact;
  const QDir::Filters filters =
      (wantFolder ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files) | QDir::Hidden | QDir::System;
  QStringList entries = QDir(folder).entryList(filters, QDir::NoSort);
  std::sort(entries.begin(), entries.end());  // code-unit order, whatever the locale
  for (const QString& entry : entries) {
    if (entry.compare(part, Qt::CaseInsensitive) != 0) continue;
    const QString path = folder + QLatin1Char('/') + entry;
    // Checked again because the System filter can also list entries such as broken links, which
    // are not regular files.
    if (IsWanted(QFileInfo(path), wantFolder)) return path;
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> FindInFolder(const QString& folder, const QString& name, bool wantFolder) {
  for (const QChar c : name) {
    if (c.unicode() < 32 || c.unicode() == 127) return std::nullopt;
  }
  // Must come before the split, which drops empty parts and would read "/a.bmp" as "a.bmp".
  if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return std::nullopt;
  if (name.size() >= 2 && name[1] == QLatin1Char(':')) return std::nullopt;  // a drive

  QStringList parts;
  QString slashed = name;
  slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
  for (const QString& part : slashed.split(QLatin1Char('/'))) {
    if (part.isEmpty() || part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      if (parts.isEmpty()) return std::nullopt;  // above the folder
      // The part removed is never looked up on disk: "x/../a.bmp" finds a.bmp even when there is
      // no x.
      parts.removeLast();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.isEmpty()) return wantFolder ? std::optional<QString>(folder) : std::nullopt;

  QString path = folder;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Every part but the last has to be a folder; the last is whatever the caller wants.
    const auto found = FindPart(path, parts[i], !last || wantFolder);
    if (!found) return std::nullopt;
    path = *found;
  }
  return path;
}

}  // namespace quorvex
