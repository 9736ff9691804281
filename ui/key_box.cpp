#include "ui/key_box.h"

#include <QKeyEvent>

#include "ui/virtual_keys.h"

namespace quorvex {

KeyBox::KeyBox(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  SetShortcut(0);
}

void KeyBox::SetShortcut(uint16_t shortcut) {
  shortcut_ = shortcut;
  setText(ShortcutText(shortcut));
}

bool KeyBox::event(QEvent* event) {
  // Every key belongs to the box while it has the focus: no window shortcut
  // (Esc closing the dialog, a menu's Alt key) may take it first.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void KeyBox::keyPressEvent(QKeyEvent* event) {
  event->accept();
  const uint16_t shortcut = ShortcutOf(*event);
  if (shortcut == 0 || shortcut == shortcut_) return;
  SetShortcut(shortcut);
  Q_EMIT shortcutChanged(shortcut);
}

void KeyBox::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

}  // namespace quorvex
