/*
 * Answers the core's calls without a window: errors pile up in a string, an input box returns its
 * default at once and the times come from the system clock.
 */
#include "core/game/host.h"

#include <QDateTime>
#include <QLocale>

#include <cstdio>

#include "core/world/text.h"

namespace quorvex {

void HeadlessHost::ShowError(const std::string& caption, const std::string& text) {
  // Only the text is kept; the caption appears just in the stderr print.
  errors += text + "\r\n";
  if (printErrors) {
    std::fprintf(stderr, "%s: %s\n", Utf8FromCp1251(caption).c_str(), Utf8FromCp1251(text).c_str());
  }
}

void HeadlessHost::ShowInfo(const std::string&, const std::string&) {}

std::string HeadlessHost::InputBox(const std::string&, const std::string&,
                                   const std::string& defaultText) {
  return defaultText;
}

TimeOfDay HeadlessHost::UtcTimeOfDay() {
  const QTime t = QDateTime::currentDateTimeUtc().time();
  return {t.hour(), t.minute(), t.second(), t.msec()};
}

LocalDateTime HeadlessHost::LocalNow() {
  // The clock is read once, so date and time cannot fall on different sides of midnight.
  const QDateTime now = QDateTime::currentDateTime();
  LocalDateTime out;
  out.shortDate = Cp1251FromQString(QLocale::system().toString(now.date(), QLocale::ShortFormat));
  out.hour = now.time().hour();
  out.minute = now.time().minute();
  out.second = now.time().second();
  out.year = now.date().year();
  out.month = now.date().month();
  out.day = now.date().day();
  return out;
}

}  // namespace quorvex
