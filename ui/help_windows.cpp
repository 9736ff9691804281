/*
 * Builds the rich text of two help boxes and opens them. KeysText and AboutText are pure text
 * makers: they put HTML together from the small row, heading and folder helpers, which escape
 * captions, key names and paths so that none of them is read as markup. The two Show functions
 * pass the finished text to OpenBox, so a box shows the bindings and folders as they were when it
 * opened.
 */
#include "ui/help_windows.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <string>

#include "ui/virtual_keys.h"

namespace quorvex {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Row(const QString& what, const QString& key) {
  // Both values go in through one arg() call, so a "%2" inside the caption stays text and is not
  // taken for the key's place.
  return QStringLiteral("<tr><td>%1</td><td>&nbsp;&nbsp;<b>%2</b></td></tr>")
      .arg(what.toHtmlEscaped(), key.toHtmlEscaped());
}

QString Heading(const QString& text) {
  return QStringLiteral("<tr><td colspan=\"2\"><br><i>%1</i></td></tr>").arg(text.toHtmlEscaped());
}

// A menu key as a shortcut value of the game (virtual key and modifier bits).
uint16_t ShortcutOfSequence(const QKeySequence& sequence) {
  if (sequence.isEmpty()) return 0;
  // Only the first chord of a multi-chord sequence counts.
  const QKeyCombination key = sequence[0];
  const int vk = VirtualKeyFromQt(key.key(), key.keyboardModifiers(), 0);
  // A key without a virtual key gives 0, the same as no shortcut, and KeysText then leaves the
  // item out.
  if (vk == 0) return 0;
  uint16_t shortcut = static_cast<uint16_t>(vk);
  if (key.keyboardModifiers() & Qt::ShiftModifier) shortcut |= ShortcutShift;
  if (key.keyboardModifiers() & Qt::ControlModifier) shortcut |= ShortcutCtrl;
  if (key.keyboardModifiers() & Qt::AltModifier) shortcut |= ShortcutAlt;
  return shortcut;
}

// A menu item's caption without its "&" marks and trailing dots.
QString Caption(const QString& text) {
  QString caption = text;
  // "&Open..." becomes "Open".
  caption.remove(QLatin1Char('&'));
  while (caption.endsWith(QLatin1Char('.'))) caption.chop(1);
  return caption;
}

QString FolderLine(const char* what, const std::string& path) {
  return QStringLiteral("%1: <tt>%2</tt><br>").arg(U(what), QString::fromStdString(path).toHtmlEscaped());
}

QMessageBox* OpenBox(QWidget& parent, const char* name, const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, &parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setTextFormat(Qt::RichText);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The box deletes itself on closing, or goes with its parent if that ends first, so the returned
  // pointer must not be kept beyond either.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
  return box;
}

}  // namespace

QString KeysText(const KeyBindings& bindings, const QMenuBar* menuBar) {
  QString rows = Heading(U("Игрок"));
  // The names go by index, in the order of DirectionKeys, which may hold no more than these five.
  const char* const directions[] = {"Вверх", "Вправо", "Вниз", "Влево", "На месте"};
  for (size_t i = 0; i < bindings.DirectionKeys.size(); ++i) {
    rows += Row(U(directions[i]), ShortcutText(bindings.DirectionKeys[i]));
  }
  for (size_t i = 0; i < bindings.SpellKeys.size(); ++i) {
    // Numbers shown start at 1: SpellKeys[0] is row 1.
    rows += Row(U("Заклинание %1").arg(i + 1), ShortcutText(bindings.SpellKeys[i]));
  }
  for (size_t i = 0; i < bindings.WeaponKeys.size(); ++i) {
    rows += Row(U("Оружие %1").arg(i + 1), ShortcutText(bindings.WeaponKeys[i]));
  }
  if (menuBar != nullptr) {
    for (const QAction* menuAction : menuBar->actions()) {
      const QMenu* menu = menuAction->menu();
      if (menu == nullptr) continue;
      // Rows are gathered apart first, so that a menu in which no item has a key gets no heading.
      QString items;
      for (const QAction* action : menu->actions()) {
        const uint16_t key = ShortcutOfSequence(action->shortcut());
        if (!action->isSeparator() && key != 0) items += Row(Caption(action->text()), ShortcutText(key));
      }
      if (!items.isEmpty()) rows += Heading(Caption(menu->title())) + items;
    }
  }
  return QStringLiteral("<table>%1</table><br>%2")
      .arg(rows, U("Клавиши игрока меняются в окне «Сервис → Настройки» (F9)."));
}

QString AboutText(const GameFolders& folders) {
  QString text = QStringLiteral("<b>Quorvex %1</b><br>").arg(QStringLiteral(QUORVEX_VERSION));
  text += U("Клеточная игра-боевик для 1–16 игроков: в одиночку, по сети и на выделенном сервере.<br><br>");
  text += U("Лицензия: GNU GPL версии 3 или более поздней (GPL-3.0-or-later).<br>"
            "Это свободная программа: её можно распространять и изменять на условиях этой лицензии. "
            "Гарантии нет.<br><br>");
  // Without a data folder of its own the program's logs are under the share folder: an empty data
  // and a share of "/opt/game" show "/opt/game/Log".
  const std::string data = folders.data.empty() ? folders.share : folders.data;
  text += FolderLine("Настройки (setup.dat, options.ini)", folders.settings);
  text += FolderLine("Журналы и записи игр (*.txt, *.qvr)", data + "/Log");
  text += FolderLine("Кампании, картинки и звуки", folders.share);
  return text;
}

QMessageBox* ShowKeysWindow(QWidget& parent, const KeyBindings& bindings, const QMenuBar* menuBar) {
  return OpenBox(parent, "KeysWindow", U("Клавиши"), KeysText(bindings, menuBar));
}

QMessageBox* ShowAboutWindow(QWidget& parent, const GameFolders& folders) {
  return OpenBox(parent, "AboutWindow", U("О программе"), AboutText(folders));
}

}  // namespace quorvex
