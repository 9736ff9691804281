/*
 * Checks typed text against the limits of the campaign file before it is accepted. CharactersLost
 * finds characters by converting to Windows-1251 and back, and LostCharactersMessage words the
 * result for the author. MapHeaderProblem works on text already converted and reports the first
 * obstacle it meets. An empty result means no objection in all three.
 */
#include "ui/editor/text_checks.h"

#include <QStringList>

#include "core/world/text.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

QString CharactersLost(const QString& text) {
  // Most texts are kept whole: one round trip tells, without a look at
  // every character.
  if (QStringFromCp1251(Cp1251FromQString(text)) == text) return QString();
  QString lost;
  // Going by whole code points keeps a surrogate pair together as one character. For "a→b→" the
  // result is a single "→".
  for (char32_t u : text.toUcs4()) {
    const QString one = QString::fromUcs4(&u, 1);
    if (QStringFromCp1251(Cp1251FromQString(one)) != one && !lost.contains(one)) lost += one;
  }
  return lost;
}

QString LostCharactersMessage(const QString& text) {
  const QString lost = CharactersLost(text);
  if (lost.isEmpty()) return QString();
  QStringList shown;
  for (char32_t u : lost.toUcs4()) shown << U("«%1»").arg(QString::fromUcs4(&u, 1));
  return U("Этих знаков нет в кодировке файлов игры (Windows-1251), сохранить их нельзя: %1. "
           "Уберите их или замените.")
      .arg(shown.join(QLatin1Char(' ')));
}

QString MapHeaderProblem(const std::string& name, const std::string& description) {
  if (name.empty() && description.empty()) {
    return U("У карты нет ни названия, ни описания: в файле кампании пустой заголовок карты завершает кампанию. "
             "Дайте карте название.");
  }
  if (!description.empty() && !name.empty() && name.back() == '~') {
    return U("Название карты не может кончаться знаком «~», когда у карты есть описание: в файле кампании "
             "этот знак завершает заголовок карты, и описание пропало бы. Уберите его или поставьте после "
             "него пробел.");
  }
  // Every description line but the last is followed by CR LF.
  size_t start = 0;
  int line = 1;
  for (size_t end = description.find("\r\n"); end != std::string::npos; end = description.find("\r\n", start)) {
    if (end > start && description[end - 1] == '~') {
      return U("Строка %1 описания карты не может кончаться знаком «~»: в файле кампании этот знак завершает "
               "описание, и строки после неё пропали бы. Уберите его или поставьте после него пробел.")
          .arg(line);
    }
    start = end + 2;
    ++line;
  }
  return QString();
}

}  // namespace quorvex::editor
