// quorvex-artgen OUTDIR: draws every picture of the game into OUTDIR as
// Windows bitmaps. Runs headless and writes the same bytes on every run.
// quorvex-artgen --sheet CATALOGUE PICDIR OUT.png: draws the contact sheet of
// the catalogue (sheet.cpp).
// quorvex-artgen --icons OUTDIR: draws the game's icon at the desktop's sizes
// (icon.cpp).
#include "art.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <set>
#include <string>

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--sheet") return art::drawSheet(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--icons") return art::drawIcons(QString::fromLocal8Bit(argv[2]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvex-artgen OUTDIR\n");
        return 2;
    }
    // Only shapes are painted on in-memory images (no text), so no
    // application object or display is needed.
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "quorvex-artgen: cannot create directory %s\n", argv[1]);
        return 1;
    }

    art::Pictures pictures;
    art::addBackgrounds(pictures);
    art::addSprites(pictures);
    art::addItems(pictures);

    std::set<std::string> seen;
    for (const art::Picture& pic : pictures) {
        if (!seen.insert(pic.file).second) {
            std::fprintf(stderr, "quorvex-artgen: picture %s is drawn twice\n", pic.file.c_str());
            return 1;
        }
        const QString path = QDir(outDir).filePath(QString::fromStdString(pic.file));
        // 24-bit RGB keeps the files plain and identical from run to run.
        QImage img = pic.image.convertToFormat(QImage::Format_RGB888);
        // The header's resolution would otherwise follow the screen's DPI.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        if (!img.save(path, "BMP")) {
            std::fprintf(stderr, "quorvex-artgen: cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
