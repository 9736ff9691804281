// Small helpers for tests that write their own fixture files: a temporary
// game folder, files written byte for byte, and pictures drawn pixel by pixel.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "core/game/game.h"
#ifdef QUORVEX_TEST_DRAWS
#include "core/render/catalogue_pictures.h"
#endif
#include "core/world/catalogue.h"
#include "core/world/text.h"

namespace quorvex::test {

// Windows-1251 bytes of a UTF-8 literal.
inline std::string W(const char* utf8) { return Cp1251FromUtf8(utf8); }

class TempGameDir {
 public:
  TempGameDir() {
    QDir(dir_.path()).mkpath(QStringLiteral("pic"));
    QDir(dir_.path()).mkpath(QStringLiteral("map"));
    QDir(dir_.path()).mkpath(QStringLiteral("Log"));
  }

  std::string Path() const { return dir_.path().toStdString(); }
  std::string PathOf(const std::string& relative) const { return Path() + "/" + relative; }

  // Writes bytes exactly as given (no line-end translation).
  void Write(const std::string& relative, const std::string& bytes) const {
    QFile file(QString::fromStdString(PathOf(relative)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  void WritePicture(const std::string& relative, const QImage& image) const {
    if (!image.save(QString::fromStdString(PathOf(relative)), "BMP")) std::abort();
  }

  // The four background pictures, plain colours, so that a catalogue loads.
  void WriteBackgrounds() const {
    WritePicture("pic/wall0.bmp", Solid(24, 24, 0x808080));
    WritePicture("pic/fog0.bmp", Solid(24, 24, 0x202020));
    WritePicture("pic/mist0.bmp", Solid(72, 24, 0x000000));
    WritePicture("pic/water0.bmp", Solid(96, 24, 0x0000C0));
  }

  static QImage Solid(int width, int height, QRgb rgb) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF000000u | rgb);
    return image;
  }

  // A strip of `frames` square frames of `size` pixels in which every pixel
  // has its own colour, so that rotations and cuts can be checked pixel by
  // pixel; no pixel is black.
  static QImage Pattern(int frames, int size) {
    QImage image(frames * size, size, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < size; ++y) image.setPixel(x, y, qRgb(8 + x * 2, 8 + y * 9, 77));
    }
    return image;
  }

 private:
  QTemporaryDir dir_;
};

// What a program wrote on stderr, without the sanitizer runtime's own notes:
// in the sanitizer build, AddressSanitizer says once per process (a line
// "==PID==WARNING: ASan doesn't fully support makecontext/swapcontext ...")
// that it follows the interpreter's switch to the script's stack only in part.
inline std::string WithoutSanitizerNotes(const std::string& err) {
  std::string out;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    end = end == std::string::npos ? err.size() : end + 1;
    const std::string line = err.substr(at, end - at);
    const bool note = line.rfind("==", 0) == 0 && line.find("WARNING: ASan doesn't fully support") != std::string::npos;
    if (!note) out += line;
    at = end;
  }
  return out;
}

// The game folder the build laid out (the shipped pictures, catalogue and
// campaigns).
inline std::string BuiltGameDir() { return QUORVEX_TEST_GAME_DIR; }

// The shipped catalogue, loaded once per test program: with its pictures in
// the programs that draw (built with QUORVEX_TEST_DRAWS, linking render),
// without them in the others, which link no image library.
inline std::shared_ptr<const Catalogue> ShippedCatalogue() {
#ifdef QUORVEX_TEST_DRAWS
  static const std::shared_ptr<const Catalogue> catalogue =
      std::make_shared<const Catalogue>(LoadCatalogueWithPictures(BuiltGameDir()));
#else
  static const std::shared_ptr<const Catalogue> catalogue =
      std::make_shared<const Catalogue>(LoadCatalogue(BuiltGameDir()));
#endif
  return catalogue;
}

}  // namespace quorvex::test
