/*
 * Checks a campaign's script in two independent ways: by starting the campaign headless from a
 * scratch folder, and by reading the script and the objects' commands without running them. Both
 * turn a byte position into a line and column through PlaceInText, but they count in different
 * texts. The start reports positions in the script with CR LF line ends, so those go through
 * ScriptPlace, while the reading reports them in the script as passed in.
 */
#include "ui/editor/script_check.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

#include "core/game/game.h"
#include "core/game/host.h"
#include "core/play/headless_game.h"
#include "core/script/check.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "ui/editor/campaign_document.h"

namespace quorvex::editor {
namespace {

// The script as the game holds it: every line ended with CR LF.
std::string GameLines(const std::string& script) {
  // "a\nb" becomes "a\r\nb\r\n": a last line without an end gets one, while a script that already
  // ends in a line break gains no extra line. An empty script stays empty.
  std::string text;
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find('\n', start);
    const size_t next = end == std::string::npos ? script.size() : end + 1;
    if (end == std::string::npos) end = script.size();
    size_t stop = end;
    // Drops the CR the line already has, so that it is not doubled; the test against start keeps
    // an empty line from reaching back into the one before.
    if (stop > start && script[stop - 1] == '\r') --stop;
    text.append(script, start, stop - start);
    text += "\r\n";
    start = next;
  }
  return text;
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Line and column (1-based) of a 1-based byte position in the text as it is.
std::pair<int, int> PlaceInText(const std::string& text, int position) {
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

}  // namespace

std::vector<ScriptFault> CheckScriptAndCommands(const CampaignData& data, const std::string& script) {
  // Every object's command, with the object it belongs to.
  struct Owner {
    int map, level;
    const EdObject* object;
  };
  // The two lists run in parallel: a problem's command number indexes both. A command skipped or
  // added in one must be so in the other. Owners point into data, which must stay unchanged during
  // the call.
  std::vector<std::string> commands;
  std::vector<Owner> owners;
  for (size_t m = 0; m < data.maps.size(); ++m) {
    for (size_t l = 0; l < data.maps[m].levels.size(); ++l) {
      for (const EdObject& o : data.maps[m].levels[l].objects) {
        if (o.cmd.empty()) continue;
        commands.push_back(o.cmd);
        owners.push_back({static_cast<int>(m), static_cast<int>(l), &o});
      }
    }
  }
  std::vector<ScriptFault> out;
  for (const ScriptProblem& p : quorvex::CheckWholeScript(script, commands)) {
    ScriptFault f;
    const QString message = QStringFromCp1251(p.message);
    // A negative command number marks a problem in the script itself; otherwise it is the index of
    // the object's command.
    if (p.command < 0) {
      std::tie(f.line, f.column) = PlaceInText(script, p.position);
      const QString where = p.function.empty() ? U("Начало сценария")
                                               : U("Функция «%1»").arg(QStringFromCp1251(p.function));
      f.text = U("%1, строка %2, столбец %3: %4")
                   .arg(where, QString::number(f.line), QString::number(f.column), message);
    } else {
      const Owner& owner = owners[static_cast<size_t>(p.command)];
      const EdObject& o = *owner.object;
      // The map is kept 0-based here, though the text shows it from 1. Line and column stay 0,
      // which tells callers there is no place in the script to go to.
      f.map = owner.map;
      f.level = owner.level;
      f.x = o.x;
      f.y = o.y;
      // One arg() call: a map name holding "%3" stays as it is.
      f.text = U("Карта %1 «%2», уровень %3: команда объекта %4 в (%5, %6), символ %7: %8")
                   .arg(QString::number(owner.map + 1), QStringFromCp1251(data.maps[owner.map].name),
                        QString::number(owner.level), U("%1.%2").arg(o.t).arg(o.s), QString::number(o.x),
                        QString::number(o.y), QString::number(p.position), message);
    }
    out.push_back(std::move(f));
  }
  return out;
}

std::pair<int, int> ScriptPlace(const std::string& script, int position) {
  return PlaceInText(GameLines(script), position);
}

ScriptCheck CheckStartSection(const CampaignData& data, const std::string& script, int map,
                              std::shared_ptr<const Catalogue> catalogue) {
  ScriptCheck check;
  // Declared before the host and the game, so the folder is removed only after both are gone.
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("Log"));
  const QString path = dir.filePath(QStringLiteral("check.mmc"));
  HeadlessHost host;
  Game g(std::move(catalogue), host);
  try {
    // Saving is inside the try as well, so a GameError thrown while writing ends up in the message
    // like one from the start. The script lies beside the campaign under its full name plus
    // ".txt".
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
    // For "(57) ..." close is 3 and the two characters between the brackets give 57. Without a
    // closing bracket or a number, line and column stay 0 and the message is still reported whole.
    const int close = check.message.indexOf(QLatin1Char(')'));
    bool ok = false;
    const int position = check.message.mid(1, close - 1).toInt(&ok);
    if (close > 1 && ok) std::tie(check.line, check.column) = ScriptPlace(script, position);
  }
  return check;
}

}  // namespace quorvex::editor
