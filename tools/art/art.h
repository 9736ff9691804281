// Picture generator for Quorvex: every sprite sheet and background picture of
// the game is drawn here with QPainter on in-memory images, so the build can
// produce the pic/ directory without any hand-made files.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <array>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace art {

constexpr int kTile = 24;

struct Picture {
    std::string file;  // file name inside pic/
    QImage image;      // finished picture, opaque RGB
};
using Pictures = std::vector<Picture>;

// A horizontal strip of square frames, painted with antialiasing on a
// transparent canvas. Finishing it turns it into the game's sprite convention:
// pure black is "nothing here", every visible pixel is opaque and never black.
class Strip {
public:
    explicit Strip(int frames, int size = kTile);

    // Paints every frame; the painter's origin is the frame's top-left corner
    // and drawing is clipped to the frame.
    void each(const std::function<void(QPainter&, int frame)>& paint);
    void at(int frame, const std::function<void(QPainter&)>& paint);

    QImage sprite() const;               // black-keyed sprite
    QImage opaque(QColor under) const;   // composited over a solid colour
    int frames() const { return frames_; }

private:
    QImage img_;
    int frames_;
    int size_;
};

// One colour per weapon kind 0..6, shared by shots, turrets, mines, markers
// and ammunition so a kind is recognised everywhere by its colour.
extern const std::array<QColor, 7> kWeaponColour;

// What weapon kind 0..6 fires, about 14 pixels round the tile centre.
void weaponEmblem(QPainter& p, int kind);

// Colours and deterministic noise.
extern const QColor kInk;  // outline colour, dark but never pure black
QColor rgb(int r, int g, int b);
QColor shade(QColor c, double f);  // f < 1 darker, f > 1 lighter
QColor mix(QColor a, QColor b, double t);
uint32_t hash3(int x, int y, int seed);
double noise01(int x, int y, int seed);

// Drawing helpers; every shape gets an ink outline unless the line colour is
// invalid (QColor()).
void disc(QPainter& p, double cx, double cy, double r, QColor fill, QColor line = kInk, double w = 1.0);
void ellipse(QPainter& p, const QRectF& r, QColor fill, QColor line = kInk, double w = 1.0);
void box(QPainter& p, const QRectF& r, QColor fill, QColor line = kInk, double w = 1.0, double radius = 0);
void poly(QPainter& p, std::initializer_list<QPointF> pts, QColor fill, QColor line = kInk, double w = 1.0);
void stroke(QPainter& p, double x1, double y1, double x2, double y2, QColor c, double w = 1.0);
void dot(QPainter& p, int x, int y, QColor c);  // one pixel, no antialiasing
// Rotates everything painted inside `body` by quarter turns clockwise around the tile centre.
void turned(QPainter& p, int quarters, const std::function<void()>& body);

void addBackgrounds(Pictures& out);
void addSprites(Pictures& out);
void addItems(Pictures& out);

// The game's icon at size x size pixels, and every size the desktop wants as
// OUTDIR/NxN/apps/quorvex.png (the layout of the hicolor icon theme).
QImage drawIcon(int size);
int drawIcons(const QString& outDir);

// The contact sheet of the catalogue: quorvex-artgen --sheet CATALOGUE PICDIR OUT.png.
int drawSheet(int argc, char** argv);

}  // namespace art
