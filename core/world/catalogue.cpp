/*
 * Builds the catalogue by walking objects.txt with one TextReader, where the first character of a
 * line decides how the rest is read. Group lines open a new vector, and type lines go through
 * ReadType, which also looks up the picture named there to derive the tile size and frame count. A
 * fault in the text or a picture throws, so LoadCatalogue never returns a half-filled catalogue.
 * The lookups at the end check their indices and answer for missing groups and kinds without
 * throwing.
 */
#include "core/world/catalogue.h"

#include <QFile>

#include "core/world/errors.h"
#include "core/world/file_names.h"
#include "core/world/records.h"
#include "core/world/text.h"
#include "core/world/text_reader.h"

namespace quorvex {
namespace {

[[noreturn]] void FailAtLine(int line, const std::string& what) {
  Fail("Ошибка в файле objects.txt, строка ",
       Format("%d: ", line) + what);
}

// The line is noted before the blanks are skipped as well as after, so a file that ends here is
// reported where the number was expected, and a malformed number where it stands.
int32_t ReadCatalogueInt(TextReader& in) {
  const int start = in.Line();
  in.SkipBlanks();
  if (in.AtEnd()) FailAtLine(start, Cp1251FromUtf8("файл обрывается посреди строки"));
  const int line = in.Line();
  auto n = in.ReadInt();
  if (!n) FailAtLine(line, Cp1251FromUtf8("ожидалось целое число"));
  return *n;
}

// The picture name: up to a tab, line feed, blank or '~'; carriage returns are
// skipped; '~' also discards the rest of its line.
std::string ReadPictureName(TextReader& in) {
  std::string name;
  while (auto c = in.Get()) {
    if (*c == '\r') continue;
    if (*c == '\t' || *c == '\n' || *c == ' ') break;
    // The numbers are then read from the line after the '~': "a.bmp~ note" gives "a.bmp".
    if (*c == '~') {
      in.SkipLine();
      break;
    }
    name.push_back(*c);
  }
  return name;
}

TMazeType ReadType(TextReader& in, const QString& picFolder) {
  // Kept from the start because reading the name moves the reader past this line, and the picture
  // check below still has to report it.
  const int line = in.Line();
  TMazeType type;
  type.picture = ReadPictureName(in);
  type.pause_min = ReadCatalogueInt(in);
  type.pause_max = ReadCatalogueInt(in);
  for (auto& row : type.dir_rows) {
    const int32_t r = ReadCatalogueInt(in);
    // Checked before the cast to uint8_t, which would turn 256 into a valid-looking 0.
    if (r < 0 || r > 3) {
      FailAtLine(line, Cp1251FromUtf8("номер строки поворота вне 0..3: ") + std::to_string(r));
    }
    row = static_cast<uint8_t>(r);
  }
  in.Get();  // the separator before the name
  type.name = in.ReadLine();

  const PictureSize picture = FindCataloguePicture(picFolder, type.picture).size;
  type.size = picture.height;
  // Guarantees a nonzero divisor and at least one frame. A picture 100 wide and 24 high gives 100
  // / 24 = 4 frames; the last 4 pixels of width are ignored.
  if (type.size <= 0 || picture.width < type.size) {
    FailAtLine(line, Cp1251FromUtf8("рисунок уже своей высоты: ") + type.picture);
  }
  type.frames = picture.width / type.size;
  return type;
}

}  // namespace

QString CataloguePicFolder(const std::string& gameDir) {
  const QString dir = QString::fromStdString(gameDir);
  return FindInFolder(dir, QStringLiteral("pic"), true).value_or(dir + QStringLiteral("/pic"));
}

void FailToLoadPicture(const QString& path) { Fail("Не удалось загрузить рисунок: ", Cp1251FromQString(path)); }

CataloguePicture FindCataloguePicture(const QString& picFolder, const std::string& cp1251Name) {
  const QString name = QStringFromCp1251(cp1251Name);
  const std::optional<QString> path = FindInFolder(picFolder, name);
  std::optional<PictureSize> size;
  // size can only be set when path is, so past the check below both can be dereferenced.
  if (path) size = ReadPictureSize(*path);
  if (!size) FailToLoadPicture(path.value_or(picFolder + QLatin1Char('/') + name));
  return {*path, *size};
}

Catalogue LoadCatalogue(const std::string& gameDir) {
  Catalogue cat;
  const QString pic = CataloguePicFolder(gameDir);
  PictureSize background[4];
  // All four must be found and readable, though only the sizes of mist (2) and water (3) are used.
  for (int i = 0; i < 4; ++i) background[i] = FindCataloguePicture(pic, BackgroundPictureFiles[i]).size;
  cat.MistFrames = background[2].width / CellSize;
  cat.WaterFrames = background[3].width / CellSize;

  // When the file is not found the name is empty, opening it fails, and the error below is thrown.
  QFile file(FindInFolder(pic, QStringLiteral("objects.txt")).value_or(QString()));
  if (!file.open(QIODevice::ReadOnly)) Fail("Не удалось открыть файл objects.txt");
  const QByteArray raw = file.readAll();
  TextReader in(std::string(raw.constData(), static_cast<size_t>(raw.size())));

  int g = -1;
  std::optional<char> c = in.Get();
  while (c && *c != '$' && !in.AtEnd()) {
    const int line = in.Line();
    in.Get();  // the separator after the first character
    if (*c == '#') {
      ++g;
      const int32_t n = ReadCatalogueInt(in);
      in.SkipLine();
      // Groups must be numbered 0, 1, 2 and so on without gaps, because an object's group number
      // is used directly as the index into ObjectTypes.
      if (n != g) Fail("Структура файла objects.txt ошибочна, ищите # ", std::to_string(n));
      cat.ObjectTypes.emplace_back();
    } else if (*c == '*') {
      if (g < 0) FailAtLine(line, Cp1251FromUtf8("описание типа стоит до первой группы"));
      cat.ObjectTypes[g].push_back(ReadType(in, pic));
    } else {
      in.SkipLine();
    }
    c = in.Get();
  }
  return cat;
}

// The result points into the catalogue's own vectors, so it is valid only while that catalogue
// lives and its groups are not changed.
const TMazeType* FindType(const Catalogue& catalogue, int64_t t, int64_t s) {
  if (t < 0 || t >= static_cast<int64_t>(catalogue.ObjectTypes.size())) return nullptr;
  const auto& group = catalogue.ObjectTypes[t];
  if (s < 0 || s >= static_cast<int64_t>(group.size())) return nullptr;
  return &group[s];
}

std::string TypeName(const Catalogue& catalogue, int64_t t, int64_t s) {
  const TMazeType* type = FindType(catalogue, t, s);
  return type != nullptr ? type->name : std::string();
}

int32_t KindCount(const Catalogue& catalogue, int64_t t) {
  if (t < 0 || t >= static_cast<int64_t>(catalogue.ObjectTypes.size())) return 0;
  return static_cast<int32_t>(catalogue.ObjectTypes[t].size());
}

}  // namespace quorvex
