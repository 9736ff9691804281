// The inspector of the selected objects: group, kind, position, the six
// parameters and the command text. When every selected object is of one
// group, each field goes by the name the field table gives it for that
// group, with its values and a line on what it does; a field whose values
// form a list (a kind, yes or no, a direction, a level) is chosen from the
// list, and a target cell or level is picked by clicking it on the level
// ("На уровне" asks the canvas for a click). With several objects selected a field
// shows the value they share, or stays empty with "разные" when they
// differ; a field typed into is written to every selected object in one
// undo step. Below it, the objects on the cell of the first selected
// object, in file order: a click selects one of a stack. A command holding
// characters the campaign file cannot keep is not taken; the notice says
// which, and the field keeps what was typed while the selection stays.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/editor/campaign_data.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvex::editor {

class CampaignDocument;
class LevelCanvas;
class LevelPicture;
struct FieldMeaning;

class ObjectInspector : public QWidget {
  Q_OBJECT

 public:
  // Field numbers: 0 t, 1 s, 2 x, 3 y, 4..9 v0..v5, 10 cmd.
  static constexpr int FieldCount = 11;
  static constexpr int KindField = 1;
  static constexpr int FirstParameter = 4;
  static constexpr int CmdField = 10;

  ObjectInspector(CampaignDocument& doc, LevelCanvas& canvas, const LevelPicture& picture, QWidget* parent = nullptr);

  QLineEdit* field(int n) const { return fields_[n]; }
  // The list a field is chosen from (hidden when the field has none).
  QComboBox* choice(int n) const { return choices_[n]; }
  // The button that asks for a click on the level (hidden unless the field
  // is a target cell or level).
  QPushButton* pickButton(int n) const { return picks_[n]; }
  QLabel* label(int n) const { return labels_[n]; }
  // The field's values and what it does.
  QLabel* hint(int n) const { return hints_[n]; }
  QListWidget* stack() const { return stack_; }
  QLabel* notice() const { return notice_; }
  // Why the command shown is not the objects' (it was not taken); empty
  // when nothing typed waits.
  QString PendingProblem() const { return pending_; }
  // The field waiting for a click on the level, or -1.
  int PickingField() const { return picking_.field; }
  // Writes text into field n of every selected object (as typing it does).
  void Apply(int n, const QString& text);
  // Shows the selection anew.
  void Refresh();

 Q_SIGNALS:
  // The author asked to pick field n's target on the level: the canvas
  // should take the next click as the target and answer with TargetPicked.
  void PickRequested(int field);
  // After a pick on another level: the level of the objects picked for is
  // to be shown again (the structure panel chooses it); the inspector shows
  // it on the canvas itself when nobody does.
  void LevelWanted(int map, int level);

 public Q_SLOTS:
  // The target clicked for the field PickRequested named: a cell of level
  // `level` of the map shown. It is written to the objects that were
  // selected when the pick was asked for (one undo step), and the level
  // they lie on is shown again with them selected. A passage takes the
  // level and the cell; a teleport or a switch takes only a cell of its own
  // level (another level is refused with a notice).
  void TargetPicked(int level, int x, int y);

 private:
  // The meaning of field n for the selected objects, when they are all of
  // one group and the table explains the field.
  const FieldMeaning* MeaningOf(int n, const std::vector<EdObject>& selected) const;
  void ShowMeaning(int n, const FieldMeaning* m, const std::vector<EdObject>& selected, bool same);
  // Writes values to fields of the objects at indices of one level, in one
  // undo step.
  void WriteFields(int map, int level, const std::vector<int>& objects,
                   const std::vector<std::pair<int, int32_t>>& values, const QString& text);
  void ShowNotice(const QString& text);

  CampaignDocument& doc_;
  LevelCanvas& canvas_;
  const LevelPicture& picture_;
  QLabel* title_;
  QLabel* notice_;
  QLabel* gameFields_;
  QString pending_;
  std::array<QLineEdit*, FieldCount> fields_{};
  std::array<QComboBox*, FieldCount> choices_{};
  std::array<QPushButton*, FieldCount> picks_{};
  std::array<QLabel*, FieldCount> labels_{};
  std::array<QLabel*, FieldCount> hints_{};
  QListWidget* stack_;
  // The pick under way: the field and the objects it is for.
  struct Picking {
    int field = -1;
    int map = -1, level = -1;
    std::vector<int> objects;
  } picking_;
};

}  // namespace quorvex::editor
