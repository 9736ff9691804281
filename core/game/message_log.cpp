/*
 * Gathers a game's messages and statistics in one text and writes it to a file. LogMessage and
 * WriteStatistics append to the text. BeginLog settles the file name, either the one waiting in
 * nextFile or one built from the time and the campaign, and SaveLog calls it when no name is set.
 * A built name is only a proposal until the first save finds a free one and marks it as owned.
 */
#include "core/game/message_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/game/game.h"
#include "core/world/errors.h"
#include "core/world/player_items.h"
#include "core/world/text.h"
#include "core/world/wrap.h"

namespace quorvex {

void LogMessage(Game& g, const TPlayer* to, std::string_view text) {
  std::string line(text);
  if (!line.empty()) line[0] = UpperCp1251(line[0]);
  line += "\r\n";
  g.host->MessageMade(to, line);
  if (to != nullptr && to != g.LocalPlayer) return;
  g.log.text += line;
  g.host->LogChanged();
}

// Ten amulets make one point, the remainder dropped: 25 amulets, 1 win, 3 kills, 1 death by a
// player, 2 other deaths and 1 suicide give 2 + 2 + 3 - 1 - 2 - 2 = 2.
int32_t Score(const TPlayer& p) {
  const auto& a = p.a;
  // Counters may hold any 32-bit value (scripts set them): the score wraps.
  return Wrap(int64_t{a[ItemMonsterAmulet]} / 10 + 2 * int64_t{a[ItemWin]} + a[ItemKill] -
              int64_t{a[ItemDeathByPlayer]} - a[ItemOtherDeath] - 2 * int64_t{a[ItemSuicide]});
}

std::string StatisticsLine(const TPlayer& p) {
  // The log is Windows-1251, so the format is converted to it, once, on the first call.
  static const std::string format = Cp1251FromUtf8(
      "[%d] %s - %d+%d смертей, %d убийств, %d побед, %d самоубийств, %d амулетов монстра "
      "(%d очков)\r\n");
  const auto& a = p.a;
  return Format(format.c_str(), p.side, p.name.c_str(), a[ItemDeathByPlayer], a[ItemOtherDeath],
                a[ItemKill], a[ItemWin], a[ItemSuicide], a[ItemMonsterAmulet], Score(p));
}

void WriteStatistics(Game& g) {
  for (const auto& p : g.Players) {
    if (p) g.log.text += StatisticsLine(*p);
  }
  g.host->LogChanged();
}

std::string GameFileStem(const LocalDateTime& at, bool serverMode, const std::string& campaignFileName) {
  std::string campaign = campaignFileName;
  for (char& c : campaign) {
    // Without the cast, where char is signed, Cyrillic letters would be negative, pass for control
    // characters and turn into underscores.
    if (c == ' ' || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|' || static_cast<unsigned char>(c) < 32) {
      c = '_';
    }
  }
  return Format("%04d-%02d-%02d_%02d-%02d-%02d_%s_", at.year, at.month, at.day, at.hour, at.minute, at.second,
                serverMode ? "server" : "game") +
         campaign;
}

std::string FreeFileStem(const std::string& folder, const std::string& stem) {
  const QString dir = QString::fromStdString(folder) + QStringLiteral("/");
  for (int n = 1;; ++n) {
    const std::string candidate = n == 1 ? stem : stem + "_" + std::to_string(n);
    const QString base = dir + QStringFromCp1251(candidate);
    // A stem taken by either kind of file is passed over: stem, then stem_2, then stem_3.
    if (!QFileInfo::exists(base + QStringLiteral(".txt")) && !QFileInfo::exists(base + QStringLiteral(".qvr"))) {
      return candidate;
    }
  }
}

std::string LogFolder(const Game& g) { return (g.UserDir.empty() ? g.GameDir : g.UserDir) + "/Log"; }

void BeginLog(Game& g) {
  g.log.fileOwned = !g.log.nextFile.empty();
  if (g.log.fileOwned) {
    g.log.file = std::move(g.log.nextFile);
    // A moved-from string has no certain content; clearing it keeps the next BeginLog from taking
    // this name again.
    g.log.nextFile.clear();
    return;
  }
  const std::string campaign = Cp1251FromQString(QFileInfo(QString::fromStdString(g.CampaignPath)).fileName());
  const std::string stem = GameFileStem(g.host->LocalNow(), g.ServerMode, campaign);
  g.log.file = LogFolder(g) + "/" + QStringFromCp1251(stem).toStdString() + ".txt";
}

void SaveLog(Game& g) {
  if (g.log.text.empty()) return;
  if (g.log.file.empty()) BeginLog(g);
  QFileInfo info(QString::fromStdString(g.log.file));
  const QString folder = info.absolutePath();
  QDir().mkpath(folder);  // a fresh game folder has none yet; failing here fails the open below
  // Once owned, the name stays and the file is rewritten whole; another search would find this
  // log's own file and start a second one beside it.
  if (!g.log.fileOwned) {
    // Another game that began in the same second may have the name already.
    const std::string stem = Cp1251FromQString(info.completeBaseName());
    const std::string free = FreeFileStem(folder.toStdString(), stem);
    g.log.file = (folder + QStringLiteral("/") + QStringFromCp1251(free) + QStringLiteral(".txt")).toStdString();
    g.log.fileOwned = true;
  }
  const QString path = QString::fromStdString(g.log.file);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(g.log.text.data(), static_cast<qint64>(g.log.text.size())) !=
          static_cast<qint64>(g.log.text.size())) {
    Fail("Не удается записать файл: ", Cp1251FromQString(path));
  }
}

}  // namespace quorvex
