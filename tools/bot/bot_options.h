// quorvex-bot's command line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvex::bot {

// Printed to stdout for --help and to stderr after a usage error. The defaults and ranges are
// written out by hand, so change them together with Options and ReadOptions. main answers --help
// and --version itself before ReadOptions, which would refuse them.
inline constexpr const char* UsageText =
    "Использование: quorvex-bot [параметры] КАМПАНИЯ.mmc\n"
    "Клиенты без окна: входят на сервер, играют, шагают своими копиями мира\n"
    "и сверяют их хеши.\n"
    "  --host АДРЕС      адрес сервера (по умолчанию 127.0.0.1)\n"
    "  --port N          порт сервера (по умолчанию 4000)\n"
    "  --bots N          число клиентов 1..16 (по умолчанию 1)\n"
    "  --name ПРЕФИКС    их имена ПРЕФИКС1..ПРЕФИКСN (по умолчанию Bot)\n"
    "  --password ТЕКСТ  пароль сервера\n"
    "  --sides СПИСОК    сторона каждого клиента 0..8 через запятую; последняя\n"
    "                    повторяется (по умолчанию 1, 2, ... 8, 1, 2 ...)\n"
    "  --input ВИД       random (по умолчанию): новое случайное слово ввода на каждый\n"
    "                    такт таймера; idle: никакого; или ФАЙЛ строк \"ТАКТ БОТ СЛОВО\"\n"
    "                    (БОТ с 1, СЛОВО десятичное или 0x шестнадцатеричное; держится\n"
    "                    с этого такта каждой игры)\n"
    "  --seed S          зерно случайного ввода (по умолчанию 1)\n"
    "  --ticks N         остановиться, когда каждый клиент сделал N тактов (за все игры)\n"
    "  --seconds S       остановиться через S секунд (по умолчанию 60, если нет --ticks)\n"
    "  --hash-every K    сверять хеши клиентов каждые K тактов (по умолчанию 1)\n"
    "  --speed МС        собственный таймер клиентов, который шлёт ввод (по умолчанию 40)\n"
    "  --exe ПУТЬ        программа игры, чью контрольную сумму дают клиенты, как её\n"
    "                    объявляет сервер (по умолчанию quorvex рядом с quorvex-bot;\n"
    "                    quorvex-server объявляет quorvex рядом с собой)\n"
    "  --game-dir ПАПКА  где лежит pic/ (по умолчанию рядом с quorvex-bot или его\n"
    "                    папка данных)\n"
    "  --quiet           без строк хода работы, только отчёт\n"
    "  --help, -h        этот текст;  --version  версия программы\n"
    "Код выхода: 0 каждый клиент остался на связи и в шаге, граница достигнута;\n"
    "1 расхождение, обрыв связи или ошибка; 2 неверный вызов\n";

// ReadOptions starts from these values and overwrites what the arguments name; Run relies on its
// range checks.
struct Options {
  std::string campaign;
  std::string host = "127.0.0.1";
  // Run narrows this to uint16_t, which loses nothing within 1..65535.
  int32_t port = 4000;
  int32_t bots = 1;
  std::string name = "Bot";
  std::string password;
  // Empty means sides 1 to 8 in turn, the ninth bot starting again at 1. With 3,5 and four bots
  // the sides are 3, 5, 5, 5.
  std::vector<int32_t> sides;
  // Anything but "random" or "idle" is taken as a file path.
  std::string input = "random";
  // Each client's generator starts from this value times 7919 plus its index, so the bots draw
  // different words and a rerun draws the same sequences.
  uint32_t seed = 1;
  // Compared with the slowest client's steps; if `seconds` is set too, whichever bound comes first
  // ends the run.
  std::optional<int64_t> ticks;
  std::optional<double> seconds;
  // Run divides the tick by this, so it must not be 0.
  int32_t hashEvery = 1;
  int32_t speed = 40;
  std::string exe;
  std::string gameDir;
  bool quiet = false;
};

// Reads the arguments after the program's name; nullopt with `error` set on
// bad usage.
std::optional<Options> ReadOptions(const std::vector<std::string>& arguments, std::string& error);

// The script of --input FILE: for each bot (from 1), the words by the tick
// from which each is held. nullopt with `error` set on a bad line.
using InputScript = std::map<int32_t, std::map<int32_t, uint16_t>>;
// `text` is the file's contents, not its path. From "0 1 5" and "100 1 0x10", bot 1 holds 5
// through tick 99 and 16 from tick 100.
std::optional<InputScript> ReadInputScript(const std::string& text, std::string& error);

}  // namespace quorvex::bot
