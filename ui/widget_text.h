// The game keeps its texts in Windows-1251 with CR LF line ends; widgets
// want Unicode with plain line feeds.
#pragma once

#include <QString>

#include <string_view>

namespace quorvex {

// A Windows-1251 text as a widget shows it: CR LF and lone CR become LF.
QString WidgetText(std::string_view cp1251);

}  // namespace quorvex
