// The palette: every kind of every catalogue group a campaign places, under
// a heading per group, with its picture and name. The search line keeps
// what matches every word typed (in any case, ё as е): a part of the kind's
// name, the start of a word of its group's heading or search words (a door
// is found as "дверь" whatever the catalogue calls it), or "t" / "t.s"
// numbers.
// A heading shows while a kind under it does.
#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace quorvex::editor {

class LevelPicture;

// Whether the palette offers group t: not player figures (the game makes
// them), shots, blasts or the weapon marker (the game makes them while it
// runs).
bool PaletteOffers(int t);

// The heading of group t in the palette (UTF-8 words, "Группа t" for a
// group the game gives no name).
QString GroupHeading(int t);

class ObjectPalette : public QWidget {
  Q_OBJECT

 public:
  explicit ObjectPalette(const LevelPicture& picture, QWidget* parent = nullptr);

  QLineEdit* search() const { return search_; }
  QListWidget* list() const { return list_; }
  // Whether a row of the list is a group's heading (not a kind).
  static bool IsHeading(const QListWidgetItem* item);
  // Shows only the kinds that match text.
  void Filter(const QString& text);

 Q_SIGNALS:
  // A kind was chosen to be placed.
  void TypeChosen(int t, int s);

 private:
  QLineEdit* search_;
  QListWidget* list_;
};

}  // namespace quorvex::editor
