#!/usr/bin/env python3
"""Builds tutorial.mmc, the tutorial campaign, and its script tutorial.mmc.txt.

Edit the levels here and run: python3 assets/map/make_tutorial.py [OUTDIR]
The output is Windows-1251 text with CR LF line ends.

Two maps of short levels, one idea each. Every level is a hall whose
figure comes in at the left (3, 12) and leaves by the stairs at the right.
The first map has no monster at all; the second teaches fighting, and only
then death. Plaques (and the script's messages) explain each idea.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from mapkit import *  # noqa: F401,F403 (terrain, groups, Level, writers)

ARRIVE = (3, 12)


def hall(name, x2=37, y1=8, y2=16, base="."):
    """A level of solid rock with one hall from (2, y1) to (x2, y2), all of it seen."""
    lv = Level(name, base, seen=[(1, 1, W, H)])
    lv.rect(1, 1, W, H, lv.wall).rect(2, y1, x2, y2, base)
    return lv


def plaque(lv, x, y, text):
    lv.put(DECOR, 5, x, y, cmd="plaque '%s';" % text)


def stairs(lv, x=37, y=12):
    """Stairs down to the next level of the map; the figure arrives at (3, 12)."""
    lv.put(PASSAGE, 2, x, y, (-2,) + ARRIVE)


# ------------------------------------------------------------------ map 1: no monsters

steps = hall("1. Первые шаги", x2=20, y1=9, y2=15)
plaque(steps, 5, 10, "Добро пожаловать! Стрелки двигают героя. Чтобы прочитать табличку, "
                     "шагните в неё. Соберите монеты и спуститесь по лестнице справа.")
for x in (8, 12, 16):
    steps.put(GOLD, 0, x, 12, (1,), cmd="coin;")
plaque(steps, 8, 14, "Монеты, как и всё, что лежит на полу, подбираются, когда на них наступают. "
                     "Что у вас есть, видно на панели слева: вверху броня, золото и другие запасы, "
                     "под ними боеприпасы, ключи и предметы.")
stairs(steps, 20, 12)

supplies = hall("2. Припасы", x2=24)
plaque(supplies, 5, 11, "Здесь лежат припасы всех видов: патроны, мана, броня, инструменты, "
                        "кислород и подзорная труба. Соберите их и посмотрите, как меняется панель.")
supplies.put(AMMO, 0, 7, 12, (10,))
supplies.put(MANA, 0, 9, 12, (3,))
supplies.put(ARMOUR, 2, 11, 12, (5,))
supplies.put(TOOLS, 0, 13, 12, (1,))
supplies.put(OXYGEN, 0, 15, 12, (2,))
supplies.put(ITEM, 10, 17, 12, (1,))
plaque(supplies, 17, 10, "Подзорная труба - предмет: вы видите дальше.")
stairs(supplies, 24, 12)

keys = hall("3. Ключи и замки", x2=30)
keys.vwall(14, 8, 16, gaps=(12,)).vwall(22, 8, 16, gaps=(12,))
plaque(keys, 5, 11, "Замок откроет только ключ своего цвета. Ключ лежит в нише наверху.")
keys.rect(8, 5, 8, 7, ".")
keys.put(KEY, 0, 8, 5)
keys.put(DOOR, 0, 14, 12)
keys.put(KEY, 1, 18, 16)
keys.put(DOOR, 1, 22, 12)
plaque(keys, 16, 9, "Один ключ открывает один замок. Синий ключ где-то рядом.")
stairs(keys, 30, 12)

toll = hall("4. КПП и мины", x2=32)
toll.vwall(12, 8, 16, gaps=(12,)).vwall(20, 8, 16, gaps=(12,)).vwall(24, 8, 16, gaps=(12,))
plaque(toll, 5, 11, "КПП пропускает за плату: здесь нужно 3 золота. Монеты лежат по углам.")
toll.put(GOLD, 0, 4, 8, (1,))
toll.put(GOLD, 0, 4, 16, (1,))
toll.put(GOLD, 0, 10, 16, (1,))
toll.put(CHECKPOINT, 0, 12, 12, (3,))
plaque(toll, 15, 11, "Впереди мина. Инструменты обезвреживают её: нужен 1 набор, "
                     "и обезвреженная мина станет вашим боеприпасом.")
toll.put(TOOLS, 0, 16, 14, (1,))
toll.put(MINE, 3, 20, 12, (1,))
stairs(toll, 32, 12)

crates = hall("5. Ящики и бочки", x2=33)
crates.vwall(12, 8, 16, gaps=(12,)).vwall(22, 8, 16, gaps=(12,))
plaque(crates, 5, 11, "Ящик толкают, шагая в него. Упрётся в стену или другой ящик - не сдвинется.")
crates.put(BOX, 1, 12, 12)
crates.put(LIGHT, 0, 16, 10)
plaque(crates, 15, 14, "Пустую бочку двигает любой. Тяжёлую - только тот, кто надел пояс силы.")
crates.put(ITEM, 0, 18, 14, (2,))
crates.put(HEAVY, 0, 22, 12)
stairs(crates, 33, 12)

levers = hall("6. Рычаги и барьеры", x2=34)
levers.vwall(16, 8, 16, gaps=(12,)).vwall(26, 8, 16, gaps=(12,))
plaque(levers, 5, 11, "Силовое поле не пропускает ни героя, ни пули. Рычаг рядом выключает его на время.")
levers.put(OBSTACLE, 0, 16, 12, (0, 0, 0, 0, 0, 1))
levers.put(SWITCH, 0, 10, 8, (200, 16, 12, 16, 12, 1))
plaque(levers, 19, 11, "Красный туман пропускает, но ранит. Стрелка пускает только в одну сторону.")
levers.put(OBSTACLE, 1, 22, 12)
levers.put(OBSTACLE, 6, 26, 12)
stairs(levers, 34, 12)

portals = hall("7. Телепорты", x2=36)
portals.vwall(18, 8, 16)
plaque(portals, 5, 11, "Стены не пройти, но телепорт перенесёт вас к другому телепорту того же цвета.")
portals.put(TELEPORT, 0, 10, 12, (0, 0, -1))
portals.put(TELEPORT, 0, 22, 12, (0, 0, -1))
portals.put(LATENT, 2, 23, 12, (0,))
plaque(portals, 24, 10, "Бывают скрытые препятствия: сойдёте с клетки - и за спиной опустится решётка.")
stairs(portals, 36, 12)

# The river is ten cells wide, and a figure below -4 oxygen may not swim on:
# with less than 5 it would be stuck in mid-river. A wall keeps the bank off
# the water but for one landing, where a figure coming from the dry side is
# given breath enough for the crossing (the "shore" function of the script).
river = hall("8. Вода и кислород", x2=36)
river.rect(12, 8, 21, 16, "~").vwall(11, 8, 16, gaps=(12,))
plaque(river, 5, 11, "Каждый шаг по воде стоит единицу кислорода, и запас уходит в минус, "
                     "но ниже -4 в воду уже не войти: посреди реки это ловушка. Река шириной "
                     "10 клеток, на неё нужно 5 кислорода. Возьмите баллоны и плывите прямо.")
plaque(river, 9, 14, "На площадке у воды герой переводит дух: если кислорода меньше 5, "
                     "его станет 5. Кружить в воде не стоит.")
river.put(OXYGEN, 0, 7, 9, (3,))
river.put(OXYGEN, 0, 7, 15, (3,))
river.put(FLOORART, 0, 11, 12, cmd="shore;")
stairs(river, 36, 12)

dark = Level("9. Темнота и туман", "d", seen=[(1, 1, 8, 23)])
dark.rect(1, 1, W, H, "D").rect(2, 8, 36, 16, "d").rect(2, 8, 7, 16, ".")
dark.hwall(10, 9, 30, gaps=()).hwall(14, 11, 32).vwall(32, 10, 14, gaps=(12,))
dark.rect(24, 15, 35, 16, "m")
plaque(dark, 5, 11, "Во тьме видно лишь на шаг. Пройдите по коридору к порталу - он ведёт "
                    "на следующую карту. Туман скрывает предметы издали.")
dark.put(GOAL, 0, 35, 12)

# ------------------------------------------------------------------ map 2: fighting

rangefield = hall("1. Стрельба", x2=36)
rangefield.rect(18, 8, 18, 16, "~")
for y in (10, 14):  # each slime on an island of its own: it cannot leave it
    rangefield.rect(29, y - 1, 31, y + 1, "~").rect(30, y, 30, y, ".")
plaque(rangefield, 5, 11, "За рекой слизни на островках: по воде они не ходят. Выберите пули "
                          "клавишей 1 и нажмите стрелку в сторону врага: выстрел. Слизню нужно 3 пули. "
                          "Снова нажмите 1, и стрелки опять просто водят героя.")
rangefield.put(AMMO, 0, 7, 12, (20,))
rangefield.put(MONSTER, 1, 30, 10)
rangefield.put(MONSTER, 1, 30, 14)
stairs(rangefield, 36, 12)

zoo = hall("2. Зверинец", x2=36, y1=4)
plaque(zoo, 5, 11, "Зверинец: все монстры долины за силовыми полями. Поле не пускает их "
                   "и не даёт им стрелять. Прочтите таблички у клеток.")
BEASTS = [
    (8, 0, "Летучая мышь: быстрая, но гибнет от одной пули."),
    (14, 1, "Слизень: медленный, выдерживает три пули."),
    (20, 2, "Каменный голем: крепче всех, бывает, стреляет ракетами."),
    (26, 3, "Гоблин-стрелок: стреляет, когда вы с ним на одной линии."),
    (32, 4, "Речной змей: живёт в воде и хватает тех, кто стоит у самого берега."),
]
for x, kind, text in BEASTS:
    zoo.rect(x - 1, 4, x + 1, 6, "#").rect(x, 5, x, 5, "~" if kind == 4 else ".").rect(x, 6, x, 6, ".")
    zoo.put(MONSTER, kind, x, 5)
    zoo.put(OBSTACLE, 0, x, 6)
    plaque(zoo, x + 1, 8, text)
stairs(zoo, 36, 12)

blast = hall("3. Взрывы", x2=36)
blast.vwall(20, 8, 16, gaps=(12,))
plaque(blast, 5, 11, "Ракеты взрываются и ломают хрупкие ящики. Не стойте рядом со взрывом. "
                     "Ракеты - клавиша 2 после того, как подберёте их; ещё одно нажатие 2 возвращает к ходьбе.")
blast.put(AMMO, 1, 7, 12, (3,))
blast.put(BOX, 0, 20, 12)
blast.put(POWDER, 0, 30, 9)
plaque(blast, 24, 11, "Пороховая бочка взрывается от выстрела, а за ней - соседние.")
stairs(blast, 36, 12)

spells = hall("4. Заклинания", x2=36)
spells.vwall(16, 8, 16, gaps=(12,))
plaque(spells, 5, 11, "Посох даёт заклинания. Клавиша Home выбирает первое, стрелка колдует: "
                      "магическая стрела бьёт соседнюю клетку и стоит 1 ману. Home ещё раз - и герой снова ходит.")
spells.put(WAND, 0, 8, 12, (1, 2, -1, -1, -1, -1))
spells.put(MANA, 0, 10, 12, (3,))
spells.put(BOX, 0, 16, 12)
stairs(spells, 36, 12)

turrets = hall("5. Турели и броня", x2=36)
plaque(turrets, 5, 11, "Турель стреляет через равные промежутки. Пули снимают броню; "
                       "пока броня не ушла в минус, вы живы. Наденьте шлем и бегите.")
turrets.put(ARMOUR, 2, 8, 12, (10,))
turrets.put(TURRET, 0, 22, 8, (-1, -1, 20, -1))
stairs(turrets, 36, 12)

invisible = hall("6. Невидимость", x2=36)
invisible.vwall(14, 8, 16, gaps=(12,)).vwall(30, 8, 16, gaps=(12,))
plaque(invisible, 5, 11, "За железным замком слизни, а касание монстра смертельно. "
                         "Выпейте зелье невидимости: пока оно действует, монстры не идут за вами. "
                         "При обычной скорости игры его хватит на 21 секунду, остаток виден на панели слева.")
invisible.put(INVIS, 0, 10, 12, (12,))
invisible.put(DOOR, 4, 14, 12)
invisible.put(KEY, 4, 12, 14)
invisible.put(MONSTER, 1, 22, 9)
invisible.put(MONSTER, 1, 22, 15)
stairs(invisible, 36, 12)

death = hall("7. Пещеры и смерть", x2=36)
plaque(death, 5, 11, "Вход в пещеру ведёт в новый лабиринт, каждый раз другой. Там монстры, "
                     "но и добыча. Погибнув в одиночной игре, начните заново клавишей Пробел.")
death.put(CAVE, 0, 12, 8, (0, 0, 0, 0, 0, -1))
death.put(STATUE, 0, 11, 8)
death.put(STATUE, 0, 13, 8)
plaque(death, 20, 11, "Флаг впереди завершает обучение. Удачи в долине Кворвекс!")
death.put(GOAL, 1, 34, 12)

# An altar that makes a chest out of thin air (a generated object).
steps.put(RUNE, 1, 18, 10, cmd="altar;")


SCRIPT = """\
/ Сценарий обучающей кампании. Всё до первой функции выполняется
/ в начале каждой карты.
global int, 'coins', 0;
msg 'Обучение. Наступайте на таблички: они подскажут, что делать.';
/ Текст смерти: его выполняет игра, когда герой погибает.
local player, 'p', [player 0];
mov p.OnDeath, 'died;';
/ Объекты второй карты знают, что с ними случилось: хрупкий ящик
/ и пороховая бочка сообщают о взрыве.
mov target, null;
local obj, 'b', [obj 2, 20, 12, 11, 0];
ifnot [cmp b, null], mov b.OnDamage, 'crack;';

@plaque str;
/ Табличка: показывает свой текст и не даёт на себя наступить.
mov can_walk, 0;
msg v0;

@coin;
/ Счётчик: каждая монета первого зала.
inc coins;
msg 'Монет собрано: ' + coins + ' из 3.';
if coins=3, msg 'Все монеты ваши! Теперь к лестнице.';

@altar;
/ Поле ввода и созданный объект: алтарь спрашивает имя и один раз
/ кладёт рядом сундук. Отметка хранится в v5 самого алтаря.
mov can_walk, 0;
ifnot target.v5, {
  mov target.v5, 1;
  local str, 'name', [input_box 'Алтарь', 'Как зовут героя?', 'Путник'];
  msg 'Алтарь узнаёт имя: ' + name + '. Рядом появляется сундук.';
  local obj, 'g', [create_obj target.lv];
  mov g.t, 7;
  mov g.s, 2;
  mov g.x, target.x+1;
  mov g.y, target.y;
  mov g.v0, 5;
  mov g.next, target.next;
  mov target.next, g;
};
else msg 'Алтарь молчит.';

@died;
/ Текст смерти героя.
msg 'Вы погибли. Касание монстра смертельно, броня от него не спасает. '
  + 'В одиночной игре нажмите Пробел, чтобы начать заново.';

@shore;
/ Площадка у реки: кто входит на неё с суши, переводит дух, чтобы
/ кислорода хватило на всю реку (10 клеток: нужно 5).
local player, 'p', owner.player;
if owner.x~target.x, {
  if p.oxy~5, {
    mov p.oxy, 5;
    msg 'Герой переводит дух у воды: кислорода теперь 5, ровно на реку, если плыть прямо.';
  };
};

@crack;
/ Событие взрыва: owner - то, что взорвалось, target - этот ящик.
msg 'Хрупкий ящик разлетается в щепки!';
"""


def build():
    lines = [header("Обучение: первые шаги", [
        "Девять коротких залов, по одной идее в каждом: ходьба, припасы,",
        "ключи, КПП и мины, ящики, рычаги, телепорты, вода и тьма.",
        "Монстров здесь нет. Читайте таблички!",
    ])]
    for lv in (steps, supplies, keys, toll, crates, levers, portals, river, dark):
        lines += level_text(lv)
    lines += ["S 0 0 %d %d" % ARRIVE, "$"]
    lines.append(header("Обучение: первый бой", [
        "Оружие, звери долины, взрывы, заклинания, турели, невидимость и пещеры.",
        "Монстры убивают касанием: держите дистанцию.",
    ]))
    for lv in (rangefield, zoo, blast, spells, turrets, invisible, death):
        lines += level_text(lv)
    lines += ["S 0 0 %d %d" % ARRIVE, "$"]
    return lines


def main():
    lines = build()
    check_starts(steps, [ARRIVE])
    check_starts(rangefield, [ARRIVE])
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_campaign(os.path.join(out, "tutorial.mmc"), lines, SCRIPT)


if __name__ == "__main__":
    main()
