#include "ui/lobby_window.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/render/catalogue_pictures.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/text.h"
#include "net/session.h"
#include "ui/lobby_icons.h"
#include "ui/widget_text.h"

namespace quorvex {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The thirds of a level, left to right and top to bottom.
int Third(double cell, int cells) { return cell <= cells / 3.0 ? 0 : cell > cells * 2 / 3.0 ? 2 : 1; }

// The roster rows: label and character list of each slot side by side.
constexpr int kRosterLeft = 280;
constexpr int kRosterTop = 76;
constexpr int kRosterPitch = 22;
constexpr int kLabelWidth = 180;
constexpr int kListLeft = kRosterLeft + kLabelWidth + 6;
constexpr int kListWidth = 655 - 8 - kListLeft;

template <typename W>
W* Named(W* widget, const char* name, QRect geometry) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

// A line edit shows a new value only when it differs, so that redrawing the
// window while the user types keeps the cursor where it is.
void ShowText(QLineEdit* edit, const std::string& cp1251) {
  const QString text = QStringFromCp1251(cp1251);
  if (edit->text() != text) edit->setText(text);
}

// Item `index` of a list, or no selection when the list has no such item.
void ShowItem(QComboBox* list, int64_t index) {
  list->setCurrentIndex(index >= 0 && index < list->count() ? static_cast<int>(index) : -1);
}

}  // namespace

std::optional<QString> CampPlace(const TMazeMaps& map, int32_t side) {
  if (side <= 0) return std::nullopt;
  int32_t level = -1;
  double x = 0, y = 0;
  int count = 0;
  for (const TStartPoint& point : map.starts) {
    if (point.side != side) continue;
    if (level < 0) level = point.level;
    if (point.level != level) continue;
    x += point.x;
    y += point.y;
    ++count;
  }
  if (count == 0) return std::nullopt;
  static const char* const places[3][3] = {{"вверху слева", "вверху", "вверху справа"},
                                           {"слева", "в центре", "справа"},
                                           {"внизу слева", "внизу", "внизу справа"}};
  QString text = U(places[Third(y / count, LevelHeight)][Third(x / count, LevelWidth)]);
  if (map.level_count() > 1) text += U(", уровень %1").arg(level);
  return text;
}

QString SideCaptionWithCamp(const TMazeMaps* map, int32_t side) {
  const QString caption = QStringFromCp1251(SideListCaption(side).value_or(""));
  if (map == nullptr) return caption;
  const std::optional<QString> place = CampPlace(*map, side);
  return place ? caption + U(" — лагерь ") + *place : caption;
}

TMPForm::TMPForm(Session& session, std::string lookupEndpoint, QWidget* parent)
    : QDialog(parent), session_(session), lookupEndpoint_(std::move(lookupEndpoint)) {
  setObjectName(QStringLiteral("MPForm"));
  setWindowTitle(U("Настройки игры"));
  setFixedSize(655, 445);
  labelColours_.fill(RgbOfWindowsColour(EmptySlotColour));
  BuildControls();
  FillCharacterLists();
  Refresh();
}

// Hiding the closing window takes the keyboard from the speed box, whose
// "editing finished" would then reach a window already half destroyed.
TMPForm::~TMPForm() { QObject::disconnect(EditSpeed, nullptr, this, nullptr); }

void TMPForm::BuildControls() {
  RadioButton1 = Named(new QRadioButton(U("Сервер/одиночная игра"), this), "RadioButton1", {16, 12, 250, 22});
  RadioButton2 = Named(new QRadioButton(U("Клиент"), this), "RadioButton2", {16, 42, 80, 22});
  // Opening a campaign clears both buttons, which exclusive buttons refuse:
  // the window keeps them apart itself (Refresh shows form.mode).
  RadioButton1->setAutoExclusive(false);
  RadioButton2->setAutoExclusive(false);
  connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(true); });
  connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton1Click(false); });

  EditIP = Named(new QLineEdit(this), "EditIP", {100, 41, 150, 24});
  connect(EditIP, &QLineEdit::textEdited, this,
          [this](const QString& text) { session_.form.address = Cp1251FromQString(text); });

  SpeedButton1 = Named(new QToolButton(this), "SpeedButton1", {254, 41, 24, 24});
  SpeedButton1->setText(QStringLiteral("IP"));
  SpeedButton1->setToolTip(U("Получить IP адрес и порт оф.сервера для этой карты"));
  connect(SpeedButton1, &QToolButton::clicked, this,
          [this] { Run([this] { session_.SpeedButton1Click(lookupEndpoint_); }); });

  DoStart = Named(new QPushButton(U("Начать игру"), this), "DoStart", {284, 10, 130, 26});
  connect(DoStart, &QPushButton::clicked, this, [this] { Run([this] { session_.StartFromLobby(); }); });
  DoConnect = Named(new QPushButton(U("Подключиться"), this), "DoConnect", {284, 40, 130, 26});
  DoConnect->setToolTip(U("Отключиться и подключиться заново"));
  connect(DoConnect, &QPushButton::clicked, this, [this] { Run([this] { session_.DoConnectClick(); }); });
  // Enter in a box must not press a button of the window.
  DoStart->setAutoDefault(false);
  DoConnect->setAutoDefault(false);

  GroupBox1 = Named(new QGroupBox(U("Параметры игры"), this), "GroupBox1", {8, 72, 262, 364});
  const auto ownDetailsChanged = [this] { Run([this] { session_.EditNameChange(); }); };

  AddLabel(GroupBox1, U("Имя:"), 12, 30);
  EditName = Named(new QLineEdit(GroupBox1), "EditName", {104, 26, 146, 24});
  EditName->setMaxLength(static_cast<int>(NameCapacity));
  EditName->setToolTip(U("Имя определяется игроком (максимум 16 символов)"));
  connect(EditName, &QLineEdit::textEdited, this, [this, ownDetailsChanged](const QString& text) {
    session_.form.name = Cp1251FromQString(text);
    ownDetailsChanged();
  });

  AddLabel(GroupBox1, U("Пароль:"), 12, 62);
  EditPassword = Named(new QLineEdit(GroupBox1), "EditPassword", {104, 58, 146, 24});
  EditPassword->setMaxLength(static_cast<int>(PasswordCapacity));
  EditPassword->setEchoMode(QLineEdit::Password);
  EditPassword->setToolTip(U("Пароль устанавливается сервером"));
  connect(EditPassword, &QLineEdit::textEdited, this,
          [this](const QString& text) { session_.form.password = Cp1251FromQString(text); });

  ComboBoxEx0 = Named(new QComboBox(GroupBox1), "ComboBoxEx0", {12, 92, 238, 26});
  ComboBoxEx0->setIconSize(QSize(LobbyIconSize, LobbyIconSize));
  ComboBoxEx0->setToolTip(U("Выбор персонажа"));
  connect(ComboBoxEx0, &QComboBox::currentIndexChanged, this, [this, ownDetailsChanged](int index) {
    session_.form.character = index;
    ownDetailsChanged();
  });

  AddLabel(GroupBox1, U("Цвет стороны:"), 12, 132);
  SideList = Named(new QComboBox(GroupBox1), "SideList", {104, 128, 146, 26});
  SideList->setIconSize(QSize(LobbyIconSize, LobbyIconSize));
  // The list opens wide enough for the camps' places.
  SideList->view()->setMinimumWidth(320);
  for (int side = 0; side <= SideCount; ++side) {
    SideList->addItem(QIcon(SideIcon(side)), QStringFromCp1251(SideListCaption(side).value_or("")));
  }
  connect(SideList, &QComboBox::currentIndexChanged, this, [this, ownDetailsChanged](int index) {
    session_.form.side = index;
    ownDetailsChanged();
  });

  Named(AddLabel(GroupBox1, U("Режим игры:"), 12, 170), "Label2", {12, 170, 238, 18});
  CheckBox1 = Named(new QCheckBox(U("Огонь по своим"), GroupBox1), "CheckBox1", {24, 192, 226, 22});
  CheckBox2 = Named(new QCheckBox(U("Запретить изменения"), GroupBox1), "CheckBox2", {24, 216, 226, 22});
  CheckBox2->setToolTip(U("Запрещает игрокам изменять свои данные"));
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    session_.form.friendlyFire = on;
    Run([this] { session_.OptionsChanged(); });
  });
  connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
    session_.form.noChanges = on;
    Run([this] { session_.OptionsChanged(); });
  });

  AddLabel(GroupBox1, U("Скорость игры. Задержка в мс:"), 12, 254);
  EditSpeed = Named(new QLineEdit(GroupBox1), "EditSpeed", {12, 276, 100, 24});
  EditSpeed->setToolTip(U("FASTPOKE = 40, SLOWPOKE = 400"));
  // The speed takes effect when its editing is finished (Enter, or the box
  // loses the keyboard), not at every keystroke: a half-typed number would
  // otherwise run the game at its speed, or be refused and rewritten under
  // the cursor.
  connect(EditSpeed, &QLineEdit::editingFinished, this, [this] { EditSpeedDone(); });

  for (int slot = 0; slot < MaxSlots; ++slot) {
    const int y = kRosterTop + slot * kRosterPitch;
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("StaticText%1").arg(slot + 1));
    label->setGeometry(kRosterLeft, y, kLabelWidth, kRosterPitch - 2);
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setIndent(4);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->installEventFilter(this);
    StaticTexts[slot] = label;

    auto* list = new QComboBox(this);
    list->setObjectName(QStringLiteral("ComboBoxEx%1").arg(slot + 1));
    list->setGeometry(kListLeft, y, kListWidth, kRosterPitch - 1);
    list->setIconSize(QSize(LobbyIconSize, LobbyIconSize));
    connect(list, &QComboBox::currentIndexChanged, this,
            [this, slot](int index) { Run([this, slot, index] { session_.SetSlotCharacter(slot, index); }); });
    ComboBoxes[slot] = list;
  }

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* remove = PopupMenu1->addAction(U("Удалить"));
  remove->setObjectName(QStringLiteral("NDelete"));
  connect(remove, &QAction::triggered, this, [this] { Run([this] { session_.DeleteSlot(menuSlot_); }); });
  QAction* rename = PopupMenu1->addAction(U("Переименовать"));
  rename->setObjectName(QStringLiteral("NRename"));
  connect(rename, &QAction::triggered, this, [this] { Run([this] { session_.RenameSlot(menuSlot_); }); });
  PopupMenu1->addSeparator();
  // One radio group, which may also have no item marked (a slot of side 0).
  auto* sides = new QActionGroup(PopupMenu1);
  sides->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int side = 1; side <= SideCount; ++side) {
    QAction* item = PopupMenu1->addAction(QStringFromCp1251(SideMenuCaption(side).value_or("")));
    item->setObjectName(QStringLiteral("N%1").arg(side));
    item->setCheckable(true);
    sides->addAction(item);
    connect(item, &QAction::triggered, this,
            [this, side] { Run([this, side] { session_.SetSlotSide(menuSlot_, side); }); });
    SideItems[side - 1] = item;
  }
  // A free slot can be given to a computer player of a chosen skill; it
  // takes a side of its own (the host's menu above moves it).
  PopupMenu1->addSeparator();
  ComputerMenu = PopupMenu1->addMenu(U("Компьютер"));
  ComputerMenu->setObjectName(QStringLiteral("ComputerMenu"));
  for (const ComputerSkill skill : {ComputerSkill::Novice, ComputerSkill::Fighter, ComputerSkill::Master}) {
    QAction* item = ComputerMenu->addAction(QString::fromUtf8(ComputerSkillName(skill)));
    item->setObjectName(QStringLiteral("NComputer%1").arg(static_cast<int>(skill) + 1));
    connect(item, &QAction::triggered, this, [this, skill] {
      Run([this, skill] { session_.AddComputer(session_.SideForNewComputer(), skill, menuSlot_); });
    });
  }
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
}

// Every list offers the characters of group 0, each with its icon.
void TMPForm::FillCharacterLists() {
  const Catalogue& catalogue = *session_.game.catalogue;
  if (catalogue.ObjectTypes.empty()) return;
  std::vector<QIcon> icons;
  QStringList names;
  for (size_t s = 0; s < catalogue.ObjectTypes[0].size(); ++s) {
    icons.emplace_back(CharacterIcon(SheetOf(catalogue, 0, static_cast<int64_t>(s))));
    names.push_back(QStringFromCp1251(catalogue.ObjectTypes[0][s].name));
  }
  std::vector<QComboBox*> lists{ComboBoxEx0};
  lists.insert(lists.end(), ComboBoxes.begin(), ComboBoxes.end());
  for (QComboBox* list : lists) {
    const QSignalBlocker quiet(list);
    for (size_t i = 0; i < icons.size(); ++i) list->addItem(icons[i], names[static_cast<qsizetype>(i)]);
    list->setCurrentIndex(0);
  }
}

bool TMPForm::Host() const { return session_.form.mode == LobbyMode::Host; }

void TMPForm::Refresh() {
  const LobbyForm& form = session_.form;
  const LobbyState& state = session_.received;
  const bool host = Host();

  // Showing values is not a user's edit: no handler may run from here.
  std::vector<QWidget*> controls{RadioButton1, RadioButton2, EditIP,    EditName, EditPassword,
                                 ComboBoxEx0,  SideList,     CheckBox1, CheckBox2, EditSpeed};
  controls.insert(controls.end(), ComboBoxes.begin(), ComboBoxes.end());
  std::vector<QSignalBlocker> quiet;
  quiet.reserve(controls.size());
  for (QWidget* control : controls) quiet.emplace_back(control);

  RadioButton1->setChecked(form.mode == LobbyMode::Host);
  RadioButton2->setChecked(form.mode == LobbyMode::Client);
  DoConnect->setEnabled(!host);
  // Only a server that listens can start a game.
  DoStart->setEnabled(host && session_.ServerListening());
  EditIP->setHidden(host);
  SpeedButton1->setHidden(host);
  ShowText(EditIP, form.address);
  ShowText(EditName, form.name);
  ShowText(EditPassword, form.password);
  ShowItem(ComboBoxEx0, form.character);
  // Each side's camp on the first map, where the map gives sides their own
  // start points.
  const TMazeMaps* firstMap = session_.game.Maps.empty() ? nullptr : &session_.game.Maps.front();
  for (int side = 0; side <= SideCount && side < SideList->count(); ++side) {
    const QString caption = SideCaptionWithCamp(firstMap, side);
    SideList->setItemText(side, caption);
    SideList->setItemData(side, caption, Qt::ToolTipRole);
  }
  ShowItem(SideList, form.side);
  SideList->setToolTip(SideList->currentText());
  // The flags of the last roster received are in the form already.
  CheckBox1->setChecked(form.friendlyFire);
  CheckBox2->setChecked(form.noChanges);
  CheckBox1->setEnabled(host);
  CheckBox2->setEnabled(host);
  // What the host is typing stays until the editing is finished.
  if (!EditSpeed->isModified()) ShowText(EditSpeed, form.speedText);
  EditSpeed->setReadOnly(!host);

  for (int slot = 0; slot < MaxSlots; ++slot) {
    const bool used = slot < state.slot_count;
    if (!used) {
      labelColours_[slot] = RgbOfWindowsColour(EmptySlotColour);
    } else if (const std::optional<uint32_t> colour = SideColour(state.sides[slot])) {
      labelColours_[slot] = RgbOfWindowsColour(*colour);
    }
    const QString caption = QStringFromCp1251(used ? state.names[slot] : EmptySlotName());
    QLabel* label = StaticTexts[slot];
    label->setText(caption);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(labelColours_[slot]));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // A character the catalogue lacks shows the first one.
    const int64_t character = used ? state.chars[slot] : 0;
    ComboBoxes[slot]->setCurrentIndex(character < ComboBoxes[slot]->count() ? static_cast<int>(character) : 0);
    Q_EMIT slotLabelChanged(slot, caption, labelColours_[slot]);
  }
}

void TMPForm::Run(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    QMessageBox box(QMessageBox::Critical, QStringFromCp1251(ErrorCaption()), WidgetText(e.what()),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  Refresh();
}

// The host's speed box, edited: its number within the slider's range
// 40..500 goes into the form and the own details go out again (the host
// broadcasts the roster with the new speed). A text that is no number puts
// the current speed back.
void TMPForm::EditSpeedDone() {
  EditSpeed->setModified(false);
  if (!Host() || EditSpeed->isReadOnly()) {
    Refresh();
    return;
  }
  const std::optional<int32_t> speed = EditedSpeed(Cp1251FromQString(EditSpeed->text()));
  const std::string text = speed ? std::to_string(*speed) : session_.form.speedText;
  if (text == session_.form.speedText) {
    Refresh();
    return;
  }
  session_.form.speedText = text;
  Run([this] { session_.EditNameChange(); });
}

// Either mode button: its own mode, whatever the click did to its mark
// (Refresh marks the buttons from the form).
void TMPForm::RadioButton1Click(bool host) {
  Run([this, host] { session_.SetMode(host ? LobbyMode::Host : LobbyMode::Client); });
}

void TMPForm::StaticText9Click(int slot, const QPoint& at) {
  if (!Host()) return;
  menuSlot_ = slot;
  PopupMenu1->popup(at);
}

void TMPForm::PopupMenu1Popup() {
  const int side = menuSlot_ >= 0 && menuSlot_ < MaxSlots ? session_.roster.sides[menuSlot_] : 0;
  for (int k = 1; k <= SideCount; ++k) SideItems[k - 1]->setChecked(k == side);
  const bool free = menuSlot_ >= 0 && menuSlot_ < MaxSlots && side == 0 &&
                    session_.game.SlotSockets[menuSlot_] < 0 && session_.ComputerAt(menuSlot_) == nullptr;
  ComputerMenu->menuAction()->setEnabled(free && session_.SideForNewComputer() != 0);
}

bool TMPForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    for (int slot = 0; slot < MaxSlots; ++slot) {
      if (watched == StaticTexts[slot] && press->button() == Qt::LeftButton) {
        StaticText9Click(slot, press->globalPosition().toPoint());
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

int TMPForm::exec() {
  if (waiting_ != nullptr) return -1;
  setResult(0);
  show();
  raise();
  activateWindow();
  QEventLoop loop;
  waiting_ = &loop;
  const QPointer<TMPForm> alive(this);
  loop.exec(QEventLoop::DialogExec);
  if (alive == nullptr) return QDialog::Rejected;
  waiting_ = nullptr;
  return result();
}

void TMPForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (waiting_ != nullptr) waiting_->quit();
  Q_EMIT shownChanged(false);
}

void TMPForm::showEvent(QShowEvent* event) {
  Refresh();
  QDialog::showEvent(event);
  Q_EMIT shownChanged(true);
  // With QUORVEX_STARTUP_MARK set (scripts/startup_time.sh), the program
  // prints the wall clock once the lobby has shown and has been drawn, and
  // ends there at once, writing nothing.
  if (qEnvironmentVariableIsSet("QUORVEX_STARTUP_MARK")) {
    QTimer::singleShot(0, this, [] {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      std::printf("quorvex: lobby shown at %lld%09ld ns\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
      std::fflush(stdout);
      std::_Exit(0);
    });
  }
}

// FormCloseQuery: the user closing the lobby before a game runs ends the
// program. Starting a game closes the window through accept(), not here.
void TMPForm::closeEvent(QCloseEvent* event) {
  if (!session_.game.GameRunning) Q_EMIT quitRequested();
  QDialog::closeEvent(event);
}

// The window has no cancel button: Escape does not close it (which would
// leave the program with neither a game nor a lobby).
void TMPForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  // "Выход" of the main window's menu, whose keys the lobby has while it is up.
  if (event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
    event->accept();
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace quorvex
