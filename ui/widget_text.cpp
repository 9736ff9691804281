/*
 * Decodes game text for widgets, replacing CR LF before lone CR so no pair becomes two line feeds.
 */
#include "ui/widget_text.h"

#include "core/world/text.h"

namespace quorvex {

QString WidgetText(std::string_view cp1251) {
  QString text = QStringFromCp1251(cp1251);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace quorvex
