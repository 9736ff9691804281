// The campaign's structure: maps and their levels as a tree (a double click
// renames), buttons that add, duplicate, delete and move the chosen map or
// level, the chosen map's description, and its start points as a table
// (side, level, x, y; edited in place).
#pragma once

#include <QWidget>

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
  void ApplyDescription();

 Q_SIGNALS:
  // A level was chosen in the tree (or by Choose).
  void LevelChosen(int map, int level);

 private:
  void Rebuild();
  void ShowStarts();
  void OnItemChanged(int map, int level, const QString& text);
  void OnStartEdited(int row, int column, const QString& text);

  CampaignDocument& doc_;
  QTreeWidget* tree_;
  QPlainTextEdit* description_;
  QTableWidget* starts_;
  int map_ = 0, level_ = 0;
  bool rebuilding_ = false;
};

}  // namespace quorvex::editor
