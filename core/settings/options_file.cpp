/*
 * Reads and writes the options through QSettings in INI format. Both directions use the same key
 * names, with PadControlName supplying those of the controls, so changing a name makes values
 * already saved under it go unread.
 */
#include "core/settings/options_file.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <array>

namespace quorvex {

std::string_view PadControlName(PadControl control) {
  // The order must follow PadControl, whose value is the index.
  static constexpr std::array<std::string_view, PadControlCount> names{
      "a",           "b",      "x",         "y",          "back",     "start",     "leftstick",
      "rightstick",  "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger", "dpup", "dpright",
      "dpdown",      "dpleft", "stickup",   "stickright", "stickdown", "stickleft"};
  return names[static_cast<size_t>(control)];
}

std::string OptionsFilePath(const std::string& folder) { return folder + "/options.ini"; }

namespace {

// An integer in [low, high], else fallback.
int Ranged(const QSettings& file, const char* key, int low, int high, int fallback) {
  // Values out of range are not clamped: a volume of 150 gives the fallback, not 100.
  bool ok = false;
  const int value = file.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
  return ok && value >= low && value <= high ? value : fallback;
}

}  // namespace

GameOptions ReadOptionsFile(const std::string& folder) {
  GameOptions options;
  const QString path = QFile::decodeName(OptionsFilePath(folder).c_str());
  if (!QFile::exists(path)) return options;
  const QSettings file(path, QSettings::IniFormat);
  options.volume = Ranged(file, "sound/volume", 0, 100, options.volume);
  const QString muted = file.value(QStringLiteral("sound/muted")).toString().trimmed().toLower();
  if (muted == QLatin1String("true") || muted == QLatin1String("1")) options.muted = true;
  // The 0 that WriteOptionsFile may store lies below this range, and the fallback turns it back
  // into the default 0.
  options.scale = Ranged(file, "view/scale", 1, 3, options.scale);
  for (int c = 0; c < PadControlCount; ++c) {
    const std::string key = "gamepad/" + std::string(PadControlName(static_cast<PadControl>(c)));
    int8_t& action = options.pad.actions[static_cast<size_t>(c)];
    // The fallback is the control's default action, already in place, so one bad entry leaves the
    // others alone.
    action = static_cast<int8_t>(Ranged(file, key.c_str(), PadNothing, PadActionCount - 1, action));
  }
  return options;
}

bool WriteOptionsFile(const std::string& folder, const GameOptions& options) {
  QDir().mkpath(QFile::decodeName(folder.c_str()));
  QSettings file(QFile::decodeName(OptionsFilePath(folder).c_str()), QSettings::IniFormat);
  file.setValue(QStringLiteral("sound/volume"), options.volume);
  file.setValue(QStringLiteral("sound/muted"), options.muted);
  file.setValue(QStringLiteral("view/scale"), options.scale);
  for (int c = 0; c < PadControlCount; ++c) {
    // fromLatin1 needs terminated text here, which data() gives because the names are string
    // literals.
    file.setValue(QString::fromLatin1("gamepad/") +
                      QString::fromLatin1(PadControlName(static_cast<PadControl>(c)).data()),
                  static_cast<int>(options.pad.actions[static_cast<size_t>(c)]));
  }
  // setValue only changes the values in memory; sync writes them out, so the status must be read
  // after it.
  file.sync();
  return file.status() == QSettings::NoError;
}

}  // namespace quorvex
