#include "ui/editor/script_check.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

#include "core/game/game.h"
#include "core/game/host.h"
#include "core/play/headless_game.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "ui/editor/campaign_document.h"

namespace quorvex::editor {
namespace {

// The script as the game holds it: every line ended with CR LF.
std::string GameLines(const std::string& script) {
  std::string text;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    const size_t next = end == std::string::npos ? script.size() : end + 1;
    if (end == std::string::npos) end = script.size();
    size_t stop = end;
    if (stop > start && script[stop - 1] == '\r') --stop;
    text.append(script, start, stop - start);
    text += "\r\n";
    start = next;
  }
  return text;
}

}  // namespace

std::pair<int, int> ScriptPlace(const std::string& script, int position) {
  const std::string text = GameLines(script);
  const size_t offset = std::min(static_cast<size_t>(std::max(position, 1) - 1), text.size());
  int line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return {line, static_cast<int>(offset - lineStart) + 1};
}

ScriptCheck CheckStartSection(const CampaignData& data, const std::string& script, int map,
                              std::shared_ptr<const Catalogue> catalogue) {
  ScriptCheck check;
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("Log"));
  const QString path = dir.filePath(QStringLiteral("check.mmc"));
  HeadlessHost host;
  Game g(std::move(catalogue), host);
  try {
    SaveFileBytes(path, WriteCampaignData(data));
    SaveFileBytes(path + QStringLiteral(".txt"), script);
    g.GameDir = dir.path().toStdString();
    g.CampaignPath = path.toStdString();
    HeadlessSetup setup;
    setup.map = map;
    StartHeadlessGame(g, setup);
  } catch (const GameError& e) {
    check.message = QStringFromCp1251(e.what());
  }
  // Boxes the start would have shown (errors of commands run by it).
  if (check.message.isEmpty() && !host.errors.empty()) {
    check.message = QStringFromCp1251(host.errors).trimmed();
  }
  // A script error begins with its position: "(N) ...".
  if (check.message.startsWith(QLatin1Char('('))) {
    const int close = check.message.indexOf(QLatin1Char(')'));
    bool ok = false;
    const int position = check.message.mid(1, close - 1).toInt(&ok);
    if (close > 1 && ok) std::tie(check.line, check.column) = ScriptPlace(script, position);
  }
  return check;
}

}  // namespace quorvex::editor
