// A key-capture box of the settings window: it shows a shortcut value
// ("Shift+Up") and takes the next key pressed while it has the focus, with
// the modifiers held with it. Tab still moves the focus on; a lone modifier
// changes nothing.
#pragma once

#include <QLineEdit>

#include <cstdint>

namespace quorvex {

class KeyBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit KeyBox(QWidget* parent = nullptr);

  uint16_t Shortcut() const { return shortcut_; }
  // Shows a value without signalling a change.
  void SetShortcut(uint16_t shortcut);

 Q_SIGNALS:
  // A key press in the box gave a new value.
  void shortcutChanged(uint16_t shortcut);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  uint16_t shortcut_ = 0;
};

}  // namespace quorvex
