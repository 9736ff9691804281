// The campaign language, case by case: each row loads a script, runs a
// command with the hero as owner and the first ammunition as target, and
// compares what the run logged (and the error it reported) with the row.
// Error positions count characters of "script@command" from 1.
#include <gtest/gtest.h>

#include "core/script/memo.h"
#include "tests/script/script_world.h"

namespace quorvex::testing {
namespace {

// One row of the table, used by both tests below: once against expected, and once run twice with
// learning on and off. A row stands alone, since each test builds its own world, so rows may
// declare globals, move the hero or create objects without regard to their neighbours. The members
// are plain pointers to string literals, which live as long as the program, so copying a row is
// cheap and leaves nothing dangling.
struct Case {
  // The script also shifts error positions and decides how unknown words are treated. With "" the
  // text run is "@" plus the command, so in "msg foo;" the ";" after foo is character 9, as the
  // row expects. With "@f;" in front, "foo; msg 'x';" fails at character 8, while the same command
  // with "" skips foo and logs X, because unknown keywords are ignored as long as no script
  // function exists. The scripts here are empty or start with "@", so they have no start section
  // that would need running.
  const char* script;   // campaign script text ("" for none)
  // The hero stands at x 5, y 7 and the target at x 3, which is where those numbers in the
  // expected texts come from. An "@" inside the command ends the run, so "msg 'a';@ msg 'b';" logs
  // just A. In integer expressions "<" shifts, "^" tests for greater and "~" for less: 1<4 is 16,
  // 7^3 is 1 and 7~3 is 0. A condition such as "while i~3" therefore means as long as i is below
  // 3.
  const char* command;  // run with owner = hero, target = ammo1
  // Each msg gives one log line, and its first letter appears as a capital: "msg 'x' r 'y' n;" is
  // expected as "Xy-42". The error follows the last line with "!" and no "|", as in "X!(77) ...",
  // and a run that logged nothing starts with "!". An error caught by try leaves no "!": in "try {
  // msg 'a'; msg [int 1:0]; msg 'b'; };" the division fails at the "]", character 29, b is still
  // logged, and the text shows up because error_message is printed.
  const char* expected; // log lines joined by "|", then "!" and the error
};

// clang-format off
const Case Cases[] = {
    // Integer expressions: no precedence, left to right.
    {"", "msg [int 3+4*2];", "14"},
    {"", "msg [int 2*(3+4)];", "14"},
    {"", "msg [int -5] ' ' [int 10:3] ' ' [int -7%3];", "-5 3 -1"},
    {"", "msg [int $1F] ' ' [int 1A] ' ' [int $ff] ' ' [int 5!] ' ' [int !5];", "31 26 255 -6 -5"},
    {"", "msg [int 1<4] [int 5=5] [int 7^3] [int 7~3];", "16110"},
    {"", "msg [int 12&10] ' ' [int 12|3] ' ' [int 12\\10];", "8 15 6"},
    // The pending operator repeats; of two operator characters the second wins.
    {"", "msg [int 2*3 4] ' ' [int 3*-2] ' ' [int 2 3];", "24 1 5"},
    // Shift counts: the lowest byte; 64 and above give 0.
    {"", "msg [int 1<63] ' ' [int 1<64] ' ' [int 1<-1] ' ' [int 1<256] ' ' [int -1>60];",
     "-9223372036854775808 0 0 1 15"},
    // "-1" cannot follow ":" directly: the "-" would replace the pending operator.
    {"", "local int, 'm', -1; msg [int $8000000000000000:m] ' ' [int $8000000000000000%m] ' ' [int $7FFFFFFFFFFFFFFF+1] ' ' [int 5:-1];",
     "-9223372036854775808 0 -9223372036854775808 4"},
    {"", "msg [int 1:0];", "!(14) Деление на ноль"},
    {"", "msg [int 1%0];", "!(14) Деление на ноль"},
    // Blanks inside a word are dropped; a TAB is part of the name.
    {"", "local int, 'tk', 7; msg [int t k*2] ' ' [int ti ck];", "14 77"},
    // A comment that ends at a CR without LF inside a word is dropped too.
    {"", "local int, 'tk', 7; msg [int t/x\rk*2] ' ' [int t/x\r/y\rk];", "14 7"},
    {"", "local int, 'n', 1; msg [int n\t+1];", "!(32) Неопознанный идентификатор: n\t"},
    // "(1" ends on ",", the operand goes on with the digit 2; the ")" then ends
    // the int statement and the "]" the string.
    {"", "msg [int (1,2)];", "12"},
    // Conversions of words.
    {"", "local real, 'r', 2.7; local int, 'i', 5; msg [int r+1] ' ' [round i*2.5];", "1 12"},
    {"", "local str, 's', '$10'; local str, 't', '-12'; local str, 'u', '12a'; msg [int s+1] ' ' [int t+1] ' ' [int u+1];",
     "17 -11 1"},
    {"", "local str, 's', '2.5'; local str, 't', '1e3'; local str, 'u', '1,5'; msg [round s*4] ' ' [round t+1] ' ' [round u+1];",
     "10 1001 1"},
    {"", "local obj, 'o', owner; msg [int o+1] ' ' [round o+1];", "1 1"},
    // Reals.
    {"", "msg [round 0.5$*1000000] ' ' [round 2.5~] ' ' [round 3.5~] ' ' [round 9\\] ' ' [round 2^10];",
     "479426 2 4 3 1024"},
    {"", "msg [round 2\\*1000] ' ' [round \\2] ' ' [round 1.25*4] ' ' [round 7:2*2] ' ' [round -2.7|] ' ' [round -3%] ' ' [round (0-3)%];",
     "1414 2 5 7 -2 -3 3"},
    {"", "msg [round 1<2] [round 2=2] [round 1>2] ' ' [round 0&] ' ' [round pi*1000000];", "110 1 3141593"},
    {"", "msg [round 1:0];", "!(16) Деление на ноль"},
    {"", "msg [round [sqrt -1]];", "!(21) Недопустимая операция с вещественным числом"},
    {"", "msg [round 10^30];", "!(18) Число вне диапазона целых"},
    {"", "msg [round 10^5000];", "!(20) Переполнение вещественного числа"},
    {"", "msg [round (0-1)\\];", "!(18) Недопустимая операция с вещественным числом"},
    // Strings.
    {"", "local str, 'b', 'c'; msg 'a' + b + #33;", "Ac!"},
    {"", "msg (2+3) 'x' #65#66 ) + 'y';", "5xABy"},
    {"", "local real, 'r', 1.5; local int, 'n', -42; msg 'x' r 'y' n;", "Xy-42"},
    {"", "msg 'it''s' ' a'#39'b';", "Its a'b"},
    {"", "msg 'a;b/c,d]' / a comment, with ; and ]\r\n + 'e';", "A;b/c,d]e"},
    {"", "msg foo;", "!(9) Неопознанный идентификатор: foo"},
    {"", "msg 'abc", "!(10) Достигнут конец скрипта"},
    // Computed names.
    {"", "local int, 'a5', 9; local int, 'i', 5; msg [v a\"(i)\"] ' ' [v a[int 2+3]];", "9 9"},
    {"", "local int, 'x1', 3; local str, 'nm', 'x1'; msg [v \"nm\"] [v x\"'1'\"];", "33"},
    {"", "msg [v x(1)];", "!(12) Неопознанный идентификатор: x(1"},
    {"", "msg [v .x];", "!(11) Неопознанный идентификатор: "},
    {"", "msg [v a[pi]];", "!(13) Функция с таким результатом не может формировать аргумент"},
    // Variables, scopes, constants and built-in identifiers.
    {"", "global int, 'g', 1; local int, 'g', 2; msg g; free 1; msg g;", "2|1"},
    {"", "msg tick; local int, 'tick', 5; msg tick;", "77|5"},
    {"", "global int, 'n', 1; global str, 'n', 'x'; msg n;", "X"},
    // Redeclaring a global releases the old variable: inc, still holding it,
    // changes nothing.
    {"", "global int, 'g', 1; inc g, [{ global int, 'g', 10; int 2; }]; msg g;", "10"},
    {"", "local int, 'c', 7; msg [v c.x] ' ' [int c.anything+1];", "7 8"},
    {"", "local str, 's'; local obj, 'o'; local real, 'r'; msg '<' s '>' [cmp o, null] [round r];", "<>10"},
    {"", "msg [int m_w*m_h] ' ' [int act_hide+res_break+res_continue] ' ' [int player+obj+real+str+int];", "897 3 10"},
    {"", "msg randseed;", "-1"},
    {"", "local int, 'q', 1; local 7, 'w'; msg [int w+1] '<' w '>';", "1<>"},
    // Statements: loops.
    {"", "local int, 'i'; local int, 'n'; loop i, 1, 3, inc n; msg n ',' i;", "3,3"},
    {"", "local int, 'i'; local int, 'n'; loop i, 3, 1, inc n; msg n ',' i;", "3,1"},
    {"", "local int, 'i'; local int, 'n'; loop i, 2, 2, inc n; msg n ',' i;", "1,2"},
    {"", "local int, 'i'; local int, 'n'; loop_up i, 1, 0, inc n; msg n ',' i;", "0,1"},
    {"", "local int, 'i'; local int, 'n'; loop i, 1, 0, inc n; msg n ',' i;", "2,0"},
    {"", "local int, 'i'; local int, 'n'; loop_down i, 1, 3, inc n; msg n ',' i;", "0,1"},
    {"", "local int, 'i'; local int, 'n'; loop_down i, 3, 1, { inc n; mov i, i; }; msg n ',' i;", "3,1"},
    {"", "local int, 'i'; local int, 'n'; loop i, 1, 10, { inc n; ifmore n-2, break; }; msg n ',' i;", "3,3"},
    {"", "local int, 'i'; local int, 'n'; local int, 'm'; loop i, 1, 5, { inc n; continue; inc m; }; msg n ',' m;", "5,0"},
    {"", "local int, 'i'; local int, 'n'; loop i, 1, 1, continue; inc n; msg n;", "1"},
    {"", "local int, 'i'; local int, 'n'; loop i, 1, 1000000000000, { inc n; ifmore n-99, break; }; msg n;", "100"},
    {"", "local int, 'i'; local int, 'n'; loop i, 1, 3, { inc n; break; inc n; }; msg n;", "1"},
    {"", "local int, 'i'; loop i, 1, 5, free 1; msg 'ok';", "Ok"},
    {"", "loop m_w, 1, 2, msg 'x';", "!(10) Несуществующий или доступный только для чтения счетчик цикла: m_w"},
    {"", "loop m\"'_w'\", 1, 2, msg 'x';", "!(14) Несуществующий или доступный только для чтения счетчик цикла: m_w"},
    {"", "local str, 's'; loop s, 1, 2, msg 'x';", "!(24) Недопустимый счетчик цикла: loop"},
    {"", "loop_up owner.x, 1, 2, msg 'x';", "!(17) Недопустимый счетчик цикла: loop_up"},
    {"", "loop pi, 1, 2, msg 'x';", "!(9) Недопустимый счетчик цикла: loop"},
    // while, whilenot.
    {"", "local int, 'i'; while i~3, inc i; msg i;", "3"},
    {"", "local int, 'i'; whilenot 1, inc i; msg i;", "0"},
    {"", "local int, 'i'; while 1, { inc i; ifmore i-4, break; }; msg i;", "5"},
    {"", "local int, 'i'; while i~2, { inc i; continue; }; msg i;", "2"},
    // Conditions and else.
    {"", "if 0, msg 'a'; else msg 'b';", "B"},
    {"", "if 1, msg 'a'; else msg 'b';", "A"},
    {"", "ifmore -1, msg 'x'; ifless -1, msg 'n'; ifnot 0, msg 'y'; ifmore 0, msg 'z';", "N|Y"},
    {"", "else msg 'x'; msg 'z';", "Z"},
    {"", "{ else msg 'x'; msg 'z'; };", "Z"},
    {"", "if 0, msg 'a'; { if 1, msg 'b'; }; else msg 'c';", "B|C"},
    {"", "if 0, { msg 'a'; msg 'b'; }; msg 'c';", "C"},
    {"", "if 0, { msg 'a'; msg 'b'; } msg 'c'; msg 'd';", "D"},
    {"", "if 0, { msg 'a'; }", ""},
    {"", "if 0, { msg 'a';", "!Достигнут конец файла: не все скобки закрыты."},
    {"", "if 0, msg 'a' }; msg 'b';", "!(16) Лишняя закрывающаяся скобка \"}\""},
    {"", "if 0, msg 'a' ]; msg 'b';", "!(16) Лишняя закрывающаяся скобка \"}\""},
    {"", "if 0, msg '{[;'; msg 'b';", "B"},
    // try, trynot, error_message.
    {"@f;", "try foo; msg error_message;", "(12) Недопустимая команда: foo"},
    {"@f;", "try foo; else msg 'failed';", "Failed"},
    {"", "trynot int 1; else msg 'ok'; try int 1; else msg 'no'; msg 'end';", "Ok|End"},
    {"", "try msg [int 1:0] 'x'; msg 'after';", "After"},
    {"", "try { msg 'a'; msg [int 1:0]; msg 'b'; }; msg error_message;", "A|B|(29) Деление на ноль"},
    // Blocks and statement ends.
    {"", "msg [{ }];", "!(10) msg: недопустимый строковой аргумент"},
    {"", "msg [{ int 4; int 5 }];", "5"},
    {"", "msg [int [break]];", "!(17) int: недопустимый целочисленный аргумент"},
    {"", "msg [round [continue]];", "!(22) round: недопустимый вещественный аргумент"},
    {"", "msg [v a[break]];", "!(16) Функция с таким результатом не может формировать аргумент"},
    {"", "msg [break];", "!(12) msg: недопустимый строковой аргумент"},
    {"", "local obj, 'o', [break];", "!(24) local: недопустимый аргумент указателя на TMazeObject"},
    {"", "local int, 'n'; inc n, 1,, 2;", "!(27) Вместо \";\" или \"]\" обнаружено \",\""},
    {"", ";; ] msg 'x';;", "X"},
    {"", "local int, 'n'; inc n", "!(23) Достигнут конец скрипта"},
    {"", "msg 'a'; break; msg 'b';", "A"},
    {"", "msg 'a';@ msg 'b';", "A"},
    // Script functions and call.
    {"@sq int; mov v0, v0*v0;", "msg [sq 7] ' ' [call 'sq', 4]; call 'call', 'sq', 2; msg [call 'v', m_w];", "49 16|39"},
    {"@f int, int; mov v0, v1+1;", "msg [f 5];", "1"},
    {"@f; msg 'first';@f int; msg 'second';", "f;", "First"},
    {"@f ; msg [int v0+1] '/' [int v1+1];", "f 4;", "!(32) Неопознанный идентификатор: v1"},
    {"@f ;@g", "", "!load: (7) Достигнут конец скрипта"},
    {"@fact int; if v0~2, mov v0, 1; else mov v0, v0*[fact v0-1];", "msg [fact 5] ' ' [fact 20];", "120 2432902008176640000"},
    {"@set int; mov v0, 7; local int, 'inner', 1;", "local int, 'v0', 3; msg [set 1] ' ' v0; try msg inner; msg error_message;",
     "7 3|(98) Неопознанный идентификатор: inner"},
    {"@f int; free 5;", "f 3; msg 'ok'; try msg [f 3]; msg error_message;", "Ok|(44) msg: недопустимый строковой аргумент"},
    // After a caught error the run goes on where it was detected, here inside
    // g's body, whose local n is gone with g's run.
    {"@g; local int, 'n', 1; msg [int 1:0]; try msg n; msg error_message;", "try g; msg 'not reached';",
     "(48) Неопознанный идентификатор: n"},
    {"", "foo; msg 'x';", "X"},
    {"@f;", "foo; msg 'x';", "!(8) Недопустимая команда: foo"},
    {"@f;", "call 'fo' 'o'; msg 'x';", "!(18) Недопустимая команда: foo"},
    // "}" ends a block only as a keyword read from the text; through call it is
    // just an unknown command.
    {"@f;", "call '}'; msg 'x';", "!(13) Недопустимая команда: }"},
    // A bad argument names the statement it belongs to: the keyword a call's
    // string gave, or the enclosing statement's once a bracket's statement has
    // ended, an error caught inside it by try included.
    {"", "call 'int', [break];", "!(20) int: недопустимый целочисленный аргумент"},
    {"", "local int, 'n'; inc n, [try int [break]];", "!(40) inc: недопустимый целочисленный аргумент"},
    {"", "local int, 'n'; try int [break]; msg error_message; inc n, [msg 'x'] [break];",
     "(32) int: недопустимый целочисленный аргумент|X!(77) inc: недопустимый целочисленный аргумент"},
    // Built-ins: strings.
    {"", "msg [len 'abc'] ' ' [pos 'c', 'abcabc'] ' ' [pos '', 'abc'] ' ' [pos 'x', 'abc'];", "3 3 0 0"},
    {"", "msg [copy 'abcdef', 2, 3] ' ' [copy 'abc', 0, 2] '<' [copy 'abc', 4, 1] [copy 'abc', 2, -1] '>' [copy 'abc', 2, 99];",
     "Bcd ab<>bc"},
    {"", "msg [del 'abcdef', 2, 3] ' ' [del 'abc', 0, 1] ' ' [del 'abc', 2, 99] ' ' [del 'abc', 1, 0];", "Aef abc a abc"},
    {"", "msg '<' [str 3, 42] '|' [str 2] '|' [str 0, 65] [str 3, 0] [str 2, 321] '>';", "<***|  |AA>"},
    {"", "local str, 's', 'hello'; msg [cut s, 2, 3] ' ' s; msg [ins 'XY', s, 3]; msg [set_char s, 1, 72] ' ' s;",
     "Ell ho|HoXY|72 HoXY"},
    {"", "local str, 's', 'ab'; msg [ins 'X', s, 0] ' ' [ins 'Y', s, 99] ' ' [cut s, 0, 2] ' ' s;", "Xab XabY Xa XabY"},
    {"", "local str, 's', 'hello'; msg [char s, 1] ' ' [char #200, 1]; msg [char s, 9];",
     "104 200!(77) char: Недопустимый номер символа"},
    {"", "local str, 's', 'ab'; set_char s, 3, 65;", "!(41) set_char: Недопустимый номер символа"},
    {"", "cut m_w, 1, 1;", "!(9) cut: Аргумент не получен"},
    {"", "local int, 'n'; ins 'a', n, 1;", "!(28) ins: Аргумент недопустимого типа"},
    {"", "set_char owner, 1, 1;", "!(16) set_char: Аргумент недопустимого типа"},
    // Built-ins: integers.
    {"", "local int, 'n', 17; msg [div n, 5] ' ' n; inc n; dec n, 4; msg n;", "2 3|0"},
    {"", "local int, 'n', -17; msg [div n, 5] ' ' n ' ' [inc n, -3] ' ' [dec n];", "-2 -3 -6 -7"},
    {"", "local int, 'n', 1; div n, 0;", "!(29) Деление на ноль"},
    {"", "inc owner.x;", "!(13) inc: Аргумент недопустимого типа"},
    {"", "dec pi;", "!(8) dec: Аргумент не получен"},
    {"", "div nil, 2;", "!(9) div: Аргумент не получен"},
    {"", "msg [mod -5] ' ' [mod 5] ' ' [mod $8000000000000000];", "5 5 -9223372036854775808"},
    {"", "msg [int 2+3] ' ' [free 0] ' ' [free -3] ' ' [free 99];", "5 0 -3 99"},
    {"", "local int, 'a', 1; local int, 'a', 2; msg [free 1] ' ' a;", "1 1"},
    // Built-ins: reals.
    {"", "msg [round 2.5] ' ' [trunc -2.7] ' ' [round -2.5] ' ' [round 3.5] ' ' [trunc 0.999];", "2 -2 -2 4 0"},
    {"", "msg [round [exp 1]*1000] ' ' [round [ln 10]*1000] ' ' [round [arcsin 1]*1000] ' ' [round [arccos 0]*1000];",
     "2718 2303 1571 1571"},
    {"", "msg [round [tg 1]*1000] ' ' [round [ctg 1]*1000] ' ' [round [arctg 1]*1000] ' ' [round [arcctg 2]*1000];",
     "1557 642 785 464"},
    {"", "msg [round [abs -2]] ' ' [round [sqrt 16]] ' ' [round [sin pi:2]*10] ' ' [round [cos pi]*10] ' ' [round [pi]*100];",
     "2 4 10 -10 314"},
    {"", "msg [round [ln 0]];", "!(18) Деление на ноль"},
    {"", "msg [round [ln -1]];", "!(19) Недопустимая операция с вещественным числом"},
    {"", "msg [round [ctg 0]];", "!(19) Деление на ноль"},
    {"", "msg [round [arcsin 2]];", "!(22) Недопустимая операция с вещественным числом"},
    {"", "msg [round [exp 100000]];", "!(24) Переполнение вещественного числа"},
    {"", "msg [trunc 10^19];", "!(18) Число вне диапазона целых"},
    // Built-ins: comparisons, swap, mov, v.
    {"", "local int, 'n', 5; msg [ismore n, 7] [isless n, 7] [cmp n, 5] [isequal n, 4];", "1010"},
    {"", "local str, 's', 'ab'; msg [ismore s, 'abc'] [isless s, 'a'] [cmp s, 'ab'] [isless s, #200];", "1110"},
    {"", "local real, 'r', 1.5; msg [ismore r, 1.6] [isless r, 1.6] [cmp r, 1.5];", "101"},
    {"", "local obj, 'o'; msg [cmp o, null] [cmp owner, null] [cmp owner, owner] [cmp target, owner];", "1010"},
    {"", "msg [cmp m_w, 1];", "!(14) cmp: Аргумент не получен"},
    {"", "local 7, 'w'; msg [isequal w, 1];", "!(30) cmp: Аргумент неподдерживаемого типа"},
    {"", "msg [ismore owner, 1];", "!(19) ismore: Аргумент неподдерживаемого типа"},
    {"", "msg [isless m_h, 1];", "!(17) isless: Аргумент не получен"},
    {"", "local int, 'a', 1; local str, 'b', 'x'; msg [swap a, b] b; swap m_w, a; msg a;", "X1|X"},
    {"", "local int, 'a', 1; msg [swap a, m_w] a;", "11"},
    {"", "msg [mov m_w, 5] ' ' [v m_w];", "!(14) msg: недопустимый строковой аргумент"},
    // The ";" inside the bracket ends mov, the "]" then ends the string.
    {"", "local int, 'n', 2; msg [mov n, n*5] ' ' [mov n;] ' ' n;", "10 10"},
    // Members of objects.
    {"", "msg [v owner.x] ' ' [mov owner.x, owner.x+1] ' ' owner.x ' ' owner.y;", "5 6 6 7"},
    {"", "mov owner.up, 3; msg owner.up; mov owner.t, 4294967297; msg owner.t;", "1|1"},
    {"", "msg owner.v35 ',' owner.vx ',' owner.v5 ',' owner.p ',' target.p ',' target.lv ',' target.mp;", "33,30,35,0,-1,0,0"},
    {"", "msg owner.name ',' owner.pname ',' owner.oname ',' target.name ',' target.pname '.';",
     "Вася,Вася,Герой,Патроны,."},
    {"", "mov target.player.side, 300;", "!(24) Недопустимый аргумент TMazeObject: player.side"},
    {"", "mov owner.lv, 2;", "!(14) Недопустимый или доступный только для чтения аргумент TMazeObject: lv"},
    {"", "mov owner.oname, 'x';", "!(17) Недопустимый или доступный только для чтения аргумент TMazeObject: oname"},
    {"", "msg [v owner.v7];", "!(17) Недопустимый аргумент TMazeObject: v7"},
    {"", "msg owner.X;", "!(13) Недопустимый аргумент TMazeObject: X"},
    {"", "mov target.cmd, 'msg '#39'hi'#39; msg target.cmd; mov target.OnDamage, 'x'; msg target.OnDamage;",
     "Msg 'hi'|X"},
    {"", "local obj, 'o', owner; msg [cmp o, owner]; mov o, target; msg o.x; mov o, m_w; msg [cmp o, null];", "1|3|1"},
    {"", "local obj, 'o', owner.next; msg o.x; local obj, 'r', o.next; mov r, r.next; msg r.x;", "3|2"},
    {"", "local obj, 'o', owner; msg o.next.x;", "!(37) Недопустимый аргумент TMazeObject: next.x"},
    // A null target: members read as null and writes skip their value.
    {"", "mov target, null; msg [int target.x+1] '<' target.name '>'; mov target.x, 3; msg 'ok';", "1<>|Ok"},
    {"", "local obj, 't'; mov t.cmd, 'a,b;c' [len 'x;]y'] (1,2); msg 'ok';", "Ok"},
    {"", "local obj, 't'; mov t.v9, 1; msg 'no error: not live';", "No error: not live"},
    // Members of players.
    {"", "local player, 'p', owner.player; mov p.side, 300; msg p.side ' ' p.name ' ' p.index ' ' p.pic;",
     "44 Вася 0 0"},
    {"", "local player, 'p', [player 0]; mov p.k3, 1; mov p.w5, 12; msg p.w5 ',' p.k3 ',' p.wand1 ',' p.wand12 ',' p.a1023 ',' p.wand;",
     "12,1,-1,7,0,7"},
    {"", "local player, 'p', [player 0]; mov p.wand3, 4; mov p.wandx, 9; msg p.wand3 ',' p.wand1 ',' p.w-0;", "4,9,7"},
    {"", "local player, 'p', [player 0]; mov p.gold, 10; mov p.x, 2; mov p.level, 1; mov p.OnDeath, 'd'; msg p.gold p.x p.level p.OnDeath;",
     "1021d"},
    {"", "local player, 'p', [player 0]; msg p.wand0;", "!(44) Недопустимый аргумент TPlayer: wand0"},
    {"", "local player, 'p', [player 0]; msg p.w1024;", "!(44) Недопустимый аргумент TPlayer: w1024"},
    {"", "local player, 'p', [player 0]; mov p.name, 'x';", "!(43) Недопустимый или доступный только для чтения аргумент TPlayer: name"},
    {"", "local player, 'p', [player 0]; local obj, 'o', p.obj; msg o.x ' ' [cmp p, [player 0]];", "5 1"},
    {"", "local player, 'p', [player 99]; local player, 'q', owner; local obj, 'o', [player 0]; msg 'x';",
     "!(85) local: недопустимый аргумент указателя на TMazeObject"},
    {"", "local player, 'p', [player 99]; local player, 'q', owner; msg [cmp p, null] [cmp q, null] [int p.gold+1];", "111"},
    // The world: obj, create_obj, player.
    {"", "local obj, 'o', [obj 0, -1, -1, 5, -1]; msg o.x ',' o.y; mov o, [obj 0, -1, -1, 5, -1, o]; msg o.x; mov o, [obj 0, -1, -1, 5, -1, o]; msg o.x;",
     "3,4|8|3"},
    {"", "local obj, 'o', [obj 0, 2, 2, -1, -1]; msg o.t; mov o, [obj 1, -1, -1, -1, -1]; msg o.x; mov o, [obj 0, 9, 9, 9, 9]; msg [cmp o, null];",
     "7|1|1"},
    {"", "msg [obj -1, -1, -1, -1, -1];", "!(29) obj: Недопустимый уровень для поиска: -1"},
    {"", "msg [obj 2, -1, -1, -1, -1, null];", "!(34) obj: Недопустимый уровень для поиска: 2"},
    {"", "local obj, 'o', [create_obj 1, owner]; msg o.x ',' o.lv ',' o.p ',' o.v2 ',' [cmp o, owner];", "5,1,-1,32,0"},
    {"", "local obj, 'o', [create_obj 0]; msg o.mp ',' o.t ',' o.x; mov o, [obj 0, -1, -1, 0, -1]; msg [cmp o, owner];",
     "0,0,0|1"},
    {"", "msg [input_box 'c', 'p', 'def'];", "Def"},
};
// clang-format on

class LanguageTable : public ::testing::TestWithParam<Case> {};

// Follows a row from load to log. Take "@fact int; ..." with "msg [fact 5]": the load enters fact
// in the function table, and the command calls it with v0 = 5. As 5~2 is 0, the else branch
// multiplies 5 by [fact 4], and so on down to 1~2, which is 1 and sets v0 to 1. The products on
// the way back give 120. The row passes only if every nested call keeps its own v0 and its own
// outcome of the if.
TEST_P(LanguageTable, RunsAsWritten) {
  const Case& c = GetParam();
  // A new world for each row keeps changes from leaking. One row moves the hero from x 5 to 6, and
  // others still expect to read 5.
  ScriptWorld w;
  // Set before the run because tick reads it: "msg tick;" must log 77 until a local of that name
  // hides it, and "ti ck" must find the same value with the blank dropped.
  w.g.TickCount = 77;
  // With all 32 bits set, the row "msg randseed;" can tell a signed reading from an unsigned one:
  // it expects -1, not 4294967295.
  w.g.rng.seed = 0xFFFFFFFFu;
  std::string out;
  // Load returns an empty string on success and the error text otherwise. It builds the function
  // table, in which the first entry of a name wins: with two functions f, "f;" logs First although
  // the second one has a parameter.
  const std::string loadError = w.Load(c.script);
  if (!loadError.empty()) {
    // The prefix keeps a load error apart from an error of the run, which starts with "!(". For
    // "@f ;@g" the text is 6 characters long and the missing ";" is noticed one past its end,
    // hence "!load: (7)". The command is not run in that case, as there is no prepared script to
    // run it against.
    out = "!load: " + loadError;
  } else {
    // The command runs with its own locals, and a function it calls gets separate ones. With "@set
    // int; mov v0, 7; local int, 'inner', 1;" the caller's local v0 stays 3 while [set 1] gives 7:
    // the result is what the function's v0 holds at its end, not the 1 of its last statement.
    // Afterwards inner is unknown to the caller. An argument left out reads as 0, so "@f int, int;
    // mov v0, v1+1;" called as [f 5] gives 1.
    w.Command(c.command, w.ammo1);
    // Messages logged before an error stay in the output, so a row can check how far the run got.
    // Loop rows use this to print the counter: "loop i, 1, 3" leaves i at 3 and not 4, "loop i, 1,
    // 0" counts down in two passes, and "loop_up i, 1, 0" makes no pass but still sets i to 1.
    out = w.Output();
  }
  // out is a std::string, so the contents are compared and not the pointers. The texts are added
  // to the message because the test's name carries just the row's index.
  EXPECT_EQ(out, c.expected) << "script: " << c.script << "\ncommand: " << c.command;
}

// A command read a second time is read from what the first reading taught
// the interpreter: it must do what reading its characters again does, its
// errors and their places included.
TEST_P(LanguageTable, ReadsAgainAsFromTheText) {
  const Case& c = GetParam();
  // Runs the row's command twice in one world and returns the whole output. The flag is the one
  // difference between two calls, so a mismatch points at what the interpreter remembered and not
  // at the rule the row describes.
  const auto twice = [&](bool learning) {
    // Built inside the lambda, so the two calls share no memo, globals or objects and may run in
    // either order.
    ScriptWorld w;
    w.g.TickCount = 77;
    w.g.rng.seed = 0xFFFFFFFFu;
    // Set before Load, so that the script and both commands are handled under the same setting.
    // With false the second reading has to go back to the characters, which makes that run the
    // reference.
    w.g.script.memo->learning = learning;
    const std::string loadError = w.Load(c.script);
    // A script that fails to load must fail with the same text and position in both modes; there
    // is no command output to compare then.
    if (!loadError.empty()) return "!load: " + loadError;
    w.Command(c.command, w.ammo1);
    // The second run starts from the world the first one left, so its output may differ from the
    // row's expected text. The row that adds 1 to owner.x logs "5 6 6 7" first and "6 7 7 7" the
    // second time. Remembering results instead of how the text reads would repeat the first line
    // and fail here.
    w.Command(c.command, w.ammo1);
    return w.Output();
  };
  // The two outputs are compared with each other and not with c.expected, which describes a single
  // run. Error positions are part of the text, so a remembered command that fails at another
  // character is caught too.
  EXPECT_EQ(twice(true), twice(false)) << "script: " << c.script << "\ncommand: " << c.command;
}

// ValuesIn copies the rows, and each copy becomes one instance of both tests, numbered from 0 in
// table order. Inserting a row therefore shifts the numbers in the names of those after it, which
// matters to a filter that picks a row by its index.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageTable, ::testing::ValuesIn(Cases));

}  // namespace
}  // namespace quorvex::testing
