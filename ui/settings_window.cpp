/*
 * Holds the game's settings in two working copies, setup_ and options_, and mirrors them in its
 * controls. The constructor reads both files, builds the controls and then fills them with their
 * handlers held back; from then on a user's change goes from the control's handler into the copy,
 * and a signal tells the rest of the program. Hiding the window writes both files through
 * WriteSetup. The weapon lists work differently: they act directly on the local player's
 * weapon_slots and are filled from them when the window is shown. The speed picture is blended
 * anew whenever the slider moves and drawn by paintEvent.
 */
#include "ui/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "core/game/game.h"
#include "core/world/catalogue.h"
#include "core/world/groups.h"
#include "core/world/tables.h"
#include "core/world/text.h"
#include "ui/key_box.h"
#include "ui/ui_scale.h"

namespace quorvex {
namespace {

// Timer intervals in ms, so the smaller number is the faster game and forms the lower end of the
// slider.
constexpr int kSlowest = 500;
constexpr int kFastest = 40;
constexpr size_t kWeaponKinds = WeaponKinds;  // the weapon lists offer the kinds with a row
constexpr QPoint kSpeedPictureAt{300, 10};
// The sound and controller rows below the keys.
constexpr int kOptionsTop = 403;
constexpr int kPadColumns = 3;
// Rounded up so that a last, partly filled row counts: 20 controls in 3 columns make (20 + 2) / 3
// = 7 rows, and the height below becomes 56 + 168 + 4 = 228.
constexpr int kPadRows = (PadControlCount + kPadColumns - 1) / kPadColumns;
constexpr int kOptionsHeight = 56 + kPadRows * 24 + 4;

// The controller's controls as the window names them, in PadControl order.
const char* const kPadControlCaptions[PadControlCount] = {
    "A",      "B",      "X",      "Y",      "Назад",  "Старт",  "L3",     "R3",     "LB",     "RB",
    "LT",     "RT",     "Пад ↑",  "Пад →",  "Пад ↓",  "Пад ←",  "Стик ↑", "Стик →", "Стик ↓", "Стик ←"};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A missing or unreadable picture gives a null image, which the blending accepts. RGB32 lets the
// pixels be handled as QRgb.
QImage LoadSpeedPicture(const std::string& gameDir, const char* name) {
  const QImage image(QFile::decodeName((gameDir + "/pic/" + name).c_str()));
  return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(x, y);
  // The window uses no layouts, so a label has to take the size of its text here; BuildControls
  // relies on that width to align one to the right.
  label->adjustSize();
  return label;
}

}  // namespace

int SpeedPictureOpacity(int position) {
  const int p = std::clamp(position, kFastest, kSlowest);
  // The middle position 270 gives 230 * 255 / 460 = 127.5, which rounds to 128.
  return static_cast<int>(std::lround((kSlowest - p) * 255.0 / (kSlowest - kFastest)));
}

QImage BlendSpeedPictures(const QImage& slow, const QImage& fast, int opacity) {
  if (slow.isNull()) return QImage();
  // The copy may share its pixels with slow until scanLine detaches it, so the caller's picture is
  // not changed.
  QImage out = slow.convertToFormat(QImage::Format_RGB32);
  const QImage over = fast.convertToFormat(QImage::Format_RGB32);
  const int a = std::clamp(opacity, 0, 255);
  // Adding 127 before the division rounds to the nearest value: fast 200 over slow 101 at opacity
  // 128 is 38427 / 255 = 150.7 and gives 151.
  const auto mix = [a](int f, int s) { return (f * a + s * (255 - a) + 127) / 255; };
  // Outside the overlap the slow picture stays as it is. A missing fast picture has size 0, so
  // then the whole result is the slow one.
  const int w = std::min(out.width(), over.width());
  const int h = std::min(out.height(), over.height());
  for (int y = 0; y < h; ++y) {
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* src = reinterpret_cast<const QRgb*>(over.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      dst[x] = qRgb(mix(qRed(src[x]), qRed(dst[x])), mix(qGreen(src[x]), qGreen(dst[x])),
                    mix(qBlue(src[x]), qBlue(dst[x])));
    }
  }
  return out;
}

TSetups::TSetups(Game& game, const std::string& gameDir, std::optional<std::string> speedParameter,
                 std::string keyPath, QWidget* parent, const std::string& settingsDir)
    : QDialog(parent),
      game_(game),
      gameDir_(gameDir),
      settingsDir_(settingsDir.empty() ? gameDir : settingsDir),
      keyPath_(std::move(keyPath)) {
  setObjectName(QStringLiteral("Setups"));
  setWindowTitle(U("Настройки"));
  setFixedSize(504, 403 + kOptionsHeight);
  slowPicture_ = LoadSpeedPicture(gameDir_, "slowpoke.bmp");
  fastPicture_ = LoadSpeedPicture(gameDir_, "fastpoke.bmp");

  SetupReadResult read = ReadSetupFile(settingsDir_, keyPath_);
  setup_ = std::move(read.setup);
  // Kept, not thrown, so that the window still comes up with what was read; ShowReadError can
  // report it later.
  readError_ = std::move(read.error);
  // Comes after the file is read, so that the command line wins over the file.
  if (speedParameter) ApplySpeedParameter(setup_, *speedParameter);
  options_ = ReadOptionsFile(settingsDir_);

  BuildControls();
  BuildOptionControls();
  // The controls must all exist by now, and the two Show calls fill them from the copies without
  // writing anything back.
  ShowValues();
  ShowOptions();
}

void TSetups::BuildOptionControls() {
  AddLabel(this, QStringLiteral("SoundLabel"), U("Громкость звука:"), 8, kOptionsTop + 6);
  VolumeBar = new QSlider(Qt::Horizontal, this);
  VolumeBar->setObjectName(QStringLiteral("VolumeBar"));
  VolumeBar->setRange(0, 100);
  VolumeBar->setTickInterval(10);
  VolumeBar->setTickPosition(QSlider::TicksBelow);
  VolumeBar->setGeometry(130, kOptionsTop, 200, 30);
  MuteBox = new QCheckBox(U("Без звука"), this);
  MuteBox->setObjectName(QStringLiteral("MuteBox"));
  MuteBox->setGeometry(348, kOptionsTop + 4, 148, 22);
  // Shared by both controls and sends both values, so either control's change overwrites volume
  // and mute together. The file is not written here.
  const auto soundChange = [this] {
    options_.volume = VolumeBar->value();
    options_.muted = MuteBox->isChecked();
    Q_EMIT soundChanged(options_.volume, options_.muted);
  };
  connect(VolumeBar, &QSlider::valueChanged, this, soundChange);
  connect(MuteBox, &QCheckBox::toggled, this, soundChange);

  AddLabel(this, QStringLiteral("PadLabel"), U("Геймпад:"), 8, kOptionsTop + 36);
  // The order of the items is the meaning of the stored number, which is the row minus one: -1 for
  // the dash, 0 to 4 for the directions and staying, 5 to 9 for spells, 10 to 19 for weapons, 20
  // and 21 for next and previous weapon. An item inserted in the middle would shift the meaning of
  // saved settings.
  QStringList actions;
  actions << U("—");
  for (const char* direction : {"Вверх", "Вправо", "Вниз", "Влево", "На месте"}) actions << U(direction);
  for (int i = 1; i <= 5; ++i) actions << U("Закл.%1").arg(i);
  for (int i = 1; i <= 10; ++i) actions << U("Оруж.%1").arg(i);
  actions << U("След. оруж.") << U("Пред. оруж.");
  for (int c = 0; c < PadControlCount; ++c) {
    // Fills column by column: with 7 rows, control 9 lands in column 1, row 2, at x = 172 and y =
    // 507.
    const int x = 8 + (c / kPadRows) * 164;
    const int y = kOptionsTop + 56 + (c % kPadRows) * 24;
    AddLabel(this, QStringLiteral("PadName%1").arg(c), U(kPadControlCaptions[c]), x, y + 4);
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("PadBox%1").arg(c));
    box->addItems(actions);
    box->setGeometry(x + 52, y, 106, 22);
    // Connected after addItems, because adding the first item selects row 0 and would overwrite
    // the action read from the file with -1.
    connect(box, &QComboBox::currentIndexChanged, this, [this, c](int index) {
      if (index < 0) return;
      options_.pad.actions[static_cast<size_t>(c)] = static_cast<int8_t>(index - 1);
      Q_EMIT padChanged();
    });
    PadBoxes[static_cast<size_t>(c)] = box;
  }
}

void TSetups::ShowOptions() {
  // Both blockers last to the end of the function. Without them setting the volume would run the
  // shared handler, which would store the mute box's old state over options_.muted before it is
  // shown.
  const QSignalBlocker volume(VolumeBar);
  const QSignalBlocker mute(MuteBox);
  VolumeBar->setValue(options_.volume);
  MuteBox->setChecked(options_.muted);
  for (int c = 0; c < PadControlCount; ++c) {
    QComboBox* box = PadBoxes[static_cast<size_t>(c)];
    const QSignalBlocker block(box);
    // Undoes the shift by one of the handler: a stored -1 selects the dash in row 0.
    box->setCurrentIndex(options_.pad.actions[static_cast<size_t>(c)] + 1);
  }
}

// Writes the whole of options_, so sound and controller changes made so far are saved with it. The
// caller keeps the scale in range, as it is not checked here.
void TSetups::SetScale(int scale) {
  options_.scale = scale;
  WriteOptionsFile(settingsDir_, options_);
}

TSetups::~TSetups() = default;

void TSetups::BuildControls() {
  AddLabel(this, QStringLiteral("Label1"), U("Общая скорость игры:"), 8, 8);
  TrackBar1 = new QSlider(Qt::Horizontal, this);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  // Setting the range moves the slider from 0 to 40 and emits valueChanged. The connection must
  // therefore come later, or the interval just read would be replaced by 40.
  TrackBar1->setRange(kFastest, kSlowest);
  TrackBar1->setTickInterval(20);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setGeometry(8, 28, 280, 30);
  connect(TrackBar1, &QSlider::valueChanged, this, &TSetups::TrackBar1Change);
  AddLabel(this, QStringLiteral("Label2"), QStringLiteral("FASTPOKE"), 8, 60);
  QLabel* slow = AddLabel(this, QStringLiteral("Label3"), QStringLiteral("SLOWPOKE"), 0, 60);
  // Puts the label's right edge at 288, where the slider ends (8 + 280).
  slow->move(288 - slow->width(), 60);

  AddLabel(this, QStringLiteral("Label4"), U("Сочетания клавиш:"), 8, 86);

  // Key boxes: directions and spells on the left, weapons with their lists
  // on the right. Labels Label5.. follow the boxes in order.
  int labelNumber = 5;
  // box is the index into HotKeys: 0 to 3 directions, 4 to 8 spells, 9 to 18 weapons. ShowValues
  // and HotKey1Change use the same offsets, so the three must change together.
  const auto keyRow = [&](int box, const QString& caption, int x, int y, int width) {
    AddLabel(this, QStringLiteral("Label%1").arg(labelNumber++), caption, x, y + 4);
    auto* key = new KeyBox(this);
    key->setObjectName(QStringLiteral("HotKey%1").arg(box + 1));
    key->setGeometry(x + 56, y, width, 22);
    connect(key, &KeyBox::shortcutChanged, this, &TSetups::HotKey1Change);
    HotKeys[static_cast<size_t>(box)] = key;
  };
  const char* const directions[] = {"Вверх", "Вправо", "Вниз", "Влево"};
  for (int i = 0; i < 4; ++i) keyRow(i, U(directions[i]), 8, 108 + i * 24, 112);
  // Headings use up label numbers too: the directions have 5 to 8, this heading 9, the spells 10
  // to 14, the next heading 15 and the weapons 16 to 25, which is why the fixed names below go on
  // at Label26.
  AddLabel(this, QStringLiteral("Label%1").arg(labelNumber++), U("Для магии:"), 8, 208);
  for (int i = 0; i < 5; ++i) keyRow(4 + i, U("Закл.%1").arg(i + 1), 8, 228 + i * 24, 112);
  AddLabel(this, QStringLiteral("Label%1").arg(labelNumber++), U("Для оружия:"), 190, 86);

  QStringList weaponNames;
  // A row's number is the weapon kind itself, since ComboBox1Change stores it unchanged in the
  // player's slot.
  for (size_t k = 0; k < kWeaponKinds; ++k) {
    weaponNames << QStringFromCp1251(
        TypeName(*game_.catalogue, GroupShot, static_cast<int64_t>(k)));
  }
  for (int i = 0; i < 10; ++i) {
    const int y = 108 + i * 24;
    keyRow(9 + i, U("Оруж.%1").arg(i + 1), 190, y, 96);
    auto* list = new QComboBox(this);
    list->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
    list->setProperty("tag", i);
    list->addItems(weaponNames);
    list->setGeometry(348, y, 148, 22);
    connect(list, &QComboBox::currentIndexChanged, this, [this, i](int index) { ComboBox1Change(i, index); });
    ComboBoxes[static_cast<size_t>(i)] = list;
  }

  AddLabel(this, QStringLiteral("Label26"),
           U("Если вылазит Num <...> там где вы его не ставили - это визуальный глюк."), 8, 358);
  AddLabel(this, QStringLiteral("Label27"), U("Работать все должно правильно. Позже будет исправлено."), 8, 378);
}

// The read values into the controls, without running a change handler: the
// slider shows the interval within its range while the interval stays as
// read (a 20 ms speed from the file runs at 20 ms).
void TSetups::ShowValues() {
  {
    const QSignalBlocker block(TrackBar1);
    TrackBar1->setValue(setup_.interval);
  }
  const KeyBindings& k = setup_.keys;
  for (size_t i = 0; i < 4; ++i) HotKeys[i]->SetShortcut(k.DirectionKeys[i]);
  for (size_t i = 0; i < 5; ++i) HotKeys[4 + i]->SetShortcut(k.SpellKeys[i]);
  for (size_t i = 0; i < 10; ++i) HotKeys[9 + i]->SetShortcut(k.WeaponKeys[i]);
  for (size_t i = 0; i < ComboBoxes.size(); ++i) {
    const QSignalBlocker block(ComboBoxes[i]);
    // A starting choice of kind i for list i, or kind 0 past the last kind; showEvent replaces it
    // once there is a local player.
    ComboBoxes[i]->setCurrentIndex(i < kWeaponKinds ? static_cast<int>(i) : 0);
  }
  // Needed because the blocked slider did not run TrackBar1Change, which would have redrawn the
  // picture.
  RedrawSpeedPicture();
}

void TSetups::ShowReadError() {
  if (!readError_) return;
  QMessageBox::critical(this, U("Ошибка"), QStringFromCp1251(readError_->what()));
}

void TSetups::SetInterval(int32_t ms) {
  // Setting the same interval again emits nothing, so listeners hear of real changes only.
  if (ms == setup_.interval) return;
  setup_.interval = ms;
  Q_EMIT intervalChanged(ms);
}

void TSetups::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored, and do not count as opening.
  if (event->spontaneous()) return;
  if (const TPlayer* player = game_.LocalPlayer) {
    for (size_t i = 0; i < ComboBoxes.size(); ++i) {
      const QSignalBlocker block(ComboBoxes[i]);
      // A slot holding no weapon kind (a script may put anything there)
      // shows no item.
      const int32_t kind = i < kWeaponKinds ? player->weapon_slots[i] : 0;
      // -1 clears the selection. The blocker keeps filling the lists from writing back into the
      // player's slots.
      ComboBoxes[i]->setCurrentIndex(kind >= 0 && kind < ComboBoxes[i]->count() ? kind : -1);
    }
  }
  // Set after the lists have been filled and not reset later; before the first showing
  // ComboBox1Change ignores changes.
  listsLive_ = true;
  if (!open_) {
    open_ = true;
    Q_EMIT openChanged(true);
  }
}

void TSetups::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // The check of open_ makes one closing write the files once, even if another hide event follows.
  if (event->spontaneous() || !open_) return;
  // The files are written before openChanged tells the listeners that the window is closed.
  WriteSetup();
  open_ = false;
  Q_EMIT openChanged(false);
}

void TSetups::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (speedShown_.isNull()) return;
  QPainter painter(this);
  painter.scale(UiScale(), UiScale());  // the window's places are at factor 1
  painter.drawImage(kSpeedPictureAt, speedShown_);
}

void TSetups::TrackBar1Change(int position) {
  SetInterval(position);
  // Redraws even if SetInterval found nothing to change, since the slider can move to an interval
  // that was already set from outside.
  RedrawSpeedPicture();
}

void TSetups::HotKey1Change() {
  // Reads all 19 boxes again whichever one changed, so the handler need not know its sender.
  KeyBindings& k = setup_.keys;
  for (size_t i = 0; i < 4; ++i) k.DirectionKeys[i] = HotKeys[i]->Shortcut();
  for (size_t i = 0; i < 5; ++i) k.SpellKeys[i] = HotKeys[4 + i]->Shortcut();
  for (size_t i = 0; i < 10; ++i) k.WeaponKeys[i] = HotKeys[9 + i]->Shortcut();
  Q_EMIT keysChanged();
}

void TSetups::ComboBox1Change(int tag, int index) {
  // Index -1 means that no item is selected and must not reach the slot.
  if (!listsLive_ || index < 0) return;
  if (TPlayer* player = game_.LocalPlayer) player->weapon_slots[static_cast<size_t>(tag)] = index;
}

void TSetups::RedrawSpeedPicture() {
  speedPicture_ = BlendSpeedPictures(slowPicture_, fastPicture_, SpeedPictureOpacity(TrackBar1->value()));
  if (speedPicture_.isNull()) {
    speedShown_ = QImage();
  } else {
    // ARGB32 gives these pixels alpha 255, as the key colour has, so they can be compared whole. A
    // pixel that has the key colour in both pictures keeps it exactly through the blend; 0 makes
    // it fully transparent.
    speedShown_ = speedPicture_.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < speedShown_.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(speedShown_.scanLine(y));
      for (int x = 0; x < speedShown_.width(); ++x)
        if (line[x] == SpeedPictureKey) line[x] = 0;
    }
  }
  // update takes the window's real coordinates, so place and size are scaled as in paintEvent: at
  // a scale of 2 the area starts at 600, 20.
  update(QRect(kSpeedPictureAt * UiScale(), speedPicture_.size() * UiScale()));
}

void TSetups::WriteSetup() const {
  SetupFile out = setup_;
  // The slider's value, not setup_.interval, goes into the file: an interval read as 20 ms shows
  // as 40 on the slider and is written as 40.
  out.interval = TrackBar1->value();
  // The provider is called at this moment, so it must still be able to read the lobby's fields
  // whenever WriteSetup runs.
  out.lobby = lobbyFields_ ? lobbyFields_() : setup_.lobby;
  // An installed game's settings folder is made by its first write.
  QDir().mkpath(QFile::decodeName(settingsDir_.c_str()));
  WriteSetupFile(settingsDir_, out, keyPath_);
  WriteOptionsFile(settingsDir_, options_);
}

}  // namespace quorvex
