// The campaign editor's main window: the level in the middle, the structure
// on the left, the palette and the inspector on the right, the check's
// problems, the undo history and the script below; menus for files, edits,
// tools and the campaign. It owns the document and everything shown; it
// needs the catalogue (pictures and names) and the game folder, no game and
// no network.
#pragma once

#include <QMainWindow>

#include <memory>
#include <vector>

#include "ui/editor/campaign_data.h"
#include "ui/editor/terrain_tools.h"

class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QUndoView;

namespace quorvex {
struct Catalogue;
}

namespace quorvex::editor {

class CampaignDocument;
class LevelCanvas;
class LevelPicture;
class ObjectInspector;
class ObjectPalette;
class ScriptPane;
class StructurePanel;
enum class Tool;

// path with ".mmc" added when its file name has no extension.
QString WithCampaignSuffix(const QString& path);

class EditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  // gameDir: the folder of pic/ (and of the program, for test play).
  EditorWindow(std::shared_ptr<const Catalogue> catalogue, QString gameDir, QWidget* parent = nullptr);
  ~EditorWindow() override;

  CampaignDocument& document() { return *doc_; }
  LevelCanvas& canvas() { return *canvas_; }
  StructurePanel& structure() { return *structure_; }
  ObjectPalette& palette() { return *palette_; }
  ObjectInspector& inspector() { return *inspector_; }
  ScriptPane& scriptPane() { return *script_; }
  QListWidget* problems() const { return problems_; }
  QLabel* cellInfo() const { return cellInfo_; }
  // The scroll area the level is shown in.
  QScrollArea* levelView() const { return view_; }
  QAction* action(const char* name) const;

  // Opens a campaign file; on failure shows the game's message in a box
  // (unless quiet) and returns it, the document unchanged. Empty on success.
  QString OpenFile(const QString& path, bool quiet = false);
  // Saves to path (the document's own when empty, asking for one when it
  // has none; a name asked for gets ".mmc" when it has no extension); failures are shown in a box unless quiet. Nothing is saved
  // while a pane shows typed text it did not take. Returns whether it was
  // saved.
  bool SaveTo(const QString& path, bool quiet = false);

  // Zooms the level to the largest size at which it fits the window's view,
  // and keeps it so as the view's size changes until another zoom is chosen.
  void FitLevel();
  // Shows the window, the level fitted to its view once the panels are laid out.
  void ShowFitted();

  // Selects a tool / the terrain the tools paint.
  void ChooseTool(Tool tool);
  void ChooseTerrain(Terrain terrain);

  // The clipboard's work on the canvas's selection.
  void Copy();
  void Cut();
  void Paste();

  // Runs the check and lists its problems; returns how many there are.
  int Check();
  // Jumps to the place of problem row `row` of the list.
  void JumpToProblem(int row);

  // The status bar's text for a cell of the shown level.
  QString CellText(QPoint cell) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void UpdateTitle();
  // Asks what to do with unsaved changes; false when the user cancels.
  bool MaybeSave();
  void StartTestPlay();

  std::shared_ptr<const Catalogue> catalogue_;
  QString gameDir_;
  std::unique_ptr<CampaignDocument> doc_;
  std::unique_ptr<LevelPicture> picture_;
  LevelCanvas* canvas_ = nullptr;
  QScrollArea* view_ = nullptr;
  // The level follows the view's size (after "fit to window" and at the
  // first show) until the author picks another zoom.
  bool keepFitted_ = false;
  bool fitting_ = false;
  StructurePanel* structure_ = nullptr;
  ObjectPalette* palette_ = nullptr;
  ObjectInspector* inspector_ = nullptr;
  ScriptPane* script_ = nullptr;
  QListWidget* problems_ = nullptr;
  QUndoView* history_ = nullptr;
  QLabel* cellInfo_ = nullptr;
  QLabel* zoomInfo_ = nullptr;
  QSpinBox* startSide_ = nullptr;
  QActionGroup* tools_ = nullptr;
  QActionGroup* terrains_ = nullptr;
  std::vector<EdObject> clipboard_;
};

}  // namespace quorvex::editor
