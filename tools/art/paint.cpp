// Strip canvas, drawing helpers and the level background pictures
// (wall, fog, mist, water) plus the two game-speed pictures.
#include "art.h"

#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace art {

// Paints pictures in code on in-memory images and appends them to the caller's list. A Strip holds
// animation frames side by side on one transparent canvas: at() and each() hand a painter to a
// drawing callback, then sprite() or opaque() turns the canvas into a finished image. The helpers
// draw through the painter they are given and keep no state of their own. Grain comes from a hash
// of pixel coordinates rather than a random generator, so a repeated run gives the same pixels.
const QColor kInk(22, 20, 26);

Strip::Strip(int frames, int size)
    : img_(frames * size, size, QImage::Format_ARGB32_Premultiplied), frames_(frames), size_(size) {
    // A new QImage holds uninitialised pixels, so the canvas has to be cleared before anything is
    // blended onto it.
    img_.fill(Qt::transparent);
}

// Each frame gets a fresh painter from at(), so pens, brushes and transforms set for one frame do
// not carry over to the next.
void Strip::each(const std::function<void(QPainter&, int)>& paint) {
    for (int f = 0; f < frames_; ++f) at(f, [&](QPainter& p) { paint(p, f); });
}

void Strip::at(int frame, const std::function<void(QPainter&)>& paint) {
    // The painter lives only for this call, which leaves the canvas free for sprite() or opaque()
    // to read afterwards.
    QPainter p(&img_);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(frame * size_, 0);
    // The clip follows the translation, so it covers exactly this frame's square and shapes that
    // stick out cannot spill into the neighbouring frame. It is set before the scaling because
    // size_ is in real pixels.
    p.setClipRect(0, 0, size_, size_);
    // Callbacks draw in kTile units whatever the strip's size; a strip of twice that size draws
    // the same shapes doubled.
    if (size_ != kTile) p.scale(size_ / double(kTile), size_ / double(kTile));
    paint(p);
}

QImage Strip::sprite() const {
    // Thresholded alpha keeps shapes crisp: a half-covered edge pixel either
    // belongs to the sprite in full colour or is left transparent (black).
    QImage src = img_.convertToFormat(QImage::Format_ARGB32);
    // RGB32 also stores four bytes per pixel, which is what lets both scan lines be walked as QRgb
    // arrays.
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // The conversion above undid the premultiplication, so an edge pixel has its full
            // colour back: red 200 at alpha 128 is stored as about 100 and read here as about 200.
            QRgb c = s[x];
            if (qAlpha(c) < 100) {
                d[x] = qRgb(0, 0, 0);
            } else {
                int r = qRed(c), g = qGreen(c), b = qBlue(c);
                // Black means transparent in the result, so a pixel painted pure black is lifted
                // to a very dark grey to stay visible.
                if (r == 0 && g == 0 && b == 0) r = g = b = 16;
                d[x] = qRgb(r, g, b);
            }
        }
    }
    return out;
}

// Blends the strip over a solid colour instead of thresholding it, so partly covered pixels mix
// with that colour and no transparency is left.
QImage Strip::opaque(QColor under) const {
    QImage out(img_.size(), QImage::Format_RGB32);
    out.fill(under);
    QPainter p(&out);
    p.drawImage(0, 0, img_);
    return out;
}

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// Up to 1.0 the factor multiplies each channel; above 1.0 it moves the channel that share of the
// way to white. A channel of 128 becomes 92 at 0.72 and 160 at 1.25. The lower clamp of 1 keeps a
// shaded colour from turning into transparent black.
QColor shade(QColor c, double f) {
    auto ch = [f](int v) { return std::clamp(int(std::lround(v * f)), 1, 255); };
    if (f > 1.0) {
        auto up = [f](int v) { return std::clamp(int(std::lround(v + (255 - v) * (f - 1.0))), 1, 255); };
        return QColor(up(c.red()), up(c.green()), up(c.blue()));
    }
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

// Linear blend per channel: t = 0 gives a, t = 1 gives b. Values of t outside that range
// extrapolate and are then clamped.
QColor mix(QColor a, QColor b, double t) {
    auto m = [t](int x, int y) { return std::clamp(int(std::lround(x + (y - x) * t)), 0, 255); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()));
}

// Works in unsigned arithmetic, where overflow wraps by definition. Negative coordinates are
// therefore fine, and wall() does pass -6.
uint32_t hash3(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ uint32_t(seed) * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// Uses the low 16 bits of the hash, so both 0.0 and 1.0 can occur.
double noise01(int x, int y, int seed) { return (hash3(x, y, seed) & 0xFFFF) / 65535.0; }

void disc(QPainter& p, double cx, double cy, double r, QColor fill, QColor line, double w) {
    ellipse(p, QRectF(cx - r, cy - r, 2 * r, 2 * r), fill, line, w);
}

// An invalid colour, written QColor() by callers, switches off the outline or the fill. Pen and
// brush are both set on each call, so nothing is inherited from the previous shape. The outline is
// centred on the edge and adds w / 2 outside r.
void ellipse(QPainter& p, const QRectF& r, QColor fill, QColor line, double w) {
    p.setPen(line.isValid() ? QPen(line, w) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawEllipse(r);
}

void box(QPainter& p, const QRectF& r, QColor fill, QColor line, double w, double radius) {
    p.setPen(line.isValid() ? QPen(line, w) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
}

// The polygon closes itself from the last point to the first. Round joins soften the corners of
// the outline.
void poly(QPainter& p, std::initializer_list<QPointF> pts, QColor fill, QColor line, double w) {
    p.setPen(line.isValid() ? QPen(line, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawPolygon(pts.begin(), int(pts.size()));
}

// Round caps extend the line by w / 2 past both end points, which matters for short strokes and
// near the cell's edge.
void stroke(QPainter& p, double x1, double y1, double x2, double y2, QColor c, double w) {
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Fills by rectangle, so the current pen and brush play no part; on an unscaled, unrotated painter
// it covers exactly one pixel.
void dot(QPainter& p, int x, int y, QColor c) { p.fillRect(QRect(x, y, 1, 1), c); }

// Rotates clockwise about the centre (12, 12) of a 24-unit tile: with one quarter, a point at (12,
// 3.5) lands on (20.5, 12). The body must draw through the same painter, whose state is restored
// afterwards.
void turned(QPainter& p, int quarters, const std::function<void()>& body) {
    p.save();
    p.translate(12, 12);
    p.rotate(90.0 * quarters);
    p.translate(-12, -12);
    body();
    p.restore();
}

namespace {

// Stone wall: staggered blocks with mortar, lit from the top-left.
QImage wall() {
    Strip s(1);
    s.at(0, [](QPainter& p) {
        // at() turns antialiasing on; here it goes off again so that blocks and mortar fall on
        // whole pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(0, 0, 24, 24, rgb(70, 64, 60));  // mortar
        const int rows[4] = {0, 6, 12, 18};
        for (int r = 0; r < 4; ++r) {
            // Odd rows start half a block to the left. Their blocks cover x -5 to 5, 7 to 17 and
            // 19 to 29, and the parts cut off at both sides fit together across the seam between
            // two cells.
            int off = (r % 2) ? -6 : 0;
            for (int bx = off; bx < 24; bx += 12) {
                QRect b(bx + 1, rows[r] + 1, 11, 5);
                // The tint runs from -11 to 11 and is added to all three channels, so blocks
                // differ in brightness but hardly in hue.
                int tint = int(noise01(bx, r, 7) * 22) - 11;
                QColor base = rgb(128 + tint, 118 + tint, 106 + tint);
                p.fillRect(b, base);
                p.fillRect(QRect(b.left(), b.top(), b.width(), 1), shade(base, 1.25));
                // QRect::bottom() and right() name the last row and column inside the block, so
                // these edges stay off the mortar.
                p.fillRect(QRect(b.left(), b.bottom(), b.width(), 1), shade(base, 0.72));
                p.fillRect(QRect(b.right(), b.top(), 1, b.height()), shade(base, 0.8));
            }
        }
        // Speckles about 7 percent of the pixels, over blocks and mortar alike.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (noise01(x, y, 11) > 0.93) dot(p, x, y, rgb(92, 86, 80));
    });
    return s.opaque(rgb(70, 64, 60));
}

// Fog over unexplored cells: dark blue-grey with soft grain.
QImage fog() {
    QImage img(24, 24, QImage::Format_RGB32);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // Coarse 2 by 2 grain plus fine single-pixel grain gives v from 0 to 16. The darkest
            // result is (20, 22, 32), so no fog pixel is black.
            int v = int(noise01(x / 2, y / 2, 21) * 10 + noise01(x, y, 22) * 6);
            img.setPixel(x, y, qRgb(20 + v, 22 + v, 32 + v));
        }
    return img;
}

// Mist: drifting wisps made of scattered dim blue-grey pixels; the rest is
// black and therefore transparent, so the level shows through. The wisps are
// thin and darker than the stone, so that in a cave, which is mist from wall
// to wall, the stone blocks and the black floor stay plain at a glance.
QImage mist() {
    const int frames = 4;
    QImage img(24 * frames, 24, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // Two sine bands moving sideways, wrapping in 24 px so the
                // cells tile seamlessly.
                double t = f * 6.0;
                // This band moves left by 6 pixels a frame, so four frames cover its 24-pixel
                // period and the loop closes.
                double a = std::sin((x + t) * 2 * M_PI / 24.0 + y * 0.5) * 0.5 + 0.5;
                // The second band moves right and has half the period, so the 6-pixel step shifts
                // it by half a wave.
                double b = std::sin((x - t) * 2 * M_PI / 12.0 - y * 2 * M_PI / 24.0) * 0.5 + 0.5;
                double d = a * 0.6 + b * 0.4;
                // The checkerboard limits a wisp to every other pixel and swaps sides with each
                // frame.
                bool checker = ((x + y + f) % 2) == 0;
                if (d > 0.62 && checker && noise01(x, y, 31 + f) > 0.45) {
                    // With d = 0.75, v is 100 and the pixel becomes (100, 106, 124).
                    int v = 70 + int(d * 40);
                    img.setPixel(f * 24 + x, y, qRgb(v, v + 6, v + 24));
                }
            }
    return img;
}

// Water: deep blue with moving ripple highlights; tiles seamlessly.
QImage water() {
    const int frames = 4;
    QImage img(24 * frames, 24, QImage::Format_RGB32);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // A quarter turn per frame, so the fourth frame leads back into the first.
                double ph = f * M_PI / 2;
                // Both waves fit a whole number of times into 24 pixels along x and y, which is
                // what makes the edges match.
                double w1 = std::sin(x * 2 * M_PI / 24.0 * 2 + y * 2 * M_PI / 24.0 + ph);
                double w2 = std::sin(y * 2 * M_PI / 24.0 * 3 - x * 2 * M_PI / 24.0 + ph);
                double v = (w1 + w2) * 0.25 + 0.5;
                int r = 24 + int(v * 30), g = 70 + int(v * 60), b = 150 + int(v * 70);
                // Only where both crests nearly coincide is the pixel replaced by the highlight;
                // the sum can reach 2 at most.
                if (w1 + w2 > 1.55) r = 170, g = 210, b = 250;
                img.setPixel(f * 24 + x, y, qRgb(r, g, b));
            }
    return img;
}

// The speed pictures share one background; (0, 255, 255) is the colour
// the settings window treats as transparent.
const QColor kSpeedKey(0, 255, 255);

// Paints on a separate layer, then copies the sufficiently covered pixels over the key colour. It
// uses the same alpha limit of 100 as sprite(), but black needs no special treatment because the
// key is not black.
QImage speedCanvas(const std::function<void(QPainter&)>& paint) {
    QImage img(100, 60, QImage::Format_RGB32);
    img.fill(kSpeedKey);
    // Draw antialiased on transparency first, then key it onto the
    // background without blending so edges never mix with the key colour.
    QImage layer(100, 60, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends the painter before the layer is converted and read.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, true);
        paint(p);
    }
    QImage l = layer.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            QRgb c = l.pixel(x, y);
            if (qAlpha(c) >= 100) img.setPixel(x, y, qRgb(qRed(c), qGreen(c), qBlue(c)));
        }
    return img;
}

QImage slowpoke() {
    return speedCanvas([](QPainter& p) {
        // ground line
        stroke(p, 4, 52, 96, 52, rgb(90, 140, 60), 2.5);
        // snail foot
        QPainterPath foot;
        // The curve's control points at y 46 lift the middle of the foot to y 47; the straight
        // lines then close it along a flat base.
        foot.moveTo(14, 50);
        foot.cubicTo(30, 46, 70, 46, 86, 50);
        foot.lineTo(86, 51);
        foot.lineTo(14, 51);
        foot.closeSubpath();
        // The path is drawn directly, so its pen and brush are set here by hand.
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(rgb(200, 190, 140));
        p.drawPath(foot);
        // head and eye stalks
        ellipse(p, QRectF(70, 34, 20, 16), rgb(205, 195, 145));
        stroke(p, 80, 36, 76, 18, rgb(205, 195, 145), 2.5);
        stroke(p, 86, 37, 88, 20, rgb(205, 195, 145), 2.5);
        disc(p, 76, 18, 3, rgb(230, 225, 200));
        disc(p, 88, 20, 3, rgb(230, 225, 200));
        disc(p, 76, 18, 1.2, kInk, QColor());
        disc(p, 88, 20, 1.2, kInk, QColor());
        // shell spiral
        disc(p, 42, 30, 19, rgb(170, 100, 50), kInk, 1.5);
        // Each smaller disc sits a little further right and down, so the nested rings look like a
        // coil.
        disc(p, 44, 31, 13, rgb(195, 125, 65), kInk, 1.2);
        disc(p, 46, 32, 7.5, rgb(215, 150, 85), kInk, 1.2);
        disc(p, 47, 33, 3, rgb(235, 180, 110), kInk, 1.0);
        // sleepy "z"
        stroke(p, 8, 10, 16, 10, rgb(60, 60, 90), 1.8);
        stroke(p, 16, 10, 8, 18, rgb(60, 60, 90), 1.8);
        stroke(p, 8, 18, 16, 18, rgb(60, 60, 90), 1.8);
    });
}

QImage fastpoke() {
    return speedCanvas([](QPainter& p) {
        // The ground has the same position, colour and width as in slowpoke(), so the two pictures
        // line up.
        stroke(p, 4, 52, 96, 52, rgb(90, 140, 60), 2.5);
        // speed lines
        for (int i = 0; i < 3; ++i) stroke(p, 4, 24 + i * 8, 20 - i * 3, 24 + i * 8, rgb(120, 120, 140), 2);
        // hare body, stretched in a leap
        ellipse(p, QRectF(26, 24, 44, 20), rgb(165, 135, 100), kInk, 1.5);
        // hind leg
        poly(p, {{32, 38}, {18, 48}, {24, 50}, {40, 42}}, rgb(150, 120, 88), kInk, 1.2);
        // fore leg
        poly(p, {{62, 38}, {80, 48}, {76, 51}, {58, 42}}, rgb(150, 120, 88), kInk, 1.2);
        // tail
        disc(p, 26, 30, 4.5, rgb(240, 235, 225));
        // head
        ellipse(p, QRectF(62, 16, 22, 16), rgb(170, 140, 105), kInk, 1.5);
        // ears
        ellipse(p, QRectF(58, 2, 8, 20), rgb(170, 140, 105), kInk, 1.2);
        ellipse(p, QRectF(66, 0, 8, 20), rgb(170, 140, 105), kInk, 1.2);
        // The inner ears follow both outer ears and have no outline, so the pink stays on top.
        ellipse(p, QRectF(60, 5, 4, 14), rgb(230, 170, 170), QColor());
        ellipse(p, QRectF(68, 3, 4, 14), rgb(230, 170, 170), QColor());
        disc(p, 76, 22, 2.2, rgb(40, 30, 30), QColor());
        disc(p, 84, 26, 1.6, rgb(210, 110, 120), QColor());
    });
}

}  // namespace

// File names must be unique across the whole list, because main() stops with an error at a
// repeated name. The frame count is not stored with a picture; for the strips it is the width
// divided by the height, 96 by 24 giving four.
void addBackgrounds(Pictures& out) {
    out.push_back({"wall0.bmp", wall()});
    out.push_back({"fog0.bmp", fog()});
    out.push_back({"mist0.bmp", mist()});
    out.push_back({"water0.bmp", water()});
    out.push_back({"slowpoke.bmp", slowpoke()});
    out.push_back({"fastpoke.bmp", fastpoke()});
}

}  // namespace art
