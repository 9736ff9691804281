// quorvex-artgen --sheet: the contact sheet of the whole catalogue, one row
// per group, every kind at its real size on the game's grey floor with its
// group, kind and name, for reviewing the pictures side by side.
#include "art.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace art {
namespace {

// The catalogue is Windows-1251; its names use ASCII and Cyrillic only.
QString FromCp1251(const QByteArray& bytes) {
    QString out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) out += QChar(b);
        else if (b >= 0xC0) out += QChar(0x0410 + (b - 0xC0));
        else if (b == 0xA8) out += QChar(0x0401);
        else if (b == 0xB8) out += QChar(0x0451);
        else out += QChar('?');
    }
    return out;
}

struct Kind {
    QString picture, name;
};

// Groups "# n" and their kinds "* picture pmin pmax r0 r1 r2 r3 name"; the
// header of a group (the comment line before it) becomes its title.
bool ReadCatalogue(const QString& path, std::vector<std::vector<Kind>>& groups, std::vector<QString>& titles) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QString comment;
    for (QByteArray raw : file.readAll().split('\n')) {
        const QString line = FromCp1251(raw.trimmed());
        if (line.startsWith(QLatin1Char('$'))) break;
        if (line.startsWith(QLatin1Char('#'))) {
            groups.emplace_back();
            titles.push_back(comment);
        } else if (line.startsWith(QLatin1Char('*')) && !groups.empty()) {
            const QStringList words = line.mid(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 7) return false;
            groups.back().push_back({words[0], words.mid(7).join(QLatin1Char(' '))});
        } else if (line.startsWith(QLatin1Char(';'))) {
            comment = line.mid(1).trimmed();
        }
    }
    return true;
}

}  // namespace

int drawSheet(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: quorvex-artgen --sheet CATALOGUE PICDIR OUT.png\n");
        return 2;
    }
    // Text needs fonts, and fonts need the application object.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    int one = 1;
    QGuiApplication app(one, argv);
    std::vector<std::vector<Kind>> groups;
    std::vector<QString> titles;
    if (!ReadCatalogue(QString::fromLocal8Bit(argv[2]), groups, titles)) {
        std::fprintf(stderr, "quorvex-artgen: cannot read the catalogue %s\n", argv[2]);
        return 1;
    }
    const int cellW = 150, rowH = 44, left = 240;
    size_t widest = 0;
    for (const auto& g : groups) widest = std::max(widest, g.size());
    QImage sheet(left + static_cast<int>(widest) * cellW, static_cast<int>(groups.size()) * rowH + 8,
                 QImage::Format_RGB888);
    sheet.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    for (size_t t = 0; t < groups.size(); ++t) {
        const int y = 4 + static_cast<int>(t) * rowH;
        p.setPen(Qt::black);
        p.drawText(QRect(4, y, left - 8, rowH - 4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   QStringLiteral("%1: %2").arg(t).arg(titles[t]));
        for (size_t s = 0; s < groups[t].size(); ++s) {
            const Kind& kind = groups[t][s];
            const int x = left + static_cast<int>(s) * cellW;
            QImage strip(QString::fromLocal8Bit(argv[3]) + QLatin1Char('/') + kind.picture);
            // The grey floor of a seen cell, then the first frame with black
            // transparent, as the game draws it.
            p.fillRect(x, y, 28, 28, QColor(0xC0, 0xC0, 0xC0));
            if (!strip.isNull()) {
                const int size = strip.height();
                QImage frame = strip.copy(0, 0, size, size).convertToFormat(QImage::Format_ARGB32);
                for (int v = 0; v < size; ++v) {
                    for (int u = 0; u < size; ++u) {
                        if ((frame.pixel(u, v) & 0xFFFFFF) == 0) frame.setPixel(u, v, 0);
                    }
                }
                p.drawImage(x + 2, y + 2, frame);
            } else {
                p.setPen(Qt::red);
                p.drawText(x + 2, y + 16, QStringLiteral("нет"));
            }
            p.setPen(Qt::black);
            p.drawText(QRect(x + 31, y, cellW - 33, rowH - 4), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                       QStringLiteral("%1.%2 %3").arg(t).arg(s).arg(kind.name));
        }
    }
    p.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[4]), "PNG")) {
        std::fprintf(stderr, "quorvex-artgen: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}

}  // namespace art
