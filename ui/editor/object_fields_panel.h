// The inspector of the selected objects: group, kind, position, the six
// parameters and the command text. With several objects selected a field
// shows the value they share, or stays empty with "разные" when they
// differ; a field typed into is written to every selected object in one
// undo step. Below it, the objects on the cell of the first selected
// object, in file order: a click selects one of a stack. A command holding
// characters the campaign file cannot keep is not taken; the notice says
// which, and the field keeps what was typed while the selection stays.
#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QListWidget;

namespace quorvex::editor {

class CampaignDocument;
class LevelCanvas;
class LevelPicture;

class ObjectInspector : public QWidget {
  Q_OBJECT

 public:
  // Field numbers: 0 t, 1 s, 2 x, 3 y, 4..9 v0..v5, 10 cmd.
  static constexpr int FieldCount = 11;
  static constexpr int CmdField = 10;

  ObjectInspector(CampaignDocument& doc, LevelCanvas& canvas, const LevelPicture& picture, QWidget* parent = nullptr);

  QLineEdit* field(int n) const { return fields_[n]; }
  QListWidget* stack() const { return stack_; }
  QLabel* notice() const { return notice_; }
  // Why the command shown is not the objects' (it was not taken); empty
  // when nothing typed waits.
  QString PendingProblem() const { return pending_; }
  // Writes text into field n of every selected object (as typing it does).
  void Apply(int n, const QString& text);
  // Shows the selection anew.
  void Refresh();

 private:
  CampaignDocument& doc_;
  LevelCanvas& canvas_;
  const LevelPicture& picture_;
  QLabel* title_;
  QLabel* notice_;
  QString pending_;
  std::array<QLineEdit*, FieldCount> fields_{};
  QListWidget* stack_;
};

}  // namespace quorvex::editor
