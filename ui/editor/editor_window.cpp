/*
 * Builds the campaign editor's window and ties its parts together. The constructor creates the
 * document first, then the canvas and the panels that refer to it, then the menus whose actions
 * call the canvas, the script pane or the document. Signals carry the work from there: a level
 * chosen in the tree reaches the canvas and the script pane, and a document change restarts a
 * short timer that ends in a new check. Actions that would discard the document ask about unsaved
 * changes first, and saving passes several gates before the file is written. The destructor
 * removes the panels while the document they refer to still exists.
 */
#include "ui/editor/editor_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoView>

#include <algorithm>

#include "core/render/level_view.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/level_canvas.h"
#include "ui/editor/level_picture.h"
#include "ui/editor/object_fields_panel.h"
#include "ui/editor/object_palette.h"
#include "ui/editor/script_pane.h"
#include "ui/editor/structure_panel.h"
#include "ui/editor/test_play_window.h"
#include "ui/editor/validation.h"

namespace quorvex::editor {
namespace {

// The string literals here are UTF-8 with Russian text, so they need this explicit decoding;
// fromLatin1, used for the object names, would garble them.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Keys under which Check stores a problem's place in its list row and JumpToProblem reads it back.
// They start at Qt::UserRole because the lower roles belong to Qt, and each needs its own value or
// one coordinate would overwrite another.
constexpr int MapRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;
constexpr int XRole = Qt::UserRole + 2;
constexpr int YRole = Qt::UserRole + 3;

// One row per tool: BuildMenus makes an action from it and ChooseTool finds that action again by
// name. The names must therefore be unique among the window's actions.
struct ToolEntry {
  Tool tool;
  const char* name;
  const char* text;
  Qt::Key key;
};
const ToolEntry ToolEntries[] = {
    {Tool::Select, "ToolSelect", "Выбор", Qt::Key_S},   {Tool::Place, "ToolPlace", "Объект", Qt::Key_O},
    {Tool::Start, "ToolStart", "Точка старта", Qt::Key_T}, {Tool::Pencil, "ToolPencil", "Точка", Qt::Key_P},
    {Tool::Line, "ToolLine", "Линия", Qt::Key_L},       {Tool::Rect, "ToolRect", "Прямоугольник", Qt::Key_R},
    {Tool::Fill, "ToolFill", "Заливка", Qt::Key_F},     {Tool::Frame, "ToolFrame", "Рамка", Qt::Key_B},
    {Tool::Stamp, "ToolStamp", "Штамп", Qt::Key_M},
};

// Has the same name, text and key members as ToolEntry, because the generic addChoice in
// BuildMenus reads those three from either kind of row.
struct TerrainEntry {
  Terrain terrain;
  const char* name;
  const char* text;
  Qt::Key key;
};
const TerrainEntry TerrainEntries[] = {
    {Terrain::Wall, "TerrainWall", "Стена", Qt::Key_1},     {Terrain::Water, "TerrainWater", "Вода", Qt::Key_2},
    {Terrain::Dark, "TerrainDark", "Темнота", Qt::Key_3},   {Terrain::Mist, "TerrainMist", "Туман", Qt::Key_4},
    {Terrain::Seen, "TerrainSeen", "Видимость", Qt::Key_5}, {Terrain::Floor, "TerrainFloor", "Пол", Qt::Key_6},
};

// The window owns the dock and the dock takes over the content, which is why the panels can be
// created without a parent.
QDockWidget* Dock(QMainWindow* window, const char* name, const char* title, QWidget* content, Qt::DockWidgetArea area) {
  auto* dock = new QDockWidget(U(title), window);
  dock->setObjectName(QString::fromLatin1(name));
  dock->setWidget(content);
  window->addDockWidget(area, dock);
  return dock;
}

// A panel taller than its dock scrolls instead of pushing the window up.
QScrollArea* Scrolled(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // With the content resized to the width of the viewport, only the height is left to scroll.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

}  // namespace

// An empty path stays empty, so a caller can still tell that a file dialog was cancelled. Only the
// file name is looked at: "maps.old/town" becomes "maps.old/town.mmc", while "town.bak" is left as
// it is.
QString WithCampaignSuffix(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QStringLiteral(".mmc");
}

// The order matters throughout: the inspector is handed the canvas, and BuildMenus connects to it,
// so the canvas comes first. The parameter gameDir is moved from in the initializer list, so the
// body uses gameDir_.
EditorWindow::EditorWindow(std::shared_ptr<const Catalogue> catalogue, QString gameDir, QWidget* parent)
    : QMainWindow(parent),
      catalogue_(catalogue),
      gameDir_(std::move(gameDir)),
      doc_(std::make_unique<CampaignDocument>()),
      picture_(std::make_unique<LevelPicture>(catalogue)) {
  setObjectName(QStringLiteral("CampaignEditor"));
  // Closing only hides the window; whoever created it still holds a valid object and decides when
  // to destroy it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  canvas_ = new LevelCanvas(*doc_, *picture_);
  view_ = new QScrollArea(this);
  view_->setObjectName(QStringLiteral("LevelView"));
  view_->setWidget(canvas_);
  view_->setAlignment(Qt::AlignCenter);
  view_->setBackgroundRole(QPalette::Dark);
  // The level's size (which the zoom changes) does not push the panels
  // aside: the view takes what the panels leave.
  view_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // With the Ignored policy the layout no longer asks the view for a minimum, so this explicit one
  // keeps the level from being squeezed to nothing.
  view_->setMinimumSize(240, 160);
  setCentralWidget(view_);
  // A window opened fitted keeps the level fitted while it settles and
  // whenever it is resized, until the author picks a zoom.
  view_->installEventFilter(this);
  // FitLevel changes the zoom too, and fitting_ marks that case. Any other zoom change counts as a
  // choice and ends the automatic fitting.
  connect(canvas_, &LevelCanvas::ZoomChanged, this, [this] {
    if (!fitting_) keepFitted_ = false;
  });

  structure_ = new StructurePanel(*doc_);
  palette_ = new ObjectPalette(*picture_);
  inspector_ = new ObjectInspector(*doc_, *canvas_, *picture_);
  script_ = new ScriptPane(*doc_, catalogue_, gameDir_);
  problems_ = new QListWidget;
  problems_->setObjectName(QStringLiteral("Problems"));
  history_ = new QUndoView(&doc_->undoStack());
  history_->setObjectName(QStringLiteral("History"));
  history_->setEmptyLabel(U("<начало>"));

  QDockWidget* structureDock = Dock(this, "StructureDock", "Структура", Scrolled(structure_), Qt::LeftDockWidgetArea);
  QDockWidget* paletteDock = Dock(this, "PaletteDock", "Объекты", palette_, Qt::RightDockWidgetArea);
  QDockWidget* inspectorDock = Dock(this, "InspectorDock", "Свойства", Scrolled(inspector_), Qt::RightDockWidgetArea);
  // Splitting and tabbing work on docks that already have a place in the window, so both docks are
  // added before this call.
  splitDockWidget(paletteDock, inspectorDock, Qt::Vertical);
  QDockWidget* problemsDock = Dock(this, "ProblemsDock", "Проверка", problems_, Qt::BottomDockWidgetArea);
  QDockWidget* historyDock = Dock(this, "HistoryDock", "История", history_, Qt::BottomDockWidgetArea);
  QDockWidget* scriptDock = Dock(this, "ScriptDock", "Сценарий", script_, Qt::BottomDockWidgetArea);
  tabifyDockWidget(problemsDock, historyDock);
  tabifyDockWidget(historyDock, scriptDock);
  // Three docks share the bottom area as tabs; this puts the problems in front.
  problemsDock->raise();

  cellInfo_ = new QLabel(this);
  cellInfo_->setObjectName(QStringLiteral("CellInfo"));
  // The text includes object names from the catalogue; plain text keeps a name with markup
  // characters from being taken as formatting.
  cellInfo_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(cellInfo_, 1);
  zoomInfo_ = new QLabel(this);
  zoomInfo_->setObjectName(QStringLiteral("ZoomInfo"));
  statusBar()->addPermanentWidget(zoomInfo_);

  // Needs canvas_ and doc_, which it uses at once. The other panels are reached only from slots
  // that run later.
  BuildMenus();

  connect(structure_, &StructurePanel::LevelChosen, canvas_, &LevelCanvas::ShowLevel);
  connect(structure_, &StructurePanel::LevelChosen, script_, [this](int map) { script_->SetMap(map); });
  // The type is set before the tool changes, so the Place tool starts with the type just picked.
  connect(palette_, &ObjectPalette::TypeChosen, this, [this](int t, int s) {
    canvas_->SetPlaceType(t, s);
    ChooseTool(Tool::Place);
  });
  connect(canvas_, &LevelCanvas::HoverChanged, this, [this](QPoint cell) { cellInfo_->setText(CellText(cell)); });
  // A target field of the inspector is picked by a click on the level.
  connect(inspector_, &ObjectInspector::PickRequested, this, [this](int) {
    canvas_->BeginPick();
    canvas_->setFocus();
  });
  connect(canvas_, &LevelCanvas::CellPicked, inspector_, &ObjectInspector::TargetPicked);
  // Back from a pick on another level, the tree shows the level it came from.
  connect(inspector_, &ObjectInspector::LevelWanted, structure_, &StructurePanel::Choose);
  connect(problems_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { JumpToProblem(problems_->row(item)); });
  // The title shows both the file name and the modified mark, so three signals lead to it.
  // cleanChanged alone would miss a save under another name from an already clean stack, because
  // it is emitted only when the clean state flips.
  connect(&doc_->undoStack(), &QUndoStack::cleanChanged, this, &EditorWindow::UpdateTitle);
  connect(doc_.get(), &CampaignDocument::Reset, this, &EditorWindow::UpdateTitle);
  connect(doc_.get(), &CampaignDocument::Saved, this, &EditorWindow::UpdateTitle);
  // The check runs again a moment after the last change.
  auto* recheck = new QTimer(this);
  // Starting a running timer restarts it, so a burst of changes less than 300 ms apart costs one
  // check, 300 ms after the last of them.
  recheck->setSingleShot(true);
  recheck->setInterval(300);
  connect(recheck, &QTimer::timeout, this, &EditorWindow::Check);
  // QTimer::start also has overloads taking an interval; qOverload<>() picks the one without
  // arguments, which keeps the 300 ms set above.
  connect(doc_.get(), &CampaignDocument::Changed, recheck, qOverload<>(&QTimer::start));
  connect(doc_.get(), &CampaignDocument::Reset, recheck, qOverload<>(&QTimer::start));

  // Rounded to whole percent: a zoom of 1.25 shows as 125%. The second percent sign in the text is
  // not a placeholder and stays.
  connect(canvas_, &LevelCanvas::ZoomChanged, this, [this](double zoom) {
    zoomInfo_->setText(U("Масштаб %1%").arg(std::lround(zoom * 100)));
  });
  zoomInfo_->setText(U("Масштаб 100%"));

  // Most of a large screen, never larger than the screen.
  QSize size(1500, 950);
  // With 1920x1040 available, nine tenths is 1728x936, the larger of each side gives 1728x950, and
  // the limit of 1904x1000 changes nothing. With 1366x728 available, 1500x950 is cut down to
  // 1350x688.
  if (const QScreen* shown = screen(); shown != nullptr) {
    const QSize room = shown->availableGeometry().size();
    // The frame's title and borders come on top of the window's own size.
    size = size.expandedTo(room * 0.9).boundedTo(room - QSize(16, 40));
  }
  resize(size);
  // The palette and the inspector share the right side; the level keeps
  // most of the height over the bottom panels.
  resizeDocks({structureDock, paletteDock}, {260, 300}, Qt::Horizontal);
  resizeDocks({paletteDock, inspectorDock}, {size.height() / 2, size.height() / 2}, Qt::Vertical);
  // A seventh of the height, at least 100 pixels: 950 gives 135, while 688 would give 98 and gets
  // 100.
  resizeDocks({problemsDock}, {std::max(100, size.height() / 7)}, Qt::Vertical);
  // The signals connected above report only later changes, so the title and the problem list are
  // filled once by hand.
  UpdateTitle();
  Check();
}

// C++ destroys the members before the base class, and the base class is what normally deletes
// child widgets. Left to that order, the panels would outlive the document.
EditorWindow::~EditorWindow() {
  // The panels refer to the document and the level picture, which are
  // members: the panels go first (a field losing the focus on its way out
  // still writes into the document).
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Searches by the object names given in BuildMenus and returns null for an unknown one. ChooseTool
// and ChooseTerrain use the result unchecked, so each table row must have its action.
QAction* EditorWindow::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// Shortcut contexts decide which keys work where: canvas edits need the focus on the canvas, while
// undo, tools, terrains and zoom work in the whole window. An action must also be added to a
// widget other than its menu where its shortcut is to be tied to that widget.
void EditorWindow::BuildMenus() {
  auto add = [this](QMenu* menu, const char* name, const char* text, QKeySequence key, auto slot) {
    QAction* a = menu->addAction(U(text));
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QMenu* file = menuBar()->addMenu(U("Файл"));
  // Both New and Open replace the document, so MaybeSave comes first, and a cancel there leaves
  // everything as it was.
  add(file, "New", "Новая кампания", QKeySequence::New, [this] {
    if (MaybeSave()) doc_->NewCampaign();
  });
  add(file, "Open", "Открыть...", QKeySequence::Open, [this] {
    if (!MaybeSave()) return;
    const QString path = QFileDialog::getOpenFileName(this, U("Открыть кампанию"), gameDir_ + QStringLiteral("/map"),
                                                      U("Файлы кампаний (*.mmc)"));
    if (!path.isEmpty()) OpenFile(path);
  });
  // An empty path means the document's own file; SaveTo asks for one if there is none yet.
  add(file, "Save", "Сохранить", QKeySequence::Save, [this] { SaveTo(QString()); });
  add(file, "SaveAs", "Сохранить как...", QKeySequence::SaveAs, [this] {
    const QString path = QFileDialog::getSaveFileName(this, U("Сохранить кампанию"), doc_->path(),
                                                      U("Файлы кампаний (*.mmc)"));
    if (!path.isEmpty()) SaveTo(WithCampaignSuffix(path));
  });
  file->addSeparator();
  // Goes through closeEvent, so the question about unsaved changes is asked there and not here.
  add(file, "Close", "Закрыть редактор", QKeySequence::Close, [this] { close(); });

  QMenu* edit = menuBar()->addMenu(U("Правка"));
  // The undo stack keeps these two actions enabled or disabled and extends their texts with the
  // name of the next command.
  QAction* undo = doc_->undoStack().createUndoAction(this, U("Отменить"));
  undo->setObjectName(QStringLiteral("Undo"));
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = doc_->undoStack().createRedoAction(this, U("Повторить"));
  redo->setObjectName(QStringLiteral("Redo"));
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  edit->addAction(undo);
  edit->addAction(redo);
  edit->addSeparator();
  add(edit, "Cut", "Вырезать", QKeySequence::Cut, [this] { Cut(); });
  add(edit, "Copy", "Копировать", QKeySequence::Copy, [this] { Copy(); });
  add(edit, "Paste", "Вставить", QKeySequence::Paste, [this] { Paste(); });
  add(edit, "Duplicate", "Дублировать", QKeySequence(Qt::CTRL | Qt::Key_D), [this] { canvas_->DuplicateSelection(); });
  add(edit, "Delete", "Удалить", QKeySequence::Delete, [this] { canvas_->DeleteSelection(); });
  add(edit, "SelectAll", "Выделить всё", QKeySequence::SelectAll, [this] { canvas_->SelectAll(); });
  // The canvas's keys must not steal typing in the script, the fields or the tree.
  for (QAction* a : edit->actions()) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addActions(edit->actions());
  // WidgetShortcut together with adding the action to the canvas makes these keys act while the
  // canvas itself has the focus. In a text field, Delete and Ctrl+C keep their usual meaning.
  for (const char* name : {"Cut", "Copy", "Paste", "Duplicate", "Delete", "SelectAll"}) {
    QAction* a = action(name);
    a->setShortcutContext(Qt::WidgetShortcut);
    canvas_->addAction(a);
  }
  // Undo and redo were narrowed by the loop over the whole Edit menu; here they get the whole
  // window back.
  undo->setShortcutContext(Qt::WindowShortcut);
  redo->setShortcutContext(Qt::WindowShortcut);
  // Lets the canvas take the focus by click and by Tab, without which the shortcuts tied to it
  // could not fire.
  canvas_->setFocusPolicy(Qt::StrongFocus);

  QMenu* toolsMenu = menuBar()->addMenu(U("Инструменты"));
  QToolBar* bar = addToolBar(U("Инструменты"));
  bar->setObjectName(QStringLiteral("Tools"));
  // A checkable choice in the menu and the tool bar, its key working
  // anywhere in the window; a text field or the script that has the focus
  // takes its letters and digits as typing first.
  auto addChoice = [&](QActionGroup* group, const auto& e) {
    QAction* a = toolsMenu->addAction(U(e.text));
    a->setObjectName(QString::fromLatin1(e.name));
    a->setCheckable(true);
    a->setShortcut(QKeySequence(e.key));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    // The group is exclusive by default, so checking one of its actions unchecks the one before.
    group->addAction(a);
    bar->addAction(a);
    return a;
  };
  tools_ = new QActionGroup(this);
  for (const ToolEntry& e : ToolEntries) {
    const Tool tool = e.tool;
    // Connected to triggered, not toggled: ChooseTool calls setChecked on the same action, which
    // does not emit triggered, so there is no loop back. The tool is captured by value.
    connect(addChoice(tools_, e), &QAction::triggered, this, [this, tool] { ChooseTool(tool); });
  }
  action("ToolStamp")->setToolTip(U("Штамп: копии объектов, выделенных при выборе штампа (M)"));
  action("ToolFrame")->setToolTip(U("Рамка: края прямоугольника (B)"));
  toolsMenu->addSeparator();
  bar->addSeparator();
  terrains_ = new QActionGroup(this);
  for (const TerrainEntry& e : TerrainEntries) {
    const Terrain terrain = e.terrain;
    connect(addChoice(terrains_, e), &QAction::triggered, this, [this, terrain] { ChooseTerrain(terrain); });
  }
  bar->addSeparator();
  bar->addWidget(new QLabel(U(" Сторона точки старта: "), bar));
  startSide_ = new QSpinBox(bar);
  startSide_->setObjectName(QStringLiteral("StartSide"));
  startSide_->setRange(0, 8);
  startSide_->setToolTip(U("0 - любая сторона"));
  bar->addWidget(startSide_);
  connect(startSide_, &QSpinBox::valueChanged, canvas_, &LevelCanvas::SetStartSide);
  // These calls only mark the buttons and tell the canvas nothing, so they have to agree with the
  // tool and terrain the canvas starts with.
  action("ToolSelect")->setChecked(true);
  action("TerrainWall")->setChecked(true);

  QMenu* view = menuBar()->addMenu(U("Вид"));
  QAction* zoomIn = add(view, "ZoomIn", "Крупнее", QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { canvas_->ZoomIn(); });
  // Replaces the single shortcut given to add. Plus often shares a key with the equals sign, so
  // the variants with and without Shift are all listed.
  zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)});
  add(view, "ZoomOut", "Мельче", QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { canvas_->ZoomOut(); });
  add(view, "ZoomFit", "Уровень по размеру окна", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { FitLevel(); });
  // Like zooming in or out, this runs with fitting_ false, so a zoom change it causes ends the
  // automatic fitting.
  add(view, "ZoomActual", "Настоящий размер", QKeySequence(Qt::CTRL | Qt::Key_1), [this] { canvas_->SetZoom(1.0); });
  for (QAction* a : view->actions()) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }

  QMenu* campaign = menuBar()->addMenu(U("Кампания"));
  add(campaign, "CheckCampaign", "Проверить кампанию", QKeySequence(Qt::Key_F7), [this] { Check(); });
  add(campaign, "CheckScript", "Проверить сценарий", QKeySequence(Qt::Key_F8), [this] { script_->Check(); });
  add(campaign, "TestPlay", "Тестовая игра", QKeySequence(Qt::Key_F5), [this] { StartTestPlay(); });
}

void EditorWindow::FitLevel() {
  // The viewport without scroll bars: at the fitting zoom none are needed.
  const QMargins frame = view_->contentsMargins();
  // Set only around SetZoom, so the ZoomChanged handler in the constructor does not take this
  // change for a choice of the author and clear keepFitted_.
  fitting_ = true;
  canvas_->SetZoom(LevelCanvas::FitZoom(view_->size().shrunkBy(frame)));
  fitting_ = false;
  keepFitted_ = true;
}

// The zero timer runs FitLevel from the event loop after show() has returned. If the view is
// resized after that, eventFilter fits the level again, because FitLevel has set keepFitted_.
void EditorWindow::ShowFitted() {
  show();
  QTimer::singleShot(0, this, &EditorWindow::FitLevel);
}

// Installed on the view alone. When the resize event arrives, the view already reports its new
// size, which FitLevel reads. The event is not consumed, so the scroll area still handles it.
bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Resize && keepFitted_) FitLevel();
  return QMainWindow::eventFilter(watched, event);
}

// The one way to change the tool, used by the menu, the palette and ChooseTerrain, so that the
// canvas and the checked button stay in step.
void EditorWindow::ChooseTool(Tool tool) {
  canvas_->SetTool(tool);
  for (const ToolEntry& e : ToolEntries) {
    if (e.tool == tool) action(e.name)->setChecked(true);
  }
}

void EditorWindow::ChooseTerrain(Terrain terrain) {
  canvas_->SetTerrain(terrain);
  for (const TerrainEntry& e : TerrainEntries) {
    if (e.terrain == terrain) action(e.name)->setChecked(true);
  }
  // Choosing what to paint means painting.
  const Tool tool = canvas_->tool();
  // These four tools do not paint terrain. A painting tool is kept: choosing water with the
  // rectangle active goes on with rectangles, while choosing it during selection switches to the
  // pencil.
  if (tool == Tool::Select || tool == Tool::Place || tool == Tool::Start || tool == Tool::Stamp) {
    ChooseTool(Tool::Pencil);
  }
}

void EditorWindow::UpdateTitle() {
  const QString name = doc_->path().isEmpty() ? U("новая кампания") : QFileInfo(doc_->path()).fileName();
  // Qt shows the [*] as an asterisk while the window is marked as modified and hides it otherwise.
  setWindowTitle(U("Редактор кампании - %1[*]").arg(name));
  setWindowModified(doc_->IsModified());
}

// Does not ask about unsaved changes; the menu's Open does that before calling. Only GameError is
// turned into a message, any other exception passes through.
QString EditorWindow::OpenFile(const QString& path, bool quiet) {
  try {
    doc_->Load(path);
  } catch (const GameError& e) {
    // The error text is in code page 1251, not UTF-8, so U would not decode it properly.
    const QString message = QStringFromCp1251(e.what());
    if (!quiet) QMessageBox::critical(this, U("Ошибка"), message);
    return message;
  }
  return QString();
}

// The gates come in order: a target path, no pending text in the panes, the check's problems
// accepted, then the write. A false from any of them also stops MaybeSave's caller, so a failed
// save never leads to closing or replacing the document.
bool EditorWindow::SaveTo(const QString& path, bool quiet) {
  QString target = path.isEmpty() ? doc_->path() : path;
  if (target.isEmpty()) {
    // A quiet call opens no dialog, so without a path it can only fail.
    if (quiet) return false;
    target = WithCampaignSuffix(QFileDialog::getSaveFileName(this, U("Сохранить кампанию"),
                                                             gameDir_ + QStringLiteral("/map"),
                                                             U("Файлы кампаний (*.mmc)")));
    if (target.isEmpty()) return false;
  }
  // A text the file cannot keep is not in the document: saving now would
  // drop what was typed without a word.
  for (const QString& pending : {structure_->PendingProblem(), inspector_->PendingProblem(),
                                 script_->PendingProblem()}) {
    if (pending.isEmpty()) continue;
    // The first letter is lowered because the pane's message continues the sentence after the
    // colon.
    if (!quiet) QMessageBox::critical(this, U("Ошибка"), U("Кампания не сохранена: ") + pending.left(1).toLower() + pending.mid(1));
    return false;
  }
  if (!quiet) {
    // Also refreshes the list the question refers to. A quiet save skips the check, so problems in
    // the campaign do not hold it up.
    const int problems = Check();
    if (problems > 0 &&
        QMessageBox::question(this, U("Сохранение"),
                              U("Проверка нашла в кампании ошибки (%1), их список внизу окна. Сохранить всё равно?")
                                  .arg(problems)) != QMessageBox::Yes) {
      return false;
    }
  }
  try {
    doc_->Save(target);
  } catch (const GameError& e) {
    if (!quiet) QMessageBox::critical(this, U("Ошибка"), QStringFromCp1251(e.what()));
    return false;
  }
  return true;
}

// True means the caller may go on: nothing to save, changes discarded, or saved. Choosing Save and
// then cancelling the file dialog gives false, just like Cancel.
bool EditorWindow::MaybeSave() {
  if (!doc_->IsModified()) return true;
  const auto answer = QMessageBox::question(this, U("Редактор кампании"), U("Сохранить изменения в кампании?"),
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                            QMessageBox::Save);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::Discard) return true;
  return SaveTo(QString());
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  if (!MaybeSave()) {
    // Ignoring the event is what keeps the window open.
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// The clipboard is a member of this window, not the system's, and no code here clears it when
// another campaign is opened, so objects can be carried from one to the other.
void EditorWindow::Copy() { clipboard_ = canvas_->SelectedObjects(); }

void EditorWindow::Cut() {
  // The copy has to come first, since the selection it reads is about to be deleted.
  Copy();
  canvas_->DeleteSelection();
}

void EditorWindow::Paste() {
  if (clipboard_.empty()) return;
  // At the cell under the mouse, else where the objects were copied from.
  canvas_->AddObjects(clipboard_, canvas_->hoverCell(), U("Вставка объектов"));
}

// Rebuilds the list from scratch with one row per problem, in the order Validate gives them. The
// count comes from the problems and not from the rows, so a campaign without problems returns 0
// although the list then shows one line.
int EditorWindow::Check() {
  const std::vector<Problem> found = Validate(doc_->data(), *catalogue_, doc_->script());
  problems_->clear();
  for (const Problem& p : found) {
    // Passing the list to the constructor adds the item to it and hands over ownership.
    auto* item = new QListWidgetItem(p.text, problems_);
    item->setData(MapRole, p.map);
    item->setData(LevelRole, p.level);
    item->setData(XRole, p.x);
    item->setData(YRole, p.y);
  }
  // This row carries no place data, which is how JumpToProblem knows to ignore a click on it.
  if (found.empty()) problems_->addItem(U("Ошибок не найдено."));
  return static_cast<int>(found.size());
}

// A row outside the list gives a null item and does nothing.
void EditorWindow::JumpToProblem(int row) {
  QListWidgetItem* item = problems_->item(row);
  if (item == nullptr || item->data(MapRole).isNull()) return;
  const int map = item->data(MapRole).toInt();
  const int level = item->data(LevelRole).toInt();
  // A negative level marks a problem that names no level; the first level of its map is shown
  // then.
  structure_->Choose(map, level >= 0 ? level : 0);
  canvas_->ShowLevel(map, level >= 0 ? level : 0);
  // MarkCell is given only a cell and no level, so the right level has to be shown before.
  canvas_->MarkCell(QPoint(item->data(XRole).toInt(), item->data(YRole).toInt()));
}

QString EditorWindow::CellText(QPoint cell) const {
  const EdLevel* lv = canvas_->CurrentLevel();
  // With no level shown or the cell off the grid the text is empty, which clears the status bar
  // when the mouse leaves the level.
  if (lv == nullptr || !OnGrid(cell.x(), cell.y())) return QString();
  const uint8_t flags = CellOf(*lv, cell.x(), cell.y());
  QStringList terrain;
  if (IsSubset(CellWall, flags)) terrain << U("стена");
  if (IsSubset(CellWater, flags)) terrain << U("вода");
  // Floor has no flag of its own: it is named when no bit of wall or water is set. Darkness, mist
  // and visibility are added independently, so a floor cell can also be dark and misty.
  if (!IsSubset(CellWall | CellWater, flags) && (flags & (CellWall | CellWater)) == 0) terrain << U("пол");
  if (IsSubset(CellDark, flags)) terrain << U("темнота");
  if (IsSubset(CellMist, flags)) terrain << U("туман");
  terrain << (IsSubset(CellSeen, flags) ? U("видна с начала") : U("не видна"));
  QString text = U("Клетка (%1, %2): %3").arg(cell.x()).arg(cell.y()).arg(terrain.join(QStringLiteral(", ")));
  QStringList objects;
  for (int i : canvas_->ObjectsAt(cell)) {
    const EdObject& o = lv->objects[i];
    objects << U("%1 (%2.%3)").arg(QStringFromCp1251(TypeName(*catalogue_, o.t, o.s))).arg(o.t).arg(o.s);
  }
  if (!objects.isEmpty()) text += U("; объекты: ") + objects.join(QStringLiteral(", "));
  // The index is usable because CurrentLevel returned a level above. Start points are kept per
  // map, so the level is compared as well as the cell; several on one cell are all listed.
  for (const EdStart& s : doc_->data().maps[canvas_->map()].starts) {
    if (s.level == canvas_->level() && s.x == cell.x() && s.y == cell.y()) {
      text += U("; точка старта стороны %1").arg(s.side);
    }
  }
  return text;
}

// Plays the campaign as it stands in the editor, unsaved changes included, from the shown level
// and the canvas's cursor cell. The path is empty for a campaign never saved.
void EditorWindow::StartTestPlay() {
  auto* play = new TestPlayWindow(catalogue_, gameDir_, this);
  play->SetCampaignPath(doc_->path());
  const QString error = play->Start(doc_->data(), canvas_->map(), canvas_->level(), canvas_->cursorCell(), doc_->script());
  if (!error.isEmpty()) {
    // A window that failed to start was never shown, so it is deleted here and only the message
    // appears.
    delete play;
    QMessageBox::critical(this, U("Тестовая игра"), error);
    return;
  }
  play->show();
}

}  // namespace quorvex::editor
