// The game's icon: a hero's green figure stepping out of the violet whirl in
// its golden ring, on a dark stone tile. Drawn at each size on its own, so
// small icons stay sharp instead of being shrunk from a big one.
#include "art.h"

#include <QDir>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace art {

QImage drawIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);

    // The stone tile.
    box(p, QRectF(2, 2, 44, 44), rgb(46, 42, 58), kInk, 2.0, 8);
    box(p, QRectF(5, 5, 38, 38), QColor(), rgb(70, 64, 88), 1.0, 6);

    // The whirl in its ring.
    disc(p, 24, 22, 15, rgb(72, 30, 112), rgb(240, 200, 60), 3.0);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(i == 1 ? rgb(255, 240, 255) : rgb(220, 130, 255), 2.2));
        p.setBrush(Qt::NoBrush);
        const double r = 4 + i * 3.6;
        p.drawArc(QRectF(24 - r, 22 - r, 2 * r, 2 * r), (40 + i * 120) * 16, 220 * 16);
    }

    // The figure, seen from above as in the game: a head and shoulders.
    ellipse(p, QRectF(15, 29, 18, 12), rgb(60, 170, 70), kInk, 1.6);
    disc(p, 24, 33, 5, rgb(240, 200, 160), kInk, 1.4);
    return img;
}

int drawIcons(const QString& outDir) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "quorvex-artgen: cannot create directory %s\n", dir.toLocal8Bit().constData());
            return 1;
        }
        QImage icon = drawIcon(size);
        icon.setDotsPerMeterX(3780);
        icon.setDotsPerMeterY(3780);
        if (!icon.save(dir + QStringLiteral("/quorvex.png"), "PNG")) {
            std::fprintf(stderr, "quorvex-artgen: cannot write the %d px icon\n", size);
            return 1;
        }
    }
    return 0;
}

}  // namespace art
