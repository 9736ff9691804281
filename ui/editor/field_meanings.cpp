/*
 * Holds one table that explains, row by row, what each field of each object group means, and
 * answers questions from it. Four small builders and a few written-out rows fill the table in
 * MakeTable, and FieldMeanings builds it on first use and keeps it. FindFieldMeaning scans it for
 * one pair of group and field, and DefaultFields asks that lookup for the starting values of a new
 * object. FieldCode, ChoiceLabel and FieldValuesText turn single rows into words, and
 * FieldTableMarkdown joins those words into a printed table. The order of the rows in MakeTable is
 * therefore also the order in print.
 */
#include "ui/editor/field_meanings.h"

#include <QStringList>

#include "core/world/groups.h"
#include "ui/editor/object_palette.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Amounts picked up may be negative: the game adds them as they are, so a
// potion can also take mana away.
constexpr int32_t AmountMin = -9999, AmountMax = 9999;
// Ticks: the game steps 25 times a second.
constexpr int32_t TickMax = 100000;

// Describes V0 alone, with the one range that allows negative amounts. The values in braces follow
// the declaration order of FieldMeaning, so a member added there has to be added in each builder
// and each written-out row here.
FieldMeaning Amount(int group, const char* label, int32_t fallback, const char* explain) {
  return {group, Field::V0, label, FieldType::Number, AmountMin, AmountMax, -1, {}, fallback, explain};
}

// The group goes in twice: as the owner of the field and as the group whose kinds are offered.
// Rows that offer another group's kinds, such as a switch naming obstacles, can't use this and are
// written out in braces.
FieldMeaning Kind(int group, const char* label, const char* explain) {
  return {group, Field::Kind, label, FieldType::KindOf, 0, 0, group, {}, 0, explain};
}

// A flag starts as 0 in a new object, so a row needs wording in which "no" is the ordinary case.
FieldMeaning FlagOf(int group, Field f, const char* label, const char* explain) {
  return {group, f, label, FieldType::Flag, 0, 1, -1, {{0, "нет"}, {1, "да"}}, 0, explain};
}

// The special values only add labels and do not widen the range, so min has to reach them: a row
// that names -1 also passes -1 as min.
FieldMeaning Number(int group, Field f, const char* label, int32_t min, int32_t max, int32_t fallback,
                    const char* explain, std::vector<FieldChoice> special = {}) {
  return {group, f, label, FieldType::Number, min, max, -1, std::move(special), fallback, explain};
}

// Each pair of group and field should be pushed once. FindFieldMeaning stops at the first match,
// so a second row for the same pair would be printed but never looked up.
std::vector<FieldMeaning> MakeTable() {
  const std::vector<FieldChoice> never = {{-1, "никогда"}};
  // Directions run clockwise from up, 0 to 3, and -1 stands outside them for no turn.
  const std::vector<FieldChoice> turn = {{-1, "не поворачивать"}, {0, "вверх"}, {1, "вправо"}, {2, "вниз"}, {3, "влево"}};
  std::vector<FieldMeaning> t;
  // Monsters.
  t.push_back(Kind(GroupMonster, "Вид чудовища", "Строка таблицы чудовищ: здоровье, скорость, оружие, добыча."));
  t.push_back(Number(GroupMonster, Field::V0, "Добавочное здоровье", 0, 100000, 0,
                     "Сколько урона чудовище выдержит сверх своего вида."));
  t.push_back(Number(GroupMonster, Field::V1, "Добавочные боеприпасы", 0, 100000, 0,
                     "Запас выстрелов сверх своего вида; четверть оставшегося выпадает при смерти."));
  t.push_back(Number(GroupMonster, Field::V2, "Замедление", 0, TickMax, 0,
                     "Сколько тактов чудовище ждёт между шагами сверх своего вида."));
  t.push_back(Number(GroupMonster, Field::V3, "Добавочное золото", 0, 100000, 0,
                     "Сколько золота сверх своего вида получит тот, кто его убьёт."));
  t.push_back(Number(GroupMonster, Field::V4, "Полученный урон", 0, 100000, 0,
                     "Урон, уже полученный чудовищем; игра прибавляет сюда каждый удар."));
  t.push_back(Number(GroupMonster, Field::V5, "Сделано выстрелов", 0, 100000, 0,
                     "Игра считает здесь выстрелы чудовища; они убавляют добычу."));
  // Turrets.
  t.push_back(Kind(GroupTurret, "Оружие", "Турель стреляет снарядами оружия своего вида."));
  {
    // The order up, right, down, left matches V0 to V3, because the index n picks both the label
    // and the field.
    const char* labels[4] = {"Вверх: пауза", "Вправо: пауза", "Вниз: пауза", "Влево: пауза"};
    const char* explain[4] = {"Стреляет вверх раз в столько тактов плюс один (25 тактов в секунду).",
                              "Стреляет вправо раз в столько тактов плюс один.",
                              "Стреляет вниз раз в столько тактов плюс один.",
                              "Стреляет влево раз в столько тактов плюс один."};
    // Only the second field gets a working pause, so a new turret fires to the right alone: 49
    // gives one shot in 49 + 1 = 50 ticks, which is two seconds at 25 ticks a second. The other
    // three start at -1, never.
    for (int n = 0; n < 4; ++n) {
      t.push_back(Number(GroupTurret, ParameterField(n), labels[n], -1, TickMax, n == 1 ? 49 : -1, explain[n], never));
    }
  }
  t.push_back(Number(GroupTurret, Field::V4, "Добавка к урону", 0, 1000, 0, "Урон каждого выстрела больше на столько."));
  // Caves and lairs.
  t.push_back(Kind(GroupCave, "Чудовища", "Какие чудовища живут в пещере и выходят из логова."));
  {
    // The same order as V0 to V3 of a monster (health, ammunition, slowness, gold), since the lair
    // hands these values on to the same fields of the monsters it lets out.
    const char* labels[4] = {"Здоровье чудовищ", "Боеприпасы чудовищ", "Замедление чудовищ", "Золото за чудовищ"};
    for (int n = 0; n < 4; ++n) {
      t.push_back(Number(GroupCave, ParameterField(n), labels[n], 0, 100000, 0,
                         "Передаётся выходящим из логова чудовищам как их такое же поле."));
    }
  }
  t.push_back(Number(GroupCave, Field::V4, "Размер пещеры", -1, 100, 0,
                     "Чем больше, тем больше в пещере чудовищ и добра; меньше нуля: вход запечатан.",
                     {{-1, "запечатан"}}));
  // With the fallback of -1 a new cave lets no monsters out until an author sets a pause.
  t.push_back(Number(GroupCave, Field::V5, "Пауза логова", -1, TickMax, -1,
                     "Логово выпускает чудовище раз в столько тактов плюс один, пока клетка свободна.", never));
  // Dir and W are rows for reading only. DefaultFields walks V0 to V5 and never asks for them, and
  // their zero range is not shown.
  t.push_back({GroupCave, Field::Dir, "Уровень пещеры", FieldType::Game, 0, 0, -1, {}, 0,
               "Игра записывает сюда уровень, созданный при первом входе (0: ещё нет)."});
  t.push_back({GroupCave, Field::W, "Отсчёт логова", FieldType::Game, 0, 0, -1, {}, 0,
               "Такт, от которого логово отсчитывает паузу."});
  // Pickups.
  t.push_back(Kind(GroupAmmo, "Оружие", "Патроны какого оружия."));
  t.push_back(Amount(GroupAmmo, "Количество", 5, "Столько зарядов получает игрок."));
  t.push_back(Amount(GroupMana, "Мана", 10, "Столько маны получает игрок (0 даёт 1)."));
  t.push_back(Amount(GroupGold, "Золото", 10, "Столько золота получает игрок (0 даёт 1)."));
  // Checkpoints.
  {
    const char* labels[5] = {"Плата золотом", "Плата маной", "Плата бронёй", "Плата инструментами",
                             "Плата кислородом"};
    // Only the first price starts above zero, so a new checkpoint costs 10 gold and nothing else.
    for (int n = 0; n < 5; ++n) {
      t.push_back(Number(GroupCheckpoint, ParameterField(n), labels[n], 0, 100000, n == 0 ? 10 : 0,
                         "КПП пропускает, только если игрок платит всё это, и берёт плату при каждом проходе."));
    }
  }
  t.push_back(FlagOf(GroupCheckpoint, Field::V5, "На стене", "Нарисован на стене, и динамит его не разрушает."));
  t.push_back(Amount(GroupTools, "Инструменты", 1, "Столько инструментов получает игрок; ими обезвреживают мины."));
  // Mines.
  t.push_back(Kind(GroupMine, "Заряд", "Обезвреженная мина даёт один заряд оружия этого вида."));
  t.push_back(Number(GroupMine, Field::V0, "Нужно инструментов", -1, 1000, 1,
                     "Игрок, у которого столько инструментов, обезвреживает мину; иначе она взрывается.",
                     {{-1, "не обезвредить"}}));
  t.push_back(FlagOf(GroupMine, Field::V1, "Невидима", "Мина не нарисована."));
  // V2 is skipped for mines: a lookup of it gives nullptr, and a new mine holds 0 there.
  t.push_back(Number(GroupMine, Field::V3, "Владелец", -1, 15, -1,
                     "Игрок, которому засчитываются её жертвы; -1: никто.", {{-1, "никто"}}));
  // Boxes, obstacles, switches.
  t.push_back(Kind(GroupBox, "Ящик", "Вид 0 бьётся от любого взрыва, вид 3 выдерживает динамит."));
  t.push_back(Kind(GroupObstacle, "Препятствие",
                   "0 силовое поле, 1 красный туман, 4 только на воде, 5..8 проход в одну сторону, 9 открыто."));
  t.push_back(FlagOf(GroupObstacle, Field::V0, "Прочное", "Динамит его не разрушает."));
  // The two values are 0 and 6 with nothing between, so a Choice has to be picked from its list
  // and can't be treated as a range.
  t.push_back({GroupObstacle, Field::V1, "В начале", FieldType::Choice, 0, 0, -1, {{0, "включено"}, {6, "выключено"}}, 0,
               "Включено ли препятствие, когда карта начинается."});
  t.push_back(Number(GroupObstacle, Field::V2, "До переключения", 0, TickMax, 0,
                     "Через столько тактов от начала оно переключится в первый раз."));
  t.push_back(Number(GroupObstacle, Field::V3, "Мигание: выключено", 0, TickMax, 0,
                     "Больше нуля: мигает, столько тактов выключено; 0: не мигает."));
  t.push_back(Number(GroupObstacle, Field::V4, "Мигание: включено", 0, TickMax, 0,
                     "Когда мигает, столько тактов включено."));
  t.push_back(Number(GroupObstacle, Field::V5, "Цепь", 0, 1000, 0, "Его переключают рычаги с той же цепью."));
  t.push_back({GroupSwitch, Field::Kind, "Препятствия", FieldType::KindOf, 0, 0, GroupObstacle, {}, 0,
               "Рычаг переключает препятствия этого вида."});
  // The fallback of 250 ticks is ten seconds at 25 ticks a second.
  t.push_back(Number(GroupSwitch, Field::V0, "Выключает на", 0, TickMax, 250,
                     "Столько тактов препятствия остаются выключенными (25 тактов в секунду)."));
  // V1 and V2 are one corner and V3 and V4 the other, each column directly followed by its row, as
  // CellX requires. Columns and rows count from 1, which leaves 0 free to mean the whole level.
  t.push_back({GroupSwitch, Field::V1, "Угол: столбец", FieldType::CellX, 0, 0, -1, {{0, "весь уровень"}}, 0,
               "Левый верхний угол прямоугольника, которым управляет рычаг."});
  t.push_back({GroupSwitch, Field::V2, "Угол: строка", FieldType::CellY, 0, 0, -1, {{0, "весь уровень"}}, 0,
               "Строка левого верхнего угла."});
  t.push_back({GroupSwitch, Field::V3, "Другой угол: столбец", FieldType::CellX, 0, 0, -1, {{0, "весь уровень"}}, 0,
               "Правый нижний угол прямоугольника."});
  t.push_back({GroupSwitch, Field::V4, "Другой угол: строка", FieldType::CellY, 0, 0, -1, {{0, "весь уровень"}}, 0,
               "Строка правого нижнего угла."});
  t.push_back(Number(GroupSwitch, Field::V5, "Цепь", 0, 1000, 0, "Переключает только препятствия с той же цепью."));
  t.push_back(Amount(GroupOxygen, "Кислород", 10, "Столько кислорода получает игрок; каждый шаг по воде стоит единицу."));
  t.push_back({GroupLatentObstacle, Field::Kind, "Станет", FieldType::KindOf, 0, 0, GroupObstacle, {}, 0,
               "Каким препятствием станет за спиной игрока."});
  t.push_back(Number(GroupLatentObstacle, Field::V0, "Пропустит раз", 0, 1000, 0,
                     "Сколько раз игрок уйдёт с клетки, прежде чем оно появится."));
  t.push_back(FlagOf(GroupLatentObstacle, Field::V1, "Станет стеной", "Клетка заодно станет стеной."));
  t.push_back(FlagOf(GroupLatentObstacle, Field::V2, "Станет водой", "Клетка заодно станет водой."));
  // Teleports.
  t.push_back(Kind(GroupTeleport, "Цвет", "Без цели ведёт к следующему телепорту того же вида."));
  t.push_back({GroupTeleport, Field::V0, "Цель: столбец", FieldType::CellX, 0, 0, -1, {{0, "парный телепорт"}}, 0,
               "Клетка, куда телепорт переносит (на этом же уровне); 0: к парному телепорту."});
  t.push_back({GroupTeleport, Field::V1, "Цель: строка", FieldType::CellY, 0, 0, -1, {{0, "парный телепорт"}}, 0,
               "Строка клетки, куда телепорт переносит."});
  t.push_back({GroupTeleport, Field::V2, "Поворот", FieldType::Choice, 0, 0, -1, turn, -1,
               "Куда повернуть прибывшего."});
  t.push_back(Amount(GroupArmour, "Броня", 5, "Столько брони получает игрок (0 даёт 1)."));
  t.push_back(Number(GroupInvisibility, Field::V0, "Секунд", AmountMin, AmountMax, 10,
                     "Столько секунд чудовища не видят игрока (0 даёт 1)."));
  // Wands.
  t.push_back(Number(GroupWand, Field::V0, "Восстановление маны", 0, 1000, 1, "Сколько маны жезл восстанавливает."));
  // V0 is already the mana row, so the spells take V1 to V5. The empty first label keeps the index
  // of a label equal to n. Only spell 1 starts with a weapon, kind 2; the others start at -1,
  // none.
  for (int n = 1; n <= 5; ++n) {
    static const char* const labels[6] = {"", "Заклинание 1", "Заклинание 2", "Заклинание 3", "Заклинание 4",
                                          "Заклинание 5"};
    t.push_back({GroupWand, ParameterField(n), labels[n], FieldType::KindOf, 0, 0, GroupShot, {{-1, "нет"}},
                 n == 1 ? 2 : -1, "Оружие, которым бьёт клавиша заклинания за ману."});
  }
  // Passages.
  t.push_back({GroupPassage, Field::V0, "Уровень", FieldType::Level, 0, 0, -1, {{-1, "предыдущий"}, {-2, "следующий"}},
               -2, "Куда ведёт переход; занятая клетка прибытия не пускает."});
  // A 0 keeps the passage's own column: from a passage in column 7 the player arrives in column 7.
  // The row below does the same for its own axis, so one of the two can be fixed and the other
  // kept.
  t.push_back({GroupPassage, Field::V1, "Прибытие: столбец", FieldType::CellX, 0, 0, -1, {{0, "как у перехода"}}, 0,
               "Клетка прибытия на том уровне; 0: тот же столбец, что у перехода."});
  t.push_back({GroupPassage, Field::V2, "Прибытие: строка", FieldType::CellY, 0, 0, -1, {{0, "как у перехода"}}, 0,
               "Строка клетки прибытия; 0: та же строка, что у перехода."});
  t.push_back(FlagOf(GroupPassage, Field::V3, "Невидим", "Переход не нарисован."));
  // Doors and keys.
  t.push_back({GroupDoor, Field::Kind, "Ключ", FieldType::KindOf, 0, 0, GroupKey, {}, 0,
               "Открывается ключом этого вида; ключ тратится."});
  t.push_back(FlagOf(GroupDoor, Field::V0, "Слабая", "Нарисована на стене; динамит её разбивает."));
  t.push_back(Kind(GroupKey, "Ключ", "Открывает замок того же вида."));
  // Map goals.
  {
    const char* labels[4] = {"Забрать оружие", "Забрать магию", "Забрать имущество", "Забрать предметы"};
    const char* explain[4] = {"При переходе на следующую карту у всех пропадают боеприпасы.",
                              "Пропадают мана, невидимость и жезлы.",
                              "Пропадают броня, инструменты, золото, кислород и ключи.",
                              "Пропадают все предметы."};
    // Covers V0 to V3. V4 gets no row in this group, so its lookup gives nullptr, and the table
    // goes on with V5.
    for (int n = 0; n < 4; ++n) t.push_back(FlagOf(GroupMapGoal, ParameterField(n), labels[n], explain[n]));
  }
  t.push_back(FlagOf(GroupMapGoal, Field::V5, "На стене", "Нарисована на стене, и динамит её не разрушает."));
  // Items.
  t.push_back(Kind(GroupItem, "Предмет", "0 пояс силы, 2 амулет-хранитель, 9 тёмные очки, 10 подзорная труба."));
  t.push_back(Amount(GroupItem, "Количество", 1, "Столько предметов получает игрок (0 даёт 1)."));
  return t;
}

}  // namespace

// The static is built once, on the first call, and is not changed afterwards. That is why
// FindFieldMeaning can hand out pointers into it that stay good while the program runs.
const std::vector<FieldMeaning>& FieldMeanings() {
  static const std::vector<FieldMeaning> table = MakeTable();
  return table;
}

// A plain scan from the start. Callers must test for nullptr, because several groups leave some of
// their parameters without a row.
const FieldMeaning* FindFieldMeaning(int t, Field f) {
  for (const FieldMeaning& m : FieldMeanings()) {
    if (m.group == t && m.field == f) return &m;
  }
  return nullptr;
}

// Starts from six zeros and overwrites those that have a row. A turret gives -1, 49, -1, -1, 0, 0:
// the first five come from the table, and the last stays 0 because V5 has no row there.
std::array<int32_t, 6> DefaultFields(int t, int /*s*/) {
  std::array<int32_t, 6> v{};
  for (int n = 0; n < 6; ++n) {
    if (const FieldMeaning* m = FindFieldMeaning(t, ParameterField(n))) v[static_cast<size_t>(n)] = m->fallback;
  }
  return v;
}

QString FieldCode(Field f) {
  switch (f) {
    case Field::Kind: return QStringLiteral("s");
    case Field::Dir: return QStringLiteral("dir");
    case Field::W: return QStringLiteral("w");
    // Relies on V0 to V5 standing next to each other in Field: V3 lies three after V0 and gives
    // "v3". A new enumerator that is not a parameter needs its own case, or it would get a v
    // number too.
    default: return QStringLiteral("v%1").arg(static_cast<int>(f) - static_cast<int>(Field::V0));
  }
}

// Number rows list only their special values, so an ordinary number in range gives the empty
// string as well. An empty result doesn't mean that the value is forbidden.
QString ChoiceLabel(const FieldMeaning& m, int32_t value) {
  for (const FieldChoice& c : m.choices) {
    if (c.value == value) return U(c.label);
  }
  return QString();
}

// Builds the listed values first, then puts them behind the range where there is one. The pause of
// a turret comes out as "-1..100000; -1 никогда".
QString FieldValuesText(const FieldMeaning& m) {
  QStringList special;
  for (const FieldChoice& c : m.choices) special << U("%1 %2").arg(c.value).arg(U(c.label));
  const QString extra = special.isEmpty() ? QString() : U("; ") + special.join(U(", "));
  switch (m.type) {
    case FieldType::Number: return U("%1..%2").arg(m.min).arg(m.max) + extra;
    // Leaves out the listed values, which for a flag would only repeat the same 0 and 1.
    case FieldType::Flag: return U("0 нет, 1 да");
    case FieldType::Choice: return special.join(U(", "));
    // Reads kinds and not group, since the two differ for switches, doors, wands and latent
    // obstacles. A KindOf row must therefore set kinds.
    case FieldType::KindOf:
      // The weapon kinds are the kinds of the shots, a group no campaign places.
      return (m.kinds == GroupShot ? U("вид оружия (группа %1)").arg(m.kinds)
                                   : U("вид группы %1 «%2»").arg(m.kinds).arg(GroupHeading(m.kinds))) +
             extra;
    // The bounds are written out here because cell rows carry 0 for both min and max.
    case FieldType::CellX: return U("столбец 1..39") + extra;
    case FieldType::CellY: return U("строка 1..23") + extra;
    case FieldType::Level: return U("уровень карты от 0") + extra;
    case FieldType::Game: return U("ведёт игра");
  }
  // Reached only by a type outside the enum. Without a default case the compiler can warn when a
  // new FieldType is not handled above.
  return QString();
}

// Nothing is escaped, so labels and explanations must hold no vertical bar or line break, which
// would split a row of the table.
QString FieldTableMarkdown() {
  QString out = U("| t | field | editor's name | values | new | meaning |\n|---|---|---|---|---|---|\n");
  for (const FieldMeaning& m : FieldMeanings()) {
    // The game keeps these fields, so the column for a new object's value stays empty for them.
    const QString fallback = m.type == FieldType::Game ? QString() : QString::number(m.fallback);
    // The number goes in first, then the five texts in one call. That call replaces its places in
    // one pass, so a percent sign with a digit inside a text is not taken for another place.
    out += U("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
               .arg(m.group)
               .arg(FieldCode(m.field), U(m.label), FieldValuesText(m), fallback, U(m.explain));
  }
  return out;
}

}  // namespace quorvex::editor
