#!/usr/bin/env python3
"""Writes objects.txt, the object catalogue of Quorvex, next to this script.

The catalogue is Windows-1251 text with CR LF line ends. Each group line
"# n" is followed by its type lines
"* picture pause_min pause_max row_up row_right row_down row_left Name".
The pictures are drawn by tools/art (quorvex-artgen); every file named here
must be one that the generator writes.

Run: python3 assets/pic/make_objects.py
"""
import os

TURN = (0, 1, 2, 3)   # faces a direction: the sheet is turned for each one
FLAT = (0, 0, 0, 0)   # looks the same whichever way it faces
STILL = (-1, -1)      # not animated

# (group number, comment, [(picture, (pause_min, pause_max), rows, name), ...])
GROUPS = [
    (0, "Герои (персонажи игроков)", [
        ("hero_knight.bmp", (2, 8), TURN, "Рыцарь"),
        ("hero_mage.bmp", (2, 8), TURN, "Чародей"),
        ("hero_ranger.bmp", (2, 8), TURN, "Следопыт"),
        ("hero_dwarf.bmp", (2, 8), TURN, "Гном"),
        ("hero_rogue.bmp", (2, 8), TURN, "Разбойница"),
        ("hero_robot.bmp", (2, 8), TURN, "Робот"),
    ]),
    (1, "Монстры: 0 быстрый и слабый, 2 крепкий с ракетами, 3 стрелок, 4 живёт в воде", [
        ("mon_bat.bmp", (0, 1), TURN, "Летучая мышь"),
        ("mon_slime.bmp", (3, 10), TURN, "Слизень"),
        ("mon_golem.bmp", (4, 12), TURN, "Каменный голем"),
        ("mon_goblin.bmp", (2, 8), TURN, "Гоблин-стрелок"),
        ("mon_serpent.bmp", (0, 1), TURN, "Речной змей"),
    ]),
    (2, "Оружие и снаряды (имена - названия боеприпасов)", [
        ("shot0.bmp", (0, 1), TURN, "Пули"),
        ("shot1.bmp", (0, 1), TURN, "Ракеты"),
        ("shot2.bmp", (0, 1), TURN, "Магическая стрела"),
        ("shot3.bmp", (0, 1), TURN, "Мины"),
        ("shot4.bmp", (0, 1), TURN, "Напалм"),
        ("shot5.bmp", (0, 1), TURN, "Лазер"),
        ("shot6.bmp", (0, 1), TURN, "Динамит"),
    ]),
    (3, "Турели: вид s стреляет снарядами вида s", [
        ("turret0.bmp", (5, 20), FLAT, "Пулемётная турель"),
        ("turret1.bmp", (5, 20), FLAT, "Ракетная турель"),
        ("turret2.bmp", (5, 20), FLAT, "Магическая турель"),
        ("turret3.bmp", (5, 20), FLAT, "Огненная турель"),
        ("turret4.bmp", (5, 20), FLAT, "Огнемётная турель"),
        ("turret5.bmp", (5, 20), FLAT, "Лазерная турель"),
        ("turret6.bmp", (5, 20), FLAT, "Динамитная турель"),
    ]),
    (4, "Входы в пещеры и логова: вид s - монстры вида s", [
        ("cave0.bmp", (10, 40), FLAT, "Мышиный грот"),
        ("cave1.bmp", (10, 40), FLAT, "Слизневый колодец"),
        ("cave2.bmp", (10, 40), FLAT, "Логово голема"),
        ("cave3.bmp", (10, 40), FLAT, "Гоблинский лаз"),
        ("cave4.bmp", (0, 1), FLAT, "Змеиный омут"),
    ]),
    (5, "Боеприпасы: вид s - патроны оружия s", [
        ("ammo0.bmp", (20, 60), FLAT, "Патроны"),
        ("ammo1.bmp", (20, 60), FLAT, "Ракеты"),
        ("ammo2.bmp", (20, 60), FLAT, "Свиток магических стрел"),
        ("ammo3.bmp", (20, 60), FLAT, "Мины"),
        ("ammo4.bmp", (20, 60), FLAT, "Канистра напалма"),
        ("ammo5.bmp", (20, 60), FLAT, "Лазерная батарея"),
        ("ammo6.bmp", (20, 60), FLAT, "Динамит"),
    ]),
    (6, "Мана", [
        ("mana0.bmp", (20, 60), FLAT, "Зелье маны"),
        ("mana1.bmp", (5, 15), FLAT, "Кристалл маны"),
    ]),
    (7, "Золото", [
        ("gold0.bmp", (20, 60), FLAT, "Горсть монет"),
        ("gold1.bmp", (20, 60), FLAT, "Мешок золота"),
        ("gold2.bmp", (20, 60), FLAT, "Сундук с золотом"),
    ]),
    (8, "КПП", [
        ("checkpoint0.bmp", (6, 12), FLAT, "КПП"),
        ("checkpoint1.bmp", (2, 5), FLAT, "Застава"),
    ]),
    (9, "Инструменты", [
        ("tools0.bmp", STILL, FLAT, "Инструменты"),
        ("tools1.bmp", STILL, FLAT, "Ящик с инструментами"),
    ]),
    (10, "Мины: обезвреженная мина вида s даёт боеприпас вида s", [
        ("mine0.bmp", (6, 20), FLAT, "Самострел"),
        ("mine1.bmp", (6, 20), FLAT, "Ракетная ловушка"),
        ("mine2.bmp", (6, 20), FLAT, "Руна-ловушка"),
        ("mine3.bmp", (6, 20), FLAT, "Мина"),
        ("mine4.bmp", (6, 20), FLAT, "Огненная ловушка"),
        ("mine5.bmp", (6, 20), FLAT, "Лазерная растяжка"),
        ("mine6.bmp", (6, 20), FLAT, "Фугас"),
    ]),
    (11, "Ящики: 0 хрупкий (бьётся от взрывов), 3 не разрушается динамитом", [
        ("box0.bmp", STILL, FLAT, "Хрупкий ящик"),
        ("box1.bmp", STILL, FLAT, "Деревянный ящик"),
        ("box2.bmp", STILL, FLAT, "Окованный ящик"),
        ("box3.bmp", STILL, FLAT, "Стальной сейф"),
    ]),
    (12, "Препятствия", [
        ("obstacle0.bmp", (0, 1), FLAT, "Силовое поле"),
        ("obstacle1.bmp", (2, 6), FLAT, "Красный туман"),
        ("obstacle2.bmp", STILL, FLAT, "Опускная решётка"),
        ("obstacle3.bmp", (0, 1), FLAT, "Электробарьер"),
        ("obstacle4.bmp", STILL, FLAT, "Сеть"),
        ("obstacle5.bmp", (10, 30), FLAT, "Проход только вверх"),
        ("obstacle6.bmp", (10, 30), FLAT, "Проход только вправо"),
        ("obstacle7.bmp", (10, 30), FLAT, "Проход только вниз"),
        ("obstacle8.bmp", (10, 30), FLAT, "Проход только влево"),
        ("obstacle9.bmp", (0, 1), FLAT, "Призрачный барьер"),
    ]),
    (13, "Рычаги: вид s управляет препятствиями вида s (кадр 1 - рычаг опущен)", [
        ("switch0.bmp", STILL, FLAT, "Рычаг силового поля"),
        ("switch1.bmp", STILL, FLAT, "Рычаг красного тумана"),
        ("switch2.bmp", STILL, FLAT, "Рычаг решётки"),
        ("switch3.bmp", STILL, FLAT, "Рычаг электробарьера"),
        ("switch4.bmp", STILL, FLAT, "Рычаг сети"),
        ("switch5.bmp", STILL, FLAT, "Рычаг прохода вверх"),
        ("switch6.bmp", STILL, FLAT, "Рычаг прохода вправо"),
        ("switch7.bmp", STILL, FLAT, "Рычаг прохода вниз"),
        ("switch8.bmp", STILL, FLAT, "Рычаг прохода влево"),
        ("switch9.bmp", STILL, FLAT, "Рычаг призрачного барьера"),
    ]),
    (14, "Кислород", [
        ("oxygen0.bmp", STILL, FLAT, "Баллон кислорода"),
    ]),
    (15, "Скрытые препятствия: вид s становится препятствием вида s", [
        ("latent0.bmp", STILL, FLAT, "Скрытое силовое поле"),
        ("latent1.bmp", STILL, FLAT, "Скрытый красный туман"),
        ("latent2.bmp", STILL, FLAT, "Скрытая решётка"),
        ("latent3.bmp", STILL, FLAT, "Скрытый электробарьер"),
        ("latent4.bmp", STILL, FLAT, "Скрытая сеть"),
        ("latent5.bmp", STILL, FLAT, "Скрытый проход вверх"),
        ("latent6.bmp", STILL, FLAT, "Скрытый проход вправо"),
        ("latent7.bmp", STILL, FLAT, "Скрытый проход вниз"),
        ("latent8.bmp", STILL, FLAT, "Скрытый проход влево"),
        ("latent9.bmp", STILL, FLAT, "Скрытый призрачный барьер"),
    ]),
    (16, "Телепорты: без цели ведут к следующему телепорту того же вида", [
        ("teleport0.bmp", (0, 1), FLAT, "Синий телепорт"),
        ("teleport1.bmp", (0, 1), FLAT, "Зелёный телепорт"),
        ("teleport2.bmp", (0, 1), FLAT, "Красный телепорт"),
        ("teleport3.bmp", (0, 1), FLAT, "Золотой телепорт"),
    ]),
    (17, "Броня", [
        ("armour0.bmp", (20, 60), FLAT, "Кольчуга"),
        ("armour1.bmp", (20, 60), FLAT, "Латы"),
        ("armour2.bmp", (20, 60), FLAT, "Шлем"),
    ]),
    (18, "Украшения", [
        ("decor0.bmp", STILL, FLAT, "Куст"),
        ("decor1.bmp", STILL, FLAT, "Валун"),
        ("decor2.bmp", STILL, FLAT, "Цветы"),
        ("decor3.bmp", STILL, FLAT, "Скелет"),
        ("decor4.bmp", (0, 1), FLAT, "Факел"),
        ("decor5.bmp", STILL, FLAT, "Табличка"),
        ("decor6.bmp", STILL, FLAT, "Колонна"),
    ]),
    (19, "Невидимость", [
        ("invis0.bmp", (3, 10), FLAT, "Зелье невидимости"),
    ]),
    (20, "Жезлы", [
        ("wand0.bmp", (20, 60), FLAT, "Посох ученика"),
        ("wand1.bmp", (20, 60), FLAT, "Жезл чародея"),
        ("wand2.bmp", (20, 60), FLAT, "Скипетр архимага"),
    ]),
    (21, "Переходы: 0 - путь назад из пещеры", [
        ("passage0.bmp", (10, 30), FLAT, "Путь назад"),
        ("passage1.bmp", STILL, FLAT, "Лестница вверх"),
        ("passage2.bmp", STILL, FLAT, "Лестница вниз"),
        ("passage3.bmp", STILL, FLAT, "Люк"),
    ]),
    (22, "Двери: вид s открывается ключом вида s", [
        ("door0.bmp", STILL, FLAT, "Красный замок"),
        ("door1.bmp", STILL, FLAT, "Синий замок"),
        ("door2.bmp", STILL, FLAT, "Зелёный замок"),
        ("door3.bmp", STILL, FLAT, "Золотой замок"),
        ("door4.bmp", STILL, FLAT, "Железный замок"),
    ]),
    (23, "Ключи", [
        ("key0.bmp", (20, 60), FLAT, "Красный ключ"),
        ("key1.bmp", (20, 60), FLAT, "Синий ключ"),
        ("key2.bmp", (20, 60), FLAT, "Зелёный ключ"),
        ("key3.bmp", (20, 60), FLAT, "Золотой ключ"),
        ("key4.bmp", (20, 60), FLAT, "Железный ключ"),
    ]),
    (24, "Цели карты", [
        ("goal0.bmp", (0, 1), FLAT, "Портал перехода"),
        ("goal1.bmp", (3, 6), FLAT, "Финишный флаг"),
    ]),
    (25, "Взрывающиеся бочки", [
        ("barrel_powder.bmp", STILL, FLAT, "Пороховая бочка"),
    ]),
    (26, "Предметы (4-8 - награды, которые выдаёт сама игра)", [
        ("item0.bmp", (20, 60), FLAT, "Пояс силы"),
        ("item1.bmp", STILL, FLAT, "Кандалы"),
        ("item2.bmp", (20, 60), FLAT, "Амулет-хранитель"),
        ("item3.bmp", (20, 60), FLAT, "Амулет монстра"),
        ("item4.bmp", STILL, FLAT, "Знак самоубийцы"),
        ("item5.bmp", STILL, FLAT, "Боевой шрам"),
        ("item6.bmp", STILL, FLAT, "Надгробие"),
        ("item7.bmp", STILL, FLAT, "Скальп врага"),
        ("item8.bmp", (20, 60), FLAT, "Кубок победителя"),
        ("item9.bmp", STILL, FLAT, "Тёмные очки"),
        ("item10.bmp", STILL, FLAT, "Подзорная труба"),
    ]),
    (27, "Тяжёлые бочки (нужна сила)", [
        ("barrel_iron.bmp", STILL, FLAT, "Тяжёлая бочка"),
    ]),
    (28, "Лёгкие бочки", [
        ("barrel_wood.bmp", STILL, FLAT, "Пустая бочка"),
    ]),
    (29, "Метки выбранного оружия над своим героем", [
        ("ready0.bmp", STILL, FLAT, "Метка: пули"),
        ("ready1.bmp", STILL, FLAT, "Метка: ракеты"),
        ("ready2.bmp", STILL, FLAT, "Метка: магическая стрела"),
        ("ready3.bmp", STILL, FLAT, "Метка: мины"),
        ("ready4.bmp", STILL, FLAT, "Метка: напалм"),
        ("ready5.bmp", STILL, FLAT, "Метка: лазер"),
        ("ready6.bmp", STILL, FLAT, "Метка: динамит"),
    ]),
    (30, "Взрывы: число кадров задаёт, сколько держится взрыв", [
        ("blast0.bmp", (0, 1), FLAT, "Вспышка выстрела"),
        ("blast1.bmp", (0, 1), FLAT, "Взрыв ракеты"),
        ("blast2.bmp", (0, 1), FLAT, "Магическая вспышка"),
        ("blast3.bmp", (0, 1), FLAT, "Огненный взрыв"),
        ("blast4.bmp", (0, 1), FLAT, "Пламя"),
        ("blast5.bmp", (0, 1), FLAT, "Лазерная вспышка"),
        ("blast6.bmp", (0, 1), FLAT, "Взрыв динамита"),
    ]),
    (31, "Хрупкие вещи: останавливают снаряды и ящики", [
        ("extra31_0.bmp", (30, 90), FLAT, "Хрустальная друза"),
        ("extra31_1.bmp", STILL, FLAT, "Мишень"),
        ("extra31_2.bmp", STILL, FLAT, "Глиняный кувшин"),
    ]),
    (32, "Узоры пола", [
        ("extra32_0.bmp", STILL, FLAT, "Ковёр"),
        ("extra32_1.bmp", (30, 80), FLAT, "Лужа"),
        ("extra32_2.bmp", STILL, FLAT, "Следы"),
    ]),
    (33, "Руны", [
        ("extra33_0.bmp", (0, 4), FLAT, "Руна света"),
        ("extra33_1.bmp", (0, 4), FLAT, "Руна огня"),
    ]),
    (34, "Изваяния", [
        ("extra34_0.bmp", STILL, FLAT, "Статуя"),
        ("extra34_1.bmp", (20, 60), FLAT, "Каменный идол"),
    ]),
    (35, "Заросли", [
        ("extra35_0.bmp", STILL, FLAT, "Гигантский гриб"),
        ("extra35_1.bmp", STILL, FLAT, "Паутина"),
    ]),
]


def lines():
    yield "Каталог объектов Quorvex."
    yield "Строка группы: # номер. Строка типа: * картинка пауза_мин пауза_макс ряд_вверх ряд_вправо ряд_вниз ряд_влево Имя"
    yield "Пауза -1 -1: без анимации. Чёрный цвет картинки прозрачен."
    # No blank lines: a line shorter than two characters would make the
    # reader skip the line after it as well.
    for number, comment, types in GROUPS:
        yield "; " + comment
        yield "# %d" % number
        for picture, (pmin, pmax), rows, name in types:
            yield "* %s %d %d %d %d %d %d %s" % ((picture, pmin, pmax) + tuple(rows) + (name,))
    yield "$"


def main():
    expected = list(range(len(GROUPS)))
    if [g[0] for g in GROUPS] != expected:
        raise SystemExit("groups must be numbered 0, 1, 2, ... in order")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "objects.txt")
    with open(out, "w", encoding="cp1251", newline="\r\n") as f:
        for line in lines():
            f.write(line + "\n")


if __name__ == "__main__":
    main()
