// The palette: every kind of every catalogue group a campaign can place,
// with its picture and name, filtered by what is typed into the search line (a part of the name,
// in any case, or "t" / "t.s" numbers).
#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace quorvex::editor {

class LevelPicture;

class ObjectPalette : public QWidget {
  Q_OBJECT

 public:
  explicit ObjectPalette(const LevelPicture& picture, QWidget* parent = nullptr);

  QLineEdit* search() const { return search_; }
  QListWidget* list() const { return list_; }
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
