// The campaign's structure: maps and their levels as a tree (a double click
// renames), buttons that add, duplicate, delete and move the chosen map or
// level, the chosen map's description (written into the map as it is typed),
// and its start points as a table (side, level, x, y; edited in place).
// A name or description the campaign file could not keep as typed is not
// taken: the notice below the description says why.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvex::editor {

class CampaignDocument;

class StructurePanel : public QWidget {
  Q_OBJECT

 public:
  explicit StructurePanel(CampaignDocument& doc, QWidget* parent = nullptr);

  QTreeWidget* tree() const { return tree_; }
  QTableWidget* starts() const { return starts_; }
  QPlainTextEdit* description() const { return description_; }
  QLabel* notice() const { return notice_; }
  // Why the description shown is not the map's (it was not taken); empty
  // when it is the map's.
  QString PendingProblem() const { return pending_; }

  // Makes level `level` of map `map` the chosen one (level -1: the map itself).
  void Choose(int map, int level);
  int chosenMap() const { return map_; }
  int chosenLevel() const { return level_; }

  // The buttons' work, on the chosen map or level.
  void AddMap();
  void AddLevel();
  void DuplicateChosen();
  void DeleteChosen();
  void MoveChosen(int by);
  void AddStart();
  void DeleteStart();

 Q_SIGNALS:
  // A level was chosen in the tree (or by Choose).
  void LevelChosen(int map, int level);

 private:
  void Rebuild();
  void ShowStarts();
  // Shows the chosen map's description unless it is shown already, or a
  // description typed for it that was not taken is.
  void ShowDescription();
  void OnDescriptionTyped();
  void Notify(const QString& text);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnItemChanged(int map, int level, const QString& text);
  void OnStartEdited(int row, int column, const QString& text);

  CampaignDocument& doc_;
  QTreeWidget* tree_;
  QPlainTextEdit* description_;
  QLabel* notice_;
  QTableWidget* starts_;
  int map_ = 0, level_ = 0;
  bool rebuilding_ = false;
  bool showingDescription_ = false;
  // Typing in the description is one undo step until the field loses the
  // focus or another map is chosen.
  int typing_ = 0;
  QString pending_;
  int pendingMap_ = -1, pendingMapCount_ = 0;
};

}  // namespace quorvex::editor
