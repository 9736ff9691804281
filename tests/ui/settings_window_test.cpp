/*
 * Drives a TSetups window through its child widgets and checks where the values end up: in its
 * getters and signals, in the local player's weapon slots and in the files on disk. The
 * constructor reads setup.dat, so a test that needs one writes it before calling Open. Closing a
 * window that was shown writes the file, and Line then reads it back from disk. Controls are
 * looked up by object name, which makes those names part of what is tested.
 */
#include "ui/settings_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "core/game/game.h"
#include "tests/support/fixtures.h"
#include "tests/ui/ui_support.h"
#include "ui/key_box.h"

namespace quorvex {
namespace {

using test::TempGameDir;
using test::W;

std::string FileWith(const std::string& firstLine) {
  return firstLine + "\r\n38\r\n39\r\n40\r\n37\r\n32\r\n36\r\n33\r\n34\r\n35\r\n45\r\n"
                     "49\r\n50\r\n51\r\n52\r\n53\r\n54\r\n55\r\n56\r\n57\r\n48\r\n"
                     "Reader\r\nsecret\r\nhost:4001\r\n1\r\n0\r\n";
}

// A game folder with the speed pictures the build drew, a game on the shipped
// catalogue and the settings window over them.
class SettingsWindowTest : public ::testing::Test {
 protected:
  SettingsWindowTest() : game(test::ShippedCatalogue(), host) {
    for (const char* name : {"slowpoke.bmp", "fastpoke.bmp"}) {
      QFile::copy(QString::fromStdString(test::BuiltGameDir() + "/pic/" + name),
                  QString::fromStdString(dir.PathOf(std::string("pic/") + name)));
    }
  }

  TSetups& Open(std::optional<std::string> speedParameter = std::nullopt) {
    window = std::make_unique<TSetups>(game, dir.Path(), std::move(speedParameter), dir.PathOf("key/password.key"));
    return *window;
  }

  template <typename T>
  T* Child(const char* name) const {
    // findChild gives null for an unknown name and for a widget of another type. ASSERT macros
    // need a void function, so the failure is only recorded here and the caller receives the null.
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // Line n (1-based) of setup.dat, without its line end.
  std::string Line(int n) const {
    // Opened anew on each call, so the result is what is on disk at that moment. A missing file or
    // too large an n gives a marker text that a test can compare. n must name a line ending in CR
    // LF, since its last byte is cut off unchecked.
    QFile file(QString::fromStdString(dir.PathOf("setup.dat")));
    if (!file.open(QIODevice::ReadOnly)) return "<no setup.dat>";
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (n > lines.size()) return "<short file>";
    return lines[n - 1].chopped(1).toStdString();  // the CR
  }

  // The order of these members matters: the QApplication must exist before any widget, the host is
  // handed to the game's constructor, and the window comes last so that it is destroyed first,
  // while its game and folder still exist.
  QApplication& app = test::App();
  TempGameDir dir;
  HeadlessHost host;
  Game game;
  std::unique_ptr<TSetups> window;
};

TEST_F(SettingsWindowTest, EveryControlWithItsCaption) {
  TSetups& w = Open();
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Настройки"));
  EXPECT_EQ(w.size(), QSize(504, 631));  // the keys, then the sound and the controller
  EXPECT_EQ(w.minimumSize(), w.maximumSize());

  const std::pair<const char*, const char*> labels[] = {
      {"Label1", "Общая скорость игры:"}, {"Label2", "FASTPOKE"},   {"Label3", "SLOWPOKE"},
      {"Label4", "Сочетания клавиш:"},    {"Label5", "Вверх"},      {"Label8", "Влево"},
      {"Label9", "Для магии:"},           {"Label10", "Закл.1"},    {"Label14", "Закл.5"},
      {"Label15", "Для оружия:"},         {"Label16", "Оруж.1"},    {"Label25", "Оруж.10"},
      {"Label26", "Если вылазит Num <...> там где вы его не ставили - это визуальный глюк."},
      {"Label27", "Работать все должно правильно. Позже будет исправлено."},
  };
  for (const auto& [name, text] : labels) {
    if (QLabel* label = Child<QLabel>(name)) {
      EXPECT_EQ(label->text(), QString::fromUtf8(text)) << name;
    }
  }

  QSlider* slider = Child<QSlider>("TrackBar1");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->minimum(), 40);
  EXPECT_EQ(slider->maximum(), 500);
  EXPECT_EQ(slider->tickInterval(), 20);
  EXPECT_EQ(slider->value(), 70);

  // The 19 key boxes show the default keys.
  const char* const keyTexts[] = {"Стрелка вверх", "Стрелка вправо", "Стрелка вниз", "Стрелка влево",
                                  "Начало",        "Стр. вверх",     "Стр. вниз",    "Конец",
                                  "Вставка",       "1",              "2",            "3",
                                  "4",             "5",              "6",            "7",
                                  "8",             "9",              "0"};
  // Boxes 1 to 4 are the directions, 5 to 9 the spells and 10 to 19 the weapons. The fifth
  // direction key has no box, so 20 keys make 19 boxes.
  for (int i = 0; i < 19; ++i) {
    const std::string name = "HotKey" + std::to_string(i + 1);
    if (KeyBox* box = Child<KeyBox>(name.c_str())) {
      EXPECT_EQ(box->text(), QString::fromUtf8(keyTexts[i])) << name;
    }
  }

  // Ten lists of the seven weapon names; list n shows kind n - 1 up to 7.
  for (int i = 0; i < 10; ++i) {
    const std::string name = "ComboBox" + std::to_string(i + 1);
    QComboBox* list = Child<QComboBox>(name.c_str());
    if (list == nullptr) continue;
    ASSERT_EQ(list->count(), 7) << name;
    for (int k = 0; k < 7; ++k)
      EXPECT_EQ(list->itemText(k), QStringFromCp1251(TypeName(*game.catalogue, 2, k))) << name;
    EXPECT_FALSE(list->itemText(0).isEmpty());
    EXPECT_EQ(list->currentIndex(), i < 7 ? i : 0) << name;
  }

  // A window never shown never writes the file.
  window.reset();
  EXPECT_EQ(Line(1), "<no setup.dat>");
}

// The speed of 20 lies below the slider's minimum of 40. The window keeps 20 as its interval,
// QSlider limits its own value to 40, and closing saves the slider's value, so file and running
// game then differ.
TEST_F(SettingsWindowTest, ASpeedBelowTheSliderRunsAsReadAndTheSliderValueIsWritten) {
  dir.Write("setup.dat", FileWith("20"));
  TSetups& w = Open();
  EXPECT_FALSE(w.ReadError().has_value());
  EXPECT_EQ(w.Interval(), 20);
  EXPECT_EQ(Child<QSlider>("TrackBar1")->value(), 40);
  EXPECT_EQ(w.Setup().lobby.name, "Reader");
  EXPECT_EQ(w.Setup().lobby.password, "secret");
  EXPECT_TRUE(w.Setup().lobby.friendlyFire);
  EXPECT_EQ(Line(1), "20");  // reading never writes

  QSignalSpy openChanged(&w, &TSetups::openChanged);
  w.show();
  EXPECT_TRUE(w.IsOpen());
  w.close();
  EXPECT_FALSE(w.IsOpen());
  ASSERT_EQ(openChanged.size(), 2);
  EXPECT_TRUE(openChanged[0][0].toBool());
  EXPECT_FALSE(openChanged[1][0].toBool());

  EXPECT_EQ(Line(1), "40");
  EXPECT_EQ(w.Interval(), 20);  // the game keeps its speed until the slider moves
  // Without a lobby the values read go back into the file.
  EXPECT_EQ(Line(6), "32");
  EXPECT_EQ(Line(22), "Reader");
  EXPECT_EQ(Line(24), "host:4001");
  EXPECT_EQ(Line(25), "1");
  EXPECT_EQ(Line(26), "0");
  EXPECT_EQ(ReadSetupFile(dir.Path(), dir.PathOf("key/password.key")).setup.lobby.password, "secret");
}

// The sound's slider and box and the controller's lists change the options
// at once and reach options.ini when the window closes; setup.dat keeps its
// 26 lines. A settings folder that does not exist yet is made.
TEST_F(SettingsWindowTest, SoundAndControllerOptions) {
  dir.Write("options.ini", "[sound]\nvolume=40\n[gamepad]\nb=21\n");
  const std::string folder = dir.PathOf("user/quorvex");
  // Built without Open because the last argument names a settings folder apart from the game
  // folder. Both options.ini and setup.dat are written there, and the options.ini in the game
  // folder is ignored, so the volume starts at 80 and not 40.
  window = std::make_unique<TSetups>(game, dir.Path(), std::nullopt, dir.PathOf("key/password.key"), nullptr, folder);
  TSetups& w = *window;
  auto* volume = Child<QSlider>("VolumeBar");
  auto* mute = Child<QCheckBox>("MuteBox");
  EXPECT_EQ(volume->value(), 80) << "the options of another folder are not read";
  EXPECT_FALSE(mute->isChecked());
  EXPECT_EQ(Child<QLabel>("SoundLabel")->text(), QString::fromUtf8("Громкость звука:"));
  EXPECT_EQ(mute->text(), QString::fromUtf8("Без звука"));
  EXPECT_EQ(Child<QLabel>("PadName1")->text(), QStringLiteral("B"));
  EXPECT_EQ(Child<QLabel>("PadName4")->text(), QString::fromUtf8("Назад"));
  EXPECT_EQ(Child<QLabel>("PadName5")->text(), QString::fromUtf8("Старт"));
  auto* b = Child<QComboBox>("PadBox1");
  // Entry 0 is the dash, so action a sits at index a + 1. This is why the test selects
  // PadNextWeapon + 1 and then expects PadNextWeapon.
  ASSERT_EQ(b->count(), PadActionCount + 1);
  EXPECT_EQ(b->itemText(0), QString::fromUtf8("—"));
  EXPECT_EQ(b->itemText(5), QString::fromUtf8("На месте"));
  EXPECT_EQ(b->currentText(), QString::fromUtf8("Оруж.3"));

  QSignalSpy sound(&w, &TSetups::soundChanged);
  QSignalSpy pad(&w, &TSetups::padChanged);
  volume->setValue(30);
  mute->setChecked(true);
  b->setCurrentIndex(PadNextWeapon + 1);
  // Each signal carries volume and mute together, so the second one, caused by the mute box, still
  // has to report the 30.
  ASSERT_EQ(sound.size(), 2);
  EXPECT_EQ(sound[1][0].toInt(), 30);
  EXPECT_TRUE(sound[1][1].toBool());
  EXPECT_EQ(pad.size(), 1);
  EXPECT_EQ(w.Options().pad.actions[static_cast<size_t>(PadControl::B)], PadNextWeapon);

  w.show();
  w.close();
  const GameOptions written = ReadOptionsFile(folder);
  EXPECT_EQ(written.volume, 30);
  EXPECT_TRUE(written.muted);
  EXPECT_EQ(written.pad.actions[static_cast<size_t>(PadControl::B)], PadNextWeapon);
  QFile setup(QString::fromStdString(folder + "/setup.dat"));
  ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
  EXPECT_EQ(setup.readAll().count("\r\n"), 26);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.PathOf("setup.dat")))) << "the game folder stays as it was";

  // The window is already closed here, so SetScale has to save the scale itself.
  w.SetScale(2);
  EXPECT_EQ(ReadOptionsFile(folder).scale, 2);
}

TEST_F(SettingsWindowTest, TheSliderSetsTheIntervalAtOnce) {
  TSetups& w = Open("250");
  EXPECT_EQ(w.Interval(), 250);
  QSignalSpy intervalChanged(&w, &TSetups::intervalChanged);
  Child<QSlider>("TrackBar1")->setValue(600);
  EXPECT_EQ(w.Interval(), 500);
  ASSERT_EQ(intervalChanged.size(), 1);
  EXPECT_EQ(intervalChanged[0][0].toInt(), 500);

  // The lobby's speed does not move the slider: closing writes the slider.
  w.SetInterval(90);
  EXPECT_EQ(w.Interval(), 90);
  EXPECT_EQ(intervalChanged.size(), 2);
  w.show();
  // Rejecting the dialog saves just as closing does, and the file gets the slider's 500, not the
  // 90 in force.
  w.reject();  // Esc
  EXPECT_EQ(Line(1), "500");
}

TEST_F(SettingsWindowTest, AKeyPressInABoxBecomesTheShortcut) {
  TSetups& w = Open();
  QSignalSpy keysChanged(&w, &TSetups::keysChanged);
  KeyBox* up = Child<KeyBox>("HotKey1");
  KeyBox* spell2 = Child<KeyBox>("HotKey6");
  KeyBox* weapon10 = Child<KeyBox>("HotKey19");
  QTest::keyClick(up, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(spell2, Qt::Key_F2, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyClick(weapon10, Qt::Key_Q);
  QTest::keyClick(weapon10, Qt::Key_Shift, Qt::ShiftModifier);  // a lone modifier is no key
  QTest::keyClick(weapon10, Qt::Key_Escape);                    // the box takes Esc, not the window

  EXPECT_EQ(up->text(), QString::fromUtf8("Shift+Стрелка вверх"));
  EXPECT_EQ(w.Keys().DirectionKeys, (std::array<uint16_t, 5>{8230, 39, 40, 37, 13}));
  EXPECT_EQ(w.Keys().SpellKeys[1], 16384 + 32768 + 0x71);
  EXPECT_EQ(w.Keys().WeaponKeys[9], 27);
  // Five key presses give four signals, as the lone Shift changes nothing. Weapon 10 counts twice,
  // for Q and for Esc.
  EXPECT_EQ(keysChanged.size(), 4);

  w.show();
  w.close();
  EXPECT_EQ(Line(2), "8230");
  EXPECT_EQ(Line(6), "13");  // the in-place key has no box and keeps its value
  EXPECT_EQ(Line(8), "49265");
  EXPECT_EQ(Line(21), "27");
}

// Showing the window ties the lists to the player. Before that a change stays in the window; on
// showing, the lists are filled from weapon_slots, and a later change goes straight into the slot
// of the same index.
TEST_F(SettingsWindowTest, TheListsChangeTheLocalPlayersWeaponsOnlyOnceShown) {
  TPlayer player;
  player.weapon_slots = {6, 5, 4, 3, 2, 1, 12, 9, 8, 7};
  game.LocalPlayer = &player;
  TSetups& w = Open();
  QComboBox* third = Child<QComboBox>("ComboBox3");
  third->setCurrentIndex(0);
  EXPECT_EQ(player.weapon_slots[2], 4) << "a list changed the player before the window was shown";

  w.show();
  // Kinds 0 to 6 select their own entry, the values 9, 8 and 7 show entry 0, and 12 clears the
  // selection, which Qt reports as -1.
  const int expected[] = {6, 5, 4, 3, 2, 1, -1, 0, 0, 0};  // slot 7 holds no weapon kind
  for (int i = 0; i < 10; ++i) {
    const std::string name = "ComboBox" + std::to_string(i + 1);
    EXPECT_EQ(Child<QComboBox>(name.c_str())->currentIndex(), expected[i]) << name;
  }
  // Filling the lists must not write back, or merely opening the window would turn the slots
  // holding 12, 9, 8 and 7 into -1 and 0.
  EXPECT_EQ(player.weapon_slots, (std::array<int32_t, 10>{6, 5, 4, 3, 2, 1, 12, 9, 8, 7}));

  third->setCurrentIndex(5);
  Child<QComboBox>("ComboBox10")->setCurrentIndex(2);
  EXPECT_EQ(player.weapon_slots, (std::array<int32_t, 10>{6, 5, 5, 3, 2, 1, 12, 9, 8, 2}));
  w.close();

  // Without a local player the lists keep what they show.
  game.LocalPlayer = nullptr;
  w.show();
  EXPECT_EQ(third->currentIndex(), 5);
  third->setCurrentIndex(1);
  EXPECT_EQ(player.weapon_slots[2], 5);
}

TEST_F(SettingsWindowTest, TheSpeedPictureBlendsFastOverSlowWithTheKeyColourShowingThrough) {
  const QImage slow(QString::fromStdString(dir.PathOf("pic/slowpoke.bmp")));
  const QImage fast(QString::fromStdString(dir.PathOf("pic/fastpoke.bmp")));
  ASSERT_FALSE(slow.isNull());
  ASSERT_EQ(slow.size(), fast.size());
  TSetups& w = Open();
  QSlider* slider = Child<QSlider>("TrackBar1");
  w.show();
  const QColor ground = w.palette().color(QPalette::Window);

  // At the slider's ends the blend is purely one picture, so the window can be compared with the
  // source file without any arithmetic.
  for (const auto& [position, picture] : {std::pair{40, &fast}, std::pair{500, &slow}}) {
    slider->setValue(position);
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int keyed = 0, wrong = 0;
    for (int y = 0; y < slow.height(); ++y) {
      for (int x = 0; x < slow.width(); ++x) {
        const QRgb source = picture->pixel(x, y) | 0xFF000000u;
        const bool key = source == SpeedPictureKey;
        keyed += key;
        const QRgb expected = key ? ground.rgb() : source;
        const QRgb got = shown.pixel(300 + x, 10 + y);
        // Only the first five differing pixels are reported, which keeps the output short when the
        // whole picture is off.
        if (got != expected && wrong++ < 5)
          ADD_FAILURE() << "slider " << position << ", pixel (" << x << ", " << y << "): got " << std::hex << got
                        << ", expected " << expected;
      }
    }
    EXPECT_GT(keyed, 0) << "the picture has no key colour to show through";
    // SpeedPicture itself still contains the key colour; the ground replaces it only when the
    // window is painted.
    EXPECT_EQ(w.SpeedPicture(), picture->convertToFormat(QImage::Format_RGB32)) << "slider " << position;
  }

  // Half way, each channel is the rounded mix.
  slider->setValue(270);
  // At 270 the opacity is 128, so fast weighs 128 and slow 127 of 255. Adding 127 before dividing
  // rounds to the nearest value: fast 200 over slow 101 gives 38554 / 255 = 151, where plain
  // division would give 150.
  const QRgb s = slow.pixel(50, 30), f = fast.pixel(50, 30), m = w.SpeedPicture().pixel(50, 30);
  EXPECT_EQ(qRed(m), (qRed(f) * 128 + qRed(s) * 127 + 127) / 255);
  EXPECT_EQ(qBlue(m), (qBlue(f) * 128 + qBlue(s) * 127 + 127) / 255);
}

// The expected values equal 255 * (500 - position) / 460, rounded, with positions outside 40 to
// 500 held at the ends. For 362 that is 76.5, so 77; for 20 it stays 255.
TEST(SpeedPictureOpacity, FollowsTheSlider) {
  const std::pair<int, int> cases[] = {{40, 255}, {500, 0}, {270, 128}, {362, 77}, {454, 26},
                                       {100, 222}, {20, 255}, {900, 0}};
  for (const auto& [position, opacity] : cases) EXPECT_EQ(SpeedPictureOpacity(position), opacity) << position;
}

TEST_F(SettingsWindowTest, ClosingWritesTheLobbyAsItIsThen) {
  TSetups& w = Open();
  LobbyFields lobby;
  // The function is called when the window writes and returns the lobby as it is then. The fields
  // are filled in only afterwards, so values fetched at this point would fail the test.
  w.SetLobbyFields([&lobby] { return lobby; });
  lobby.name = W("Новое имя");
  lobby.password = "pw";
  lobby.address = "10.1.2.3";
  lobby.rosterLocked = true;
  w.show();
  w.close();
  EXPECT_EQ(Line(22), W("Новое имя"));
  EXPECT_NE(Line(23), "pw");
  EXPECT_EQ(Line(24), "10.1.2.3");
  EXPECT_EQ(Line(25), "0");
  EXPECT_EQ(Line(26), "1");
  EXPECT_EQ(ReadSetupFile(dir.Path(), dir.PathOf("key/password.key")).setup.lobby.password, "pw");

  // Each closing writes again.
  lobby.name = "Third";
  w.show();
  w.close();
  EXPECT_EQ(Line(22), "Third");
}

// Reading stops at the bad third line. The speed 120 and the up key 87 before it are kept, and the
// rest has its defaults, such as 39 for the right key. The parameter "xyz" is no number and does
// not displace the 120.
TEST_F(SettingsWindowTest, ABadFileKeepsWhatWasReadAndTellsWhy) {
  dir.Write("setup.dat", "120\r\n87\r\nnot a key\r\n");
  TSetups& w = Open("xyz");
  ASSERT_TRUE(w.ReadError().has_value());
  EXPECT_NE(Utf8FromCp1251(w.ReadError()->what()).find("setup.dat"), std::string::npos);
  EXPECT_EQ(w.Interval(), 120);
  EXPECT_EQ(Child<QSlider>("TrackBar1")->value(), 120);
  EXPECT_EQ(Child<KeyBox>("HotKey1")->Shortcut(), 87);
  EXPECT_EQ(Child<KeyBox>("HotKey2")->Shortcut(), 39);
  EXPECT_EQ(w.Setup().lobby.name, "PlayerName");
}

TEST_F(SettingsWindowTest, WithoutTheSpeedPicturesThereIsNothingToDraw) {
  // One missing picture is enough to leave no blend, even though fastpoke.bmp is still there.
  QFile::remove(QString::fromStdString(dir.PathOf("pic/slowpoke.bmp")));
  TSetups& w = Open();
  w.show();
  Child<QSlider>("TrackBar1")->setValue(100);
  EXPECT_TRUE(w.SpeedPicture().isNull());
  EXPECT_FALSE(w.grab().isNull());
}

}  // namespace
}  // namespace quorvex
