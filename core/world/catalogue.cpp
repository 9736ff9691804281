#include "core/world/catalogue.h"

#include <QFile>
#include <QPainter>

#include "core/world/errors.h"
#include "core/world/file_names.h"
#include "core/world/records.h"
#include "core/world/text.h"
#include "core/world/text_reader.h"

namespace quorvex {
namespace {

// The folder of the catalogue and its pictures: "pic" under the game folder,
// whatever the case of its name.
QString PicFolder(const std::string& gameDir) {
  const QString dir = QString::fromStdString(gameDir);
  return FindInFolder(dir, QStringLiteral("pic"), true).value_or(dir + QStringLiteral("/pic"));
}

// A picture named by the catalogue: found inside the pic folder only, as
// written or else without regard to case ("Hero.BMP", "sub\hero.bmp").
QImage LoadPicture(const QString& picFolder, const std::string& cp1251Name) {
  const QString name = QStringFromCp1251(cp1251Name);
  const std::optional<QString> path = FindInFolder(picFolder, name);
  QImage image;
  if (path) image.load(*path);
  if (image.isNull()) {
    Fail("Не удалось загрузить рисунок: ",
         Cp1251FromQString(path.value_or(picFolder + QLatin1Char('/') + name)));
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

[[noreturn]] void FailAtLine(int line, const std::string& what) {
  Fail("Ошибка в файле objects.txt, строка ",
       Format("%d: ", line) + what);
}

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
    if (*c == '~') {
      in.SkipLine();
      break;
    }
    name.push_back(*c);
  }
  return name;
}

TMazeType ReadType(TextReader& in, const QString& picFolder) {
  const int line = in.Line();
  TMazeType type;
  type.picture = ReadPictureName(in);
  type.pause_min = ReadCatalogueInt(in);
  type.pause_max = ReadCatalogueInt(in);
  for (auto& row : type.dir_rows) {
    const int32_t r = ReadCatalogueInt(in);
    if (r < 0 || r > 3) {
      FailAtLine(line, Cp1251FromUtf8("номер строки поворота вне 0..3: ") + std::to_string(r));
    }
    row = static_cast<uint8_t>(r);
  }
  in.Get();  // the separator before the name
  type.name = in.ReadLine();

  const QImage picture = LoadPicture(picFolder, type.picture);
  type.size = picture.height();
  if (type.size <= 0 || picture.width() < type.size) {
    FailAtLine(line, Cp1251FromUtf8("рисунок уже своей высоты: ") + type.picture);
  }
  type.frames = picture.width() / type.size;

  type.sheet = QImage(picture.width(), 4 * type.size, QImage::Format_RGB32);
  type.sheet.fill(0xFF000000u);
  {
    QPainter painter(&type.sheet);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
  }
  for (int r = 1; r <= 3; ++r) {
    bool used = false;
    for (uint8_t row : type.dir_rows) used = used || row == r;
    if (!used) continue;
    for (int f = 0; f < type.frames; ++f) {
      RotateSquare(type.sheet, f * type.size, 0, r, r * type.size, type.size);
    }
  }
  return type;
}

}  // namespace

void RotateSquare(QImage& image, int x, int srcY, int r, int dstY, int size) {
  if (r < 0 || r > 3) return;
  if (x < 0 || size <= 0 || x + size > image.width() || srcY < 0 || dstY < 0 ||
      srcY + size > image.height() || dstY + size > image.height()) {
    return;
  }
  // Read the whole square first: source and destination may overlap.
  std::vector<QRgb> square(static_cast<size_t>(size) * size);
  for (int v = 0; v < size; ++v) {
    for (int u = 0; u < size; ++u) square[v * size + u] = image.pixel(x + u, srcY + v);
  }
  for (int v = 0; v < size; ++v) {
    for (int u = 0; u < size; ++u) {
      int du = u, dv = v;
      switch (r) {
        case 1: du = size - 1 - v; dv = u; break;
        case 2: du = size - 1 - u; dv = size - 1 - v; break;
        case 3: du = v; dv = size - 1 - u; break;
        default: break;
      }
      image.setPixel(x + du, dstY + dv, square[v * size + u]);
    }
  }
}

Catalogue LoadCatalogue(const std::string& gameDir) {
  Catalogue cat;
  const QString pic = PicFolder(gameDir);
  cat.WallPicture = LoadPicture(pic, "wall0.bmp");
  cat.FogPicture = LoadPicture(pic, "fog0.bmp");
  cat.MistPicture = LoadPicture(pic, "mist0.bmp");
  cat.WaterPicture = LoadPicture(pic, "water0.bmp");
  cat.MistFrames = cat.MistPicture.width() / CellSize;
  cat.WaterFrames = cat.WaterPicture.width() / CellSize;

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
