#include "core/game/message_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/game/game.h"
#include "core/world/errors.h"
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

int32_t Score(const TPlayer& p) {
  const auto& a = p.a;
  // Counters may hold any 32-bit value (scripts set them): the score wraps.
  return Wrap(int64_t{a[3]} / 10 + 2 * int64_t{a[8]} + a[7] - int64_t{a[5]} - a[6] -
              2 * int64_t{a[4]});
}

std::string StatisticsLine(const TPlayer& p) {
  static const std::string format = Cp1251FromUtf8(
      "[%d] %s - %d+%d смертей, %d убийств, %d побед, %d самоубийств, %d амулетов монстра "
      "(%d очков)\r\n");
  const auto& a = p.a;
  return Format(format.c_str(), p.side, p.name.c_str(), a[5], a[6], a[7], a[8], a[4], a[3],
                Score(p));
}

void WriteStatistics(Game& g) {
  for (const auto& p : g.Players) {
    if (p) g.log.text += StatisticsLine(*p);
  }
  g.host->LogChanged();
}

std::string LogFileName(const std::string& shortDate, int hour, int minute, int second,
                        bool serverMode, const std::string& campaignFileName) {
  std::string date = shortDate;
  for (char& c : date) {
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|' || static_cast<unsigned char>(c) < 32) {
      c = '.';
    }
  }
  const std::string kind = serverMode ? "server " : "game ";
  return date + " " +
         Format("%d-%d%d %d%d %s.txt", hour, minute / 10, minute % 10, second / 10, second % 10,
                (kind + campaignFileName).c_str());
}

std::string LogFolder(const Game& g) { return (g.UserDir.empty() ? g.GameDir : g.UserDir) + "/Log"; }

void SaveLog(Game& g) {
  const LocalDateTime now = g.host->LocalNow();
  if (g.log.text.empty()) return;
  const std::string campaign =
      Cp1251FromQString(QFileInfo(QString::fromStdString(g.CampaignPath)).fileName());
  const QString folder = QString::fromStdString(LogFolder(g));
  const QString path = folder + QStringLiteral("/") +
                       QStringFromCp1251(LogFileName(now.shortDate, now.hour, now.minute,
                                                     now.second, g.ServerMode, campaign));
  QDir().mkpath(folder);  // a fresh game folder has none yet; failing here fails the open below
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(g.log.text.data(), static_cast<qint64>(g.log.text.size())) !=
          static_cast<qint64>(g.log.text.size())) {
    Fail("Не удается записать файл: ", Cp1251FromQString(path));
  }
}

}  // namespace quorvex
