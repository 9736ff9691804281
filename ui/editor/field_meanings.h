// What each catalogue group's fields mean, for authors: one table that the
// inspector shows (a name, the values allowed, a line of explanation) and
// that docs/authoring.md prints as its table of fields, and the values a
// newly placed object starts with. The game's rules read the same fields
// (core/world/groups.h says what they do in the game); this table only
// explains them and never changes what a campaign file holds.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace quorvex {
struct Catalogue;
}

namespace quorvex::editor {

// The fields of an object that the table explains, in the order the table
// lists them. Kind is `s`; Dir and W are kept by the game while it runs (a
// campaign file has no place for them) and are listed so that an author
// reading a script knows them.
enum class Field { Kind, V0, V1, V2, V3, V4, V5, Dir, W };

// How a field's value is read.
enum class FieldType {
  Number,     // a whole number from min to max
  Flag,       // 0 no, 1 yes
  Choice,     // one of the listed values
  KindOf,     // a kind of catalogue group `kinds` (listed from the catalogue), or a listed value
  CellX,      // a column 1..39 (the next field is its row); the listed values mean something else
  CellY,      // a row 1..23, the row of the field before
  Level,      // a level of the object's map, counted from 0, or a listed value
  Game,       // kept by the game while it runs; not in the campaign file
};

struct FieldChoice {
  int32_t value;
  const char* label;  // UTF-8
};

struct FieldMeaning {
  int group;
  Field field;
  const char* label;  // UTF-8, what the inspector calls the field
  FieldType type;
  int32_t min = 0, max = 0;  // Number; the range of CellX, CellY and Level is the level's
  int kinds = -1;            // KindOf: the group whose kinds are meant
  std::vector<FieldChoice> choices;  // Flag, Choice; special values of KindOf, cells and levels
  int32_t fallback = 0;      // what a new object holds
  const char* explain;       // UTF-8, one line
};

// The whole table, by group and then in the order of Field.
const std::vector<FieldMeaning>& FieldMeanings();

// The meaning of field f of group t, or nullptr when the game gives it none.
const FieldMeaning* FindFieldMeaning(int t, Field f);

// The parameters v0..v5 a new object of group t, kind s starts with: what
// the table gives, 0 where it gives nothing. (The kind chosen never changes
// them today; it is asked so that a kind-dependent default needs no new
// call.)
std::array<int32_t, 6> DefaultFields(int t, int s);

// The field Field::V0 + n.
inline Field ParameterField(int n) { return static_cast<Field>(static_cast<int>(Field::V0) + n); }

// The field's name in the campaign language: s, v0..v5, dir, w.
QString FieldCode(Field f);

// The values a field takes, in words: "0..9999", "да (1) или нет (0)", the
// listed choices, "вид группы 23 (ключи)". With a catalogue the kinds of
// KindOf are named.
QString FieldValuesText(const FieldMeaning& m);

// The label a listed value of m goes by, or an empty string.
QString ChoiceLabel(const FieldMeaning& m, int32_t value);

// The table as docs/authoring.md prints it: a Markdown table, one row per
// field, with a header, each line ended by '\n'.
QString FieldTableMarkdown();

}  // namespace quorvex::editor
