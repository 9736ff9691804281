#include "ui/lobby_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

#include "core/render/catalogue_pictures.h"
#include "core/world/catalogue.h"
#include "core/world/text.h"
#include "net/headless_view.h"
#include "net/session.h"
#include "tests/game/scenario.h"
#include "tests/net/net_fixture.h"
#include "tests/ui/ui_support.h"

namespace quorvex {
namespace {

using nettest::PumpUntil;
using test::W;

// The headless view with the lobby's calls wired to the window, as the main
// window wires them.
struct LobbyView : HeadlessView {
  TMPForm* window = nullptr;
  std::vector<std::string> infos;  // the texts of the information boxes (Windows-1251)
  void LobbyChanged() override {
    HeadlessView::LobbyChanged();
    if (window != nullptr) window->Refresh();
  }
  void ShowInfoBox(const std::string&, const std::string& text) override { infos.push_back(text); }
};

// `count` ports in a row, each held by a server of the test: another program
// of the machine, as the game sees it. first is 0 when no such run was found.
struct TakenPorts {
  std::vector<std::unique_ptr<QTcpServer>> servers;
  uint16_t first = 0;

  explicit TakenPorts(int count) {
    for (int attempt = 0; attempt < 50 && first == 0; ++attempt) {
      QTcpServer probe;
      if (!probe.listen(QHostAddress::Any, 0) || probe.serverPort() + count > 65535) continue;
      const uint16_t start = probe.serverPort();
      probe.close();
      servers.clear();
      bool all = true;
      for (int i = 0; i < count && all; ++i) {
        servers.push_back(std::make_unique<QTcpServer>());
        all = servers.back()->listen(QHostAddress::Any, static_cast<uint16_t>(start + i));
      }
      if (all) first = start;
    }
  }
};

// Types text into a widget as key presses (QTest's key clicks take Latin-1
// only).
void Type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
  }
}

SessionOptions LoopbackOptions(int32_t port = 0) {
  SessionOptions options;
  options.port = port;
  options.manualTimers = true;
  return options;
}

// A session named "Host" with a one-map campaign open (the lobby's first
// showing) and the lobby window over it.
struct Lobby {
  QApplication& app = test::App();
  test::TempGameDir dir;
  LobbyView view;
  Game game{test::ShippedCatalogue(), view};
  Session session;
  TMPForm window;

  explicit Lobby(SessionOptions options = LoopbackOptions())
      : session(game, view, options), window(session, "localhost") {
    view.window = &window;
    dir.Write("map/room.mmc", nettest::OpenRoomCampaign());
    session.game.GameDir = dir.Path();
    session.game.ExeDigest = nettest::TestExeDigest();
    session.form.name = "Host";
    session.OpenCampaign(dir.PathOf("map/room.mmc"));
  }

  template <typename T>
  T* Find(const QString& name) {
    T* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  QLabel* Label(int slot) { return Find<QLabel>(QStringLiteral("StaticText%1").arg(slot + 1)); }
  QComboBox* List(int slot) { return Find<QComboBox>(QStringLiteral("ComboBoxEx%1").arg(slot + 1)); }
  QColor Ground(int slot) { return Label(slot)->palette().color(QPalette::Window); }

  // Clicks the host button and waits for the own client's slot.
  bool HostGame() {
    QTest::mouseClick(Find<QRadioButton>("RadioButton1"), Qt::LeftButton);
    return PumpUntil([&] { return Label(0)->text() == QStringLiteral("Host"); });
  }
};

TEST(LobbyWindow, ControlsCaptionsAndHints) {
  Lobby lobby;
  TMPForm& w = lobby.window;
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Настройки игры"));
  EXPECT_EQ(w.size(), QSize(655, 445));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());

  const struct {
    const char* name;
    const char* text;
  } captions[] = {
      {"RadioButton1", "Сервер/одиночная игра"},
      {"RadioButton2", "Клиент"},
      {"DoConnect", "Подключиться"},
      {"DoStart", "Начать игру"},
      {"CheckBox1", "Огонь по своим"},
      {"CheckBox2", "Запретить изменения"},
  };
  for (const auto& c : captions) {
    auto* button = lobby.Find<QAbstractButton>(c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(c.text)) << c.name;
  }
  EXPECT_EQ(lobby.Find<QGroupBox>("GroupBox1")->title(), QString::fromUtf8("Параметры игры"));
  EXPECT_EQ(lobby.Find<QLabel>("Label2")->text(), QString::fromUtf8("Режим игры:"));
  for (const char* label : {"Имя:", "Пароль:", "Цвет стороны:", "Скорость игры. Задержка в мс:"}) {
    bool found = false;
    for (const QLabel* l : w.findChildren<QLabel*>()) found = found || l->text() == QString::fromUtf8(label);
    EXPECT_TRUE(found) << label;
  }

  const struct {
    const char* name;
    const char* hint;
  } hints[] = {
      {"SpeedButton1", "Получить IP адрес и порт оф.сервера для этой карты"},
      {"DoConnect", "Отключиться и подключиться заново"},
      {"EditName", "Имя определяется игроком (максимум 16 символов)"},
      {"EditPassword", "Пароль устанавливается сервером"},
      {"ComboBoxEx0", "Выбор персонажа"},
      {"CheckBox2", "Запрещает игрокам изменять свои данные"},
      {"EditSpeed", "FASTPOKE = 40, SLOWPOKE = 400"},
  };
  for (const auto& h : hints) {
    EXPECT_EQ(lobby.Find<QWidget>(h.name)->toolTip(), QString::fromUtf8(h.hint)) << h.name;
  }

  EXPECT_EQ(lobby.Find<QLineEdit>("EditName")->maxLength(), 16);
  EXPECT_EQ(lobby.Find<QLineEdit>("EditPassword")->maxLength(), 64);
  EXPECT_EQ(lobby.Find<QLineEdit>("EditPassword")->echoMode(), QLineEdit::Password);

  auto* sides = lobby.Find<QComboBox>("SideList");
  const char* sideNames[] = {"Нет",        "Синий",     "Зеленый",      "Красный", "Желтый",
                             "Фиолетовый", "Оранжевый", "Ярко-красный", "Голубой"};
  ASSERT_EQ(sides->count(), 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(sides->itemText(i), QString::fromUtf8(sideNames[i]));
    EXPECT_FALSE(sides->itemIcon(i).isNull()) << i;
  }
  EXPECT_EQ(sides->currentIndex(), 1);  // "Синий"

  QStringList menu;
  for (const QAction* a : lobby.Find<QMenu>("PopupMenu1")->actions()) menu << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(menu, QString::fromUtf8("Удалить|Переименовать|-|(1) Синий|(2) Зеленый|(3) Красный|(4) Коричневый|"
                                    "(5) Фиолетовый|(6) Оранжевый|(7) Ярко-красный|(8) Голубой|-|Компьютер")
                      .split('|'));
}

// Where a map gives sides start points of their own (camps), the side list
// says where each side's camp lies.
TEST(LobbyWindow, TheSideListSaysWhereEachSidesCampIs) {
  Lobby lobby;
  const std::string level = scenario::CellLine({});
  lobby.dir.Write("map/camps.mmc", "Camps\r\nTwo camps.~\r\n#\r\n" + level + "#\r\n" + level +
                                       "S 1 0 3 3\r\nS 1 0 5 4\r\nS 2 1 36 21\r\nS 3 0 20 12\r\n"
                                       "S 4 0 20 2\r\nS 0 0 10 10\r\n$\r\n");
  lobby.session.OpenCampaign(lobby.dir.PathOf("map/camps.mmc"));
  lobby.window.Refresh();
  auto* sides = lobby.Find<QComboBox>("SideList");
  const char* expected[] = {"Нет",
                            "Синий — лагерь вверху слева, уровень 0",
                            "Зеленый — лагерь внизу справа, уровень 1",
                            "Красный — лагерь в центре, уровень 0",
                            "Желтый — лагерь вверху, уровень 0",
                            "Фиолетовый",
                            "Оранжевый",
                            "Ярко-красный",
                            "Голубой"};
  ASSERT_EQ(sides->count(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(sides->itemText(i), QString::fromUtf8(expected[i])) << i;
  EXPECT_EQ(sides->toolTip(), QString::fromUtf8(expected[1]));

  // A map of one level names no level; a map without camps names none.
  TMazeMaps one;
  one.levels.resize(1);
  one.starts = {TStartPoint{2, 30, 12, 0}, TStartPoint{2, 38, 12, 0}, TStartPoint{5, 1, 23, 0}};
  EXPECT_EQ(CampPlace(one, 2), QString::fromUtf8("справа"));
  EXPECT_EQ(CampPlace(one, 5), QString::fromUtf8("внизу слева"));
  EXPECT_EQ(CampPlace(one, 1), std::nullopt);
  EXPECT_EQ(CampPlace(one, 0), std::nullopt);
  lobby.session.OpenCampaign(lobby.dir.PathOf("map/room.mmc"));
  lobby.window.Refresh();
  EXPECT_EQ(sides->itemText(1), QString::fromUtf8("Синий"));
}

TEST(LobbyWindow, ModeButtonsFromFirstShowingToHost) {
  Lobby lobby;
  auto* host = lobby.Find<QRadioButton>("RadioButton1");
  auto* client = lobby.Find<QRadioButton>("RadioButton2");
  auto* ip = lobby.Find<QLineEdit>("EditIP");
  auto* lookup = lobby.Find<QToolButton>("SpeedButton1");
  auto* connect = lobby.Find<QPushButton>("DoConnect");
  auto* start = lobby.Find<QPushButton>("DoStart");
  auto* speed = lobby.Find<QLineEdit>("EditSpeed");
  auto* fire = lobby.Find<QCheckBox>("CheckBox1");
  auto* locked = lobby.Find<QCheckBox>("CheckBox2");
  const auto expectClientControls = [&] {
    EXPECT_FALSE(ip->isHidden());
    EXPECT_FALSE(lookup->isHidden());
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(speed->isReadOnly());
    EXPECT_FALSE(fire->isEnabled());
    EXPECT_FALSE(locked->isEnabled());
  };

  // The first showing: client mode, no connection, neither button marked.
  lobby.window.show();
  EXPECT_EQ(lobby.session.form.mode, LobbyMode::None);
  EXPECT_FALSE(host->isChecked());
  EXPECT_FALSE(client->isChecked());
  EXPECT_FALSE(lobby.session.game.IsHost);
  expectClientControls();

  QTest::mouseClick(client, Qt::LeftButton);
  EXPECT_EQ(lobby.session.form.mode, LobbyMode::Client);
  EXPECT_TRUE(client->isChecked());
  EXPECT_FALSE(host->isChecked());
  expectClientControls();
  // A second click on the marked button keeps it marked.
  QTest::mouseClick(client, Qt::LeftButton);
  EXPECT_TRUE(client->isChecked());

  // Only a host opens the slot menu.
  QTest::mouseClick(lobby.Label(0), Qt::LeftButton);
  EXPECT_FALSE(lobby.Find<QMenu>("PopupMenu1")->isVisible());

  QSignalSpy labels(&lobby.window, &TMPForm::slotLabelChanged);
  ASSERT_TRUE(lobby.HostGame());
  EXPECT_TRUE(lobby.session.ServerListening());
  EXPECT_TRUE(host->isChecked());
  EXPECT_FALSE(client->isChecked());
  EXPECT_TRUE(ip->isHidden());
  EXPECT_TRUE(lookup->isHidden());
  EXPECT_FALSE(connect->isEnabled());
  EXPECT_TRUE(start->isEnabled());
  EXPECT_FALSE(speed->isReadOnly());
  EXPECT_TRUE(fire->isEnabled());
  EXPECT_TRUE(locked->isEnabled());
  EXPECT_EQ(lobby.Ground(0), QColor(0, 0, 255));  // side 1, blue
  EXPECT_EQ(lobby.Label(1)->text(), QString::fromUtf8("<пусто>"));

  // Every redraw announces all sixteen labels; the last one names the host.
  ASSERT_GE(labels.size(), 16);
  bool announced = false;
  for (const QList<QVariant>& call : labels) {
    if (call[0].toInt() == 0 && call[1].toString() == QStringLiteral("Host")) {
      announced = call[2].value<QRgb>() == qRgb(0, 0, 255);
    }
  }
  EXPECT_TRUE(announced);

  // The host's option box goes out with the roster and comes back marked.
  QTest::mouseClick(locked, Qt::LeftButton);
  EXPECT_TRUE(lobby.session.form.noChanges);
  ASSERT_TRUE(PumpUntil([&] { return (lobby.session.received.flags & StateNoChanges) != 0; }));
  EXPECT_TRUE(locked->isChecked());
  EXPECT_FALSE(fire->isChecked());
}

TEST(LobbyWindow, RosterBeyondSlotCountIsEmptyOnBlack) {
  Lobby lobby;
  LobbyState& s = lobby.session.received;
  s.slot_count = 3;
  s.names = {"Ann", "Bob", W("Вера"), "stale", "stale"};
  s.sides = {1, 2, 8, 4, 5};
  s.chars = {1, 2, 999, 3, 4};
  const int changes = lobby.view.lobbyChanges;
  lobby.window.Refresh();
  EXPECT_EQ(lobby.view.lobbyChanges, changes);  // showing values calls no handler

  const struct {
    QString name;
    QColor ground;
    int character;
  } shown[] = {
      {QStringLiteral("Ann"), QColor(0, 0, 255), 1},
      {QStringLiteral("Bob"), QColor(0, 128, 0), 2},
      {QString::fromUtf8("Вера"), QColor(0, 0xE8, 0xE8), 0},  // a character beyond the list
  };
  for (int slot = 0; slot < MaxSlots; ++slot) {
    SCOPED_TRACE(slot);
    const bool used = slot < 3;
    EXPECT_EQ(lobby.Label(slot)->text(), used ? shown[slot].name : QString::fromUtf8("<пусто>"));
    EXPECT_EQ(lobby.Ground(slot), used ? shown[slot].ground : QColor(Qt::black));
    EXPECT_EQ(lobby.Label(slot)->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(lobby.List(slot)->currentIndex(), used ? shown[slot].character : 0);
  }

  // A side without a colour leaves the label's colour as it was.
  s.sides[0] = 9;
  lobby.window.Refresh();
  EXPECT_EQ(lobby.Ground(0), QColor(0, 0, 255));
}

TEST(LobbyWindow, SlotMenuMarksAndSetsTheSide) {
  Lobby lobby;
  lobby.window.show();
  ASSERT_TRUE(lobby.HostGame());
  auto* menu = lobby.Find<QMenu>("PopupMenu1");
  QTest::mouseClick(lobby.Label(0), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return menu->isVisible(); }));
  std::vector<bool> marked;
  for (int k = 1; k <= 8; ++k) marked.push_back(lobby.Find<QAction>(QStringLiteral("N%1").arg(k))->isChecked());
  EXPECT_EQ(marked, (std::vector<bool>{true, false, false, false, false, false, false, false}));

  lobby.Find<QAction>("N4")->trigger();
  menu->hide();
  EXPECT_EQ(lobby.session.roster.sides[0], 4);
  ASSERT_TRUE(PumpUntil([&] { return lobby.session.received.sides[0] == 4; }));
  EXPECT_EQ(lobby.Ground(0), QColor(0x80, 0x80, 0));  // olive
}

// The host gives a free slot to a computer player of a chosen skill from the
// slot menu: it takes a side other than the host's, shows in the roster, gets
// a figure when the game starts and moves it; "Удалить" takes it out again.
TEST(LobbyWindow, AFreeSlotGoesToAComputerPlayerWhoPlays) {
  Lobby lobby;
  lobby.window.show();
  ASSERT_TRUE(lobby.HostGame());
  auto* menu = lobby.Find<QMenu>("PopupMenu1");
  auto* computerItem = lobby.Find<QMenu>("ComputerMenu")->menuAction();
  const auto openMenuOn = [&](int slot) {
    QTest::mouseClick(lobby.Label(slot), Qt::LeftButton);
    return PumpUntil([&] { return menu->isVisible(); });
  };
  QStringList skills;
  for (const QAction* a : lobby.Find<QMenu>("ComputerMenu")->actions()) skills << a->text();
  EXPECT_EQ(skills, QString::fromUtf8("Новичок|Боец|Мастер").split('|'));

  ASSERT_TRUE(openMenuOn(0));  // the host's own slot is taken
  EXPECT_FALSE(computerItem->isEnabled());
  menu->hide();
  ASSERT_TRUE(openMenuOn(2));
  EXPECT_TRUE(computerItem->isEnabled());
  lobby.Find<QAction>("NComputer3")->trigger();
  menu->hide();
  const ComputerPlayer* computer = lobby.session.ComputerAt(2);
  ASSERT_NE(computer, nullptr);
  EXPECT_EQ(computer->skill, ComputerSkill::Master);
  const int side = lobby.session.roster.sides[2];
  EXPECT_GE(side, 1);
  EXPECT_NE(side, lobby.session.roster.sides[0]);
  ASSERT_TRUE(PumpUntil([&] { return lobby.Label(2)->text() == QString::fromUtf8("Компьютер 3"); }));
  ASSERT_TRUE(openMenuOn(2));  // now taken
  EXPECT_FALSE(computerItem->isEnabled());
  menu->hide();

  // "Удалить" frees the slot; a second computer player takes it again.
  ASSERT_TRUE(openMenuOn(2));
  lobby.Find<QAction>("NDelete")->trigger();
  menu->hide();
  EXPECT_EQ(lobby.session.ComputerAt(2), nullptr);
  EXPECT_EQ(lobby.session.roster.sides[2], 0);
  ASSERT_TRUE(openMenuOn(2));
  lobby.Find<QAction>("NComputer2")->trigger();
  menu->hide();
  ASSERT_NE(lobby.session.ComputerAt(2), nullptr);

  QTest::mouseClick(lobby.Find<QPushButton>("DoStart"), Qt::LeftButton);
  Game& g = lobby.session.game;
  ASSERT_TRUE(PumpUntil([&] { return g.GameRunning && FindPlayer(g, 2) != nullptr; }));
  const TMazeObject* figure = g.objects.Get(FindPlayer(g, 2)->obj);
  ASSERT_NE(figure, nullptr);
  const int x = figure->x, y = figure->y;
  // The lobby's timers are driven by hand here: each call is one tick.
  bool moved = false;
  for (int tick = 0; tick < 200 && !moved; ++tick) {
    lobby.session.Timer1Timer(true);
    QCoreApplication::processEvents();
    const TMazeObject* now = FindPlayer(g, 2) ? g.objects.Get(FindPlayer(g, 2)->obj) : nullptr;
    moved = now != nullptr && (now->x != x || now->y != y);
  }
  EXPECT_TRUE(moved) << "the computer player's figure never moved from " << x << " " << y << " in "
                     << g.TickCount << " ticks";
}

TEST(LobbyWindow, CharacterListsShowGroupZeroWithIcons) {
  Lobby lobby;
  const std::vector<TMazeType>& types = lobby.session.game.catalogue->ObjectTypes.at(0);
  ASSERT_FALSE(types.empty());
  for (int list = 0; list <= MaxSlots; ++list) {
    auto* box = lobby.Find<QComboBox>(QStringLiteral("ComboBoxEx%1").arg(list));
    ASSERT_EQ(box->count(), static_cast<int>(types.size())) << list;
    EXPECT_EQ(box->currentIndex(), 0);
  }
  auto* own = lobby.Find<QComboBox>("ComboBoxEx0");
  int opaque = 0, clear = 0;
  for (size_t i = 0; i < types.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(own->itemText(static_cast<int>(i)), QStringFromCp1251(types[i].name));
    const QImage icon = own->itemIcon(static_cast<int>(i)).pixmap(16, 16).toImage().convertToFormat(
        QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(16, 16));
    const QImage sheet =
        SheetOf(*lobby.session.game.catalogue, 0, static_cast<int64_t>(i)).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const QRgb want = sheet.pixel(x, y);
        const QRgb got = icon.pixel(x, y);
        if ((want & 0xFFFFFF) == 0) {
          ++clear;
          EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
        } else {
          ++opaque;
          EXPECT_EQ(got, want) << x << "," << y;
        }
      }
    }
  }
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
}

TEST(LobbyWindow, EditsReachTheFormAndTheHost) {
  Lobby lobby;
  lobby.window.show();
  QTest::mouseClick(lobby.Find<QRadioButton>("RadioButton2"), Qt::LeftButton);
  QTest::keyClicks(lobby.Find<QLineEdit>("EditIP"), "10.0.0.5:4100");
  QTest::keyClicks(lobby.Find<QLineEdit>("EditPassword"), "secret");
  QTest::keyClicks(lobby.Find<QLineEdit>("EditSpeed"), "5");  // read-only on a client
  EXPECT_EQ(lobby.session.form.address, "10.0.0.5:4100");
  EXPECT_EQ(lobby.session.form.password, "secret");
  EXPECT_EQ(lobby.session.form.speedText, "70");

  lobby.session.form.password.clear();
  ASSERT_TRUE(lobby.HostGame());
  auto* name = lobby.Find<QLineEdit>("EditName");
  name->clear();
  Type(name, QString::fromUtf8("Вася"));
  EXPECT_EQ(lobby.session.form.name, W("Вася"));
  lobby.Find<QComboBox>("ComboBoxEx0")->setCurrentIndex(2);
  lobby.Find<QComboBox>("SideList")->setCurrentIndex(3);
  EXPECT_EQ(lobby.session.form.character, 2);
  EXPECT_EQ(lobby.session.form.side, 3);
  // Each change says hello again: the host's roster and the window follow.
  ASSERT_TRUE(PumpUntil([&] {
    const LobbyState& s = lobby.session.received;
    return s.names[0] == W("Вася") && s.chars[0] == 2 && s.sides[0] == 3;
  }));
  EXPECT_EQ(lobby.Label(0)->text(), QString::fromUtf8("Вася"));
  EXPECT_EQ(lobby.List(0)->currentIndex(), 2);

  // The host's own roster list sets the slot's character.
  lobby.List(0)->setCurrentIndex(4);
  EXPECT_EQ(lobby.session.roster.chars[0], 4);
  ASSERT_TRUE(PumpUntil([&] { return lobby.session.received.chars[0] == 4; }));
}

// The host's speed box is applied when its editing is finished, within the
// settings slider's 40..500 ms; nothing half-typed runs the game, and no
// number wraps in the 16 bits it is sent in.
TEST(LobbyWindow, SpeedBoxTakesEffectWhenEditingIsFinished) {
  Lobby lobby;
  lobby.window.show();
  ASSERT_TRUE(lobby.HostGame());
  Session& s = lobby.session;
  auto* speed = lobby.Find<QLineEdit>("EditSpeed");
  ASSERT_EQ(speed->text(), QStringLiteral("70"));
  ASSERT_EQ(s.received.speed, 70);

  // Typing 100 over the selected 70: while typing the game keeps its speed
  // and the box keeps what is typed.
  speed->setFocus();
  speed->selectAll();
  for (const char* typed : {"1", "10", "100"}) {
    QTest::keyClicks(speed, QString::fromLatin1(typed).right(1));
    nettest::PumpFor(100);
    EXPECT_EQ(speed->text(), QString::fromLatin1(typed));
    EXPECT_EQ(s.received.speed, 70) << "after typing " << typed;
    EXPECT_EQ(s.game.machine.Speed, 70) << "after typing " << typed;
  }
  QTest::keyClick(speed, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return s.received.speed == 100; }));
  EXPECT_EQ(s.game.machine.Speed, 100);
  EXPECT_EQ(speed->text(), QStringLiteral("100"));
  EXPECT_TRUE(lobby.window.isVisible());

  const struct {
    const char* typed;
    int speed;
  } cases[] = {
      {"1000", 500},            // slower than the slider goes
      {"30", 40},               // faster than the slider goes
      {"250", 250},
      {"70000", 500},           // would be 4464 in 16 bits
      {"41248", 500},
      {"99999999999999", 500},  // beyond any integer type the box knows
      {"-5", 40},
      {" 120 ", 120},
      {"fast", 120},            // no number: the box goes back to the speed it had
      {"", 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    speed->selectAll();
    QTest::keyClick(speed, Qt::Key_Backspace);
    QTest::keyClicks(speed, QString::fromLatin1(c.typed));
    QTest::keyClick(speed, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return s.received.speed == c.speed; })) << "got " << s.received.speed;
    nettest::PumpFor(50);
    EXPECT_EQ(s.received.speed, c.speed);
    EXPECT_EQ(s.game.machine.Speed, c.speed);
    EXPECT_EQ(speed->text(), QString::number(c.speed));
  }
}

TEST(LobbyWindow, ClosingBeforeAGameEndsTheProgram) {
  for (const bool running : {false, true}) {
    Lobby lobby;
    QSignalSpy quit(&lobby.window, &TMPForm::quitRequested);
    lobby.window.show();
    lobby.session.game.GameRunning = running;
    lobby.window.close();
    EXPECT_FALSE(lobby.window.isVisible());
    EXPECT_EQ(quit.size(), running ? 0 : 1) << running;
  }
  // Ctrl+Q, the main window's "Выход", closes the lobby too; Escape does not.
  Lobby lobby;
  QSignalSpy quit(&lobby.window, &TMPForm::quitRequested);
  lobby.window.show();
  QTest::keyClick(&lobby.window, Qt::Key_Escape);
  EXPECT_TRUE(lobby.window.isVisible());
  QTest::keyClick(lobby.Find<QLineEdit>("EditName"), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(lobby.window.isVisible());
  EXPECT_EQ(quit.size(), 1);
}

// The lobby waits as a modal dialog does, but the main window stays open to
// input: its close button and "Выход" must end the program while the lobby
// is up.
TEST(LobbyWindow, WaitsWithoutBlockingTheMainWindow) {
  Lobby lobby;
  QWidget main;
  main.show();
  int result = -2;
  bool blocked = true;
  QTimer::singleShot(0, &lobby.window, [&] {
    blocked = QApplication::activeModalWidget() != nullptr;
    lobby.window.accept();
  });
  result = lobby.window.exec();
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_FALSE(blocked);
  EXPECT_FALSE(lobby.window.isVisible());
}

// The server's port and the twenty after it are all taken: the box says so
// and what to do, and the lobby is left in a state it can go on from.
TEST(LobbyWindow, HandlerErrorIsShownInABox) {
  auto taken = std::make_unique<TakenPorts>(21);
  ASSERT_NE(taken->first, 0);
  const uint16_t port = taken->first;
  Lobby lobby(LoopbackOptions(port));
  lobby.window.show();
  auto* host = lobby.Find<QRadioButton>("RadioButton1");
  auto* start = lobby.Find<QPushButton>("DoStart");
  QString caption, text;
  test::AnswerNextDialog([&](QWidget* dialog) {
    caption = dialog->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) text = box->text();
    dialog->close();
  });
  QTest::mouseClick(host, Qt::LeftButton);
  EXPECT_EQ(caption, QString::fromUtf8("Ошибка"));
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("Не удается открыть порт сервера: %1").arg(port)))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("четвертым параметром командной строки"))) << text.toStdString();
  EXPECT_FALSE(lobby.session.ServerListening());
  // No half host: neither mode is marked and "Начать игру" is off.
  EXPECT_EQ(lobby.session.form.mode, LobbyMode::None);
  EXPECT_FALSE(lobby.session.game.IsHost);
  EXPECT_FALSE(host->isChecked());
  EXPECT_FALSE(start->isEnabled());

  // The port freed, host mode is chosen again and works.
  taken.reset();
  ASSERT_TRUE(lobby.HostGame());
  EXPECT_EQ(lobby.session.ServerPort(), port);
  EXPECT_TRUE(host->isChecked());
  EXPECT_TRUE(start->isEnabled());
}

// Another program on the game's port: the server opens on the next free one,
// says so, and the game is set up and started as on its own port.
TEST(LobbyWindow, ATakenPortGivesWayToTheNextFreeOne) {
  TakenPorts taken(1);
  ASSERT_NE(taken.first, 0);
  Lobby lobby(LoopbackOptions(taken.first));
  lobby.window.show();
  // No error box: one would be closed here and named below.
  QString box;
  QPointer<QTimer> closeBox = test::AnswerNextDialog([&](QWidget* dialog) {
    box = dialog->windowTitle();
    dialog->close();
  });
  ASSERT_TRUE(lobby.HostGame());
  EXPECT_EQ(box, QString());
  delete closeBox;
  const uint16_t port = lobby.session.ServerPort();
  EXPECT_GT(port, taken.first);
  EXPECT_LE(port, taken.first + 20);
  ASSERT_EQ(lobby.view.infos.size(), 1u);
  const QString info = QStringFromCp1251(lobby.view.infos[0]);
  EXPECT_TRUE(info.startsWith(QString::fromUtf8("Порт %1 занят другой программой, поэтому сервер открыт на порту %2.")
                                  .arg(taken.first)
                                  .arg(port)))
      << info.toStdString();
  auto* start = lobby.Find<QPushButton>("DoStart");
  EXPECT_TRUE(start->isEnabled());
  QTest::mouseClick(start, Qt::LeftButton);
  EXPECT_TRUE(PumpUntil([&] { return lobby.session.game.GameRunning && lobby.session.game.LocalPlayer != nullptr; }));
}

// "Начать игру" with the own client alone begins a single-player game, which
// nobody else can join: from then on its server listens on the loopback
// address only, on the same port. With another player it stays open to the
// network, where the others reach it.
TEST(LobbyWindow, ASinglePlayerGameListensOnTheLoopbackAddressOnly) {
  for (const bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "alone" : "with a guest");
    Lobby lobby;
    lobby.window.show();
    ASSERT_TRUE(lobby.HostGame());
    const uint16_t port = lobby.session.ServerPort();
    EXPECT_EQ(lobby.session.ServerAddress(), QHostAddress(QHostAddress::Any));
    std::unique_ptr<nettest::Instance> guest;
    if (!alone) {
      guest = std::make_unique<nettest::Instance>(lobby.dir.Path(), lobby.dir.PathOf("map/room.mmc"),
                                                  SessionOptions{}, "Guest");
      guest->Join(lobby.session);
      ASSERT_TRUE(PumpUntil([&] { return lobby.session.received.slot_count == 2; }));
    }
    QTest::mouseClick(lobby.Find<QPushButton>("DoStart"), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return lobby.session.game.GameRunning; }));
    EXPECT_EQ(lobby.session.ServerPort(), port);
    EXPECT_EQ(lobby.session.ServerAddress(),
              QHostAddress(alone ? QHostAddress::LocalHost : QHostAddress::Any));
    EXPECT_TRUE(lobby.session.ClientOpen());
    if (!alone) {
      EXPECT_TRUE(PumpUntil([&] { return guest->game().GameRunning; }));
      continue;
    }
    // From another address of this machine, when it has one, nobody gets in.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
      if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) continue;
      QTcpSocket outsider;
      outsider.connectToHost(address, port);
      EXPECT_FALSE(outsider.waitForConnected(2000)) << address.toString().toStdString();
      break;
    }
  }
}

}  // namespace
}  // namespace quorvex
