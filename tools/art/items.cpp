// Pickups, mechanisms, furniture and scenery of a level.
#include "art.h"

#include <QPainterPath>

#include <array>
#include <cmath>

namespace art {

namespace {

// Shared by the pictures below: paints a strip of kTile-sized frames, calling paint with each
// frame number, and returns it black-keyed. The frame count given here also bounds f, so arrays
// indexed by f inside paint must have at least that many entries.
QImage make(int frames, const std::function<void(QPainter&, int)>& paint) {
    Strip s(frames);
    s.each(paint);
    return s.sprite();
}

// Obstacle kinds 0..9 (and the switches and latent cracks that belong to
// them) share a colour each.
const std::array<QColor, 10> kObstacleColour = {
    QColor(90, 150, 255),   // 0 force field
    QColor(230, 50, 50),    // 1 red fog
    QColor(150, 150, 162),  // 2 portcullis
    QColor(250, 230, 60),   // 3 electric barrier
    QColor(170, 125, 70),   // 4 water net
    QColor(80, 220, 90),    // 5..8 one-way gates
    QColor(80, 220, 90),
    QColor(80, 220, 90),
    QColor(80, 220, 90),
    QColor(200, 200, 232),  // 9 ghost barrier
};

// Keys and doors of the same kind share a colour.
const std::array<QColor, 5> kKeyColour = {
    QColor(220, 52, 52), QColor(60, 110, 240), QColor(60, 190, 80), QColor(240, 210, 50), QColor(150, 155, 168),
};

// A white cross, 4 pixels long each way, centred on (x, y). It appears in frame 1 and leaves the
// other frames alone, so a two-frame strip twinkles, while a single-frame strip would never show
// it.
void glint(QPainter& p, int f, double x, double y) {
    if (f != 1) return;
    stroke(p, x - 2, y, x + 2, y, rgb(255, 255, 255), 1);
    stroke(p, x, y - 2, x, y + 2, rgb(255, 255, 255), 1);
}

// ----------------------------------------------------------- ammunition

QImage ammo(int kind) {
    // The array access is unchecked, so kind must be 0..6. In the switch below 6 has no case of
    // its own and falls to default.
    const QColor c = kWeaponColour[kind];
    return make(2, [c, kind](QPainter& p, int f) {
        switch (kind) {
            case 0:  // three cartridges
                // The cartridges start at x = 6, 11 and 16 and are 4 wide, which leaves a pixel
                // between them. Each tip is drawn after its case and overlaps it from y 9 to 11,
                // hiding the joint.
                for (int i = 0; i < 3; ++i) {
                    double x = 6 + i * 5;
                    box(p, QRectF(x, 9, 4, 11), rgb(200, 140, 60), kInk, 1, 1);
                    ellipse(p, QRectF(x, 5, 4, 6), c);
                }
                break;
            case 1:  // two rockets
                for (int i = 0; i < 2; ++i) {
                    double x = 7 + i * 7;
                    box(p, QRectF(x, 7, 4, 13), rgb(170, 175, 185), kInk, 1, 1);
                    // The nose cone sits on the body's top edge and the fin sticks out to the
                    // left. Both carry the weapon colour, while the body is the same grey for both
                    // rockets.
                    poly(p, {{x, 7.5}, {x + 4, 7.5}, {x + 2, 3}}, c);
                    poly(p, {{x, 17}, {x - 2, 21}, {x, 20}}, c);
                }
                break;
            case 2:  // scroll of bolts
                box(p, QRectF(5, 6, 14, 12), rgb(235, 220, 180), kInk, 1, 1);
                // The two rolled ends are drawn after the sheet so that they cover its left and
                // right edges.
                ellipse(p, QRectF(3, 4, 4, 16), rgb(210, 190, 150));
                ellipse(p, QRectF(17, 4, 4, 16), rgb(210, 190, 150));
                stroke(p, 8, 10, 15, 10, rgb(130, 110, 90), 1);
                stroke(p, 8, 13, 14, 13, rgb(130, 110, 90), 1);
                disc(p, 12, 17, 2.5, c);
                break;
            case 3:  // mine
                disc(p, 12, 13, 7, rgb(80, 82, 90));
                // One spike pointing up is drawn four times, each a quarter turn further round the
                // tile centre.
                for (int i = 0; i < 4; ++i) turned(p, i, [&] { stroke(p, 12, 6, 12, 3.5, rgb(160, 160, 170), 1.6); });
                disc(p, 12, 13, 2.5, c, QColor());
                break;
            case 4:  // canister
                box(p, QRectF(6, 6, 12, 15), c, kInk, 1, 2);
                box(p, QRectF(9, 3, 4, 4), rgb(90, 90, 100), kInk, 1);
                poly(p, {{12, 9}, {15, 15}, {12, 18}, {9, 15}}, rgb(255, 230, 120), QColor());
                break;
            case 5:  // energy cell
                box(p, QRectF(7, 5, 10, 16), rgb(60, 70, 90), kInk, 1, 2);
                box(p, QRectF(10, 3, 4, 3), rgb(170, 170, 180), kInk, 1);
                // The charge loses a pixel from the top in frame 1: top 8 and height 11 become 9
                // and 10, so its foot stays at y 19.
                box(p, QRectF(9, 8 + f, 6, 11 - f), c, QColor());
                break;
            default:  // dynamite bundle
                // Sticks at x = 6, 10 and 14, each 4 wide, touch one another and read as one
                // bundle. The band is stroked over them afterwards.
                for (int i = 0; i < 3; ++i) box(p, QRectF(6 + i * 4, 7, 4, 13), c, kInk, 1, 1);
                stroke(p, 6, 13, 18, 13, rgb(90, 70, 50), 1.5);
                stroke(p, 12, 7, 14, 3, rgb(200, 190, 170), 1);
                break;
        }
        // The cases end in break, not return, so each kind of ammunition gets its twinkle here.
        glint(p, f, 18, 5);
    });
}

// ------------------------------------------------ mana, gold, tools, etc.

QImage manaFlask() {
    // The neck goes on after the round body and overlaps its top, and the stopper after the neck,
    // so the outlines in between are covered.
    return make(2, [](QPainter& p, int f) {
        disc(p, 12, 15, 6.5, rgb(60, 110, 235));
        box(p, QRectF(10, 4, 4, 6), rgb(180, 210, 240), kInk, 1);
        box(p, QRectF(9.5, 2.5, 5, 2.5), rgb(150, 100, 60), kInk, 1);
        ellipse(p, QRectF(8, 11, 3, 4), rgb(170, 200, 255), QColor());
        glint(p, f, 17, 11);
    });
}

QImage manaCrystal() {
    return make(3, [](QPainter& p, int f) {
        // One colour per frame, getting lighter from 0 to 2. A fourth frame in the strip would
        // read past the end of this array.
        const QColor c[3] = {rgb(70, 130, 255), rgb(100, 170, 255), rgb(140, 200, 255)};
        poly(p, {{12, 2}, {18, 10}, {12, 22}, {6, 10}}, c[f]);
        // The narrow facet shares its top and bottom points with the whole crystal and has no
        // outline, so it looks like a lit face and not a second stone.
        poly(p, {{12, 2}, {14, 10}, {12, 22}, {10, 10}}, shade(c[f], 1.35), QColor());
        stroke(p, 6, 10, 18, 10, shade(c[f], 0.7), 1);
    });
}

QImage coins() {
    return make(2, [](QPainter& p, int f) {
        const QColor g = rgb(240, 200, 50);
        ellipse(p, QRectF(4, 14, 10, 6), g);
        ellipse(p, QRectF(10, 12, 10, 6), g);
        // The third coin lies on top of the first two because it is drawn after them; the lighter
        // ellipse that follows falls inside it.
        ellipse(p, QRectF(7, 8, 10, 6), g);
        ellipse(p, QRectF(9, 9.5, 6, 3), shade(g, 1.3), QColor());
        glint(p, f, 17, 7);
    });
}

QImage goldSack() {
    return make(2, [](QPainter& p, int f) {
        poly(p, {{8, 8}, {16, 8}, {20, 16}, {17, 21}, {7, 21}, {4, 16}}, rgb(170, 130, 80));
        // The cord is stroked along the sack's top edge before the gathered cloth above it, which
        // starts at the same height, y 8.
        stroke(p, 8, 8, 16, 8, rgb(110, 80, 50), 2);
        poly(p, {{9, 8}, {12, 3}, {15, 8}}, rgb(170, 130, 80));
        disc(p, 12, 15, 3, rgb(240, 200, 50));
        glint(p, f, 17, 6);
    });
}

QImage chest() {
    return make(2, [](QPainter& p, int f) {
        box(p, QRectF(3, 8, 18, 13), rgb(150, 95, 45), kInk, 1, 1);
        // The lid reaches from y 5 to 11 and covers the upper part of the body, which starts at 8.
        // The gold band at y 11 then hides the lid's lower edge, and the lock sits across the
        // band.
        box(p, QRectF(3, 5, 18, 6), rgb(175, 115, 55), kInk, 1, 2);
        stroke(p, 3, 11, 21, 11, rgb(220, 180, 60), 1.5);
        box(p, QRectF(10.5, 10, 3, 4), rgb(240, 200, 50), kInk, 0.8);
        glint(p, f, 19, 5);
    });
}

QImage checkpoint(int kind) {
    return make(2, [kind](QPainter& p, int f) {
        if (kind == 0) {  // striped barrier with a booth
            box(p, QRectF(2, 2, 7, 8), rgb(200, 200, 190), kInk, 1);
            box(p, QRectF(3.5, 4, 4, 3), rgb(140, 200, 240), QColor());
            box(p, QRectF(3, 14, 4, 4), rgb(120, 120, 130), kInk, 1);
            // Four pieces of 4 pixels, from x 6 to 22, red where i is even and white where it is
            // odd. They have no outline, and the box after the loop frames them all at once;
            // outlining each would put dark lines between the stripes.
            for (int i = 0; i < 4; ++i)
                box(p, QRectF(6 + i * 4, 14.5, 4, 3), i % 2 ? rgb(240, 240, 240) : rgb(220, 40, 40), QColor());
            box(p, QRectF(6, 14.5, 16, 3), QColor(), kInk, 1);
            // The lamp is what changes between the two frames: dark red, then bright.
            disc(p, 20, 6, 2, f ? rgb(255, 60, 60) : rgb(120, 30, 30));
        } else {  // stone gate with a torch
            box(p, QRectF(2, 3, 6, 19), rgb(150, 140, 125), kInk, 1);
            box(p, QRectF(16, 3, 6, 19), rgb(150, 140, 125), kInk, 1);
            box(p, QRectF(2, 3, 20, 5), rgb(165, 155, 140), kInk, 1);
            for (int i = 0; i < 3; ++i) stroke(p, 9 + i * 3, 8, 9 + i * 3, 22, rgb(90, 90, 100), 1.2);
            // The tip of the flame is at y -1 in frame 0 and 0 in frame 1; what rises above the
            // tile is clipped. The literal is -1.0 because an int that is not a constant may not
            // be narrowed to double inside the braces.
            poly(p, {{5, 1}, {6.5, -1.0 + f}, {8, 1}}, rgb(255, 170, 40), QColor());
        }
    });
}

QImage tools(int kind) {
    return make(1, [kind](QPainter& p, int) {
        if (kind == 0) {
            stroke(p, 6, 18, 16, 8, rgb(170, 175, 190), 3);
            disc(p, 17, 7, 3.5, rgb(170, 175, 190));
            box(p, QRectF(16, 3, 3, 4), QColor(), QColor());
            // Drawn after the first tool so that it crosses over it.
            stroke(p, 16, 18, 8, 6, rgb(200, 60, 40), 2.5);
            stroke(p, 8, 6, 6, 3, rgb(190, 195, 205), 1.2);
        } else {
            box(p, QRectF(3, 9, 18, 11), rgb(200, 50, 40), kInk, 1, 1);
            p.setPen(QPen(kInk, 1));
            // The handle is drawn straight with the painter, so the brush has to be cleared by
            // hand or the loop would be filled.
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(8, 5, 8, 6), 2, 2);
            stroke(p, 3, 13, 21, 13, rgb(130, 30, 25), 1);
            box(p, QRectF(10.5, 12, 3, 3), rgb(200, 200, 210), kInk, 0.8);
        }
    });
}

QImage mine(int kind) {
    const QColor c = kWeaponColour[kind];
    return make(2, [c, kind](QPainter& p, int f) {
        // A flat charge in a ring of yellow and dark hazard stripes: at a
        // glance it is a mine, not a turret (which stands on a square plate).
        // Inside, small, what it fires when set off; its rim blinks.
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree. Eight arcs of 45 * 16 = 720 make 5760, a full
        // circle. The flat caps keep the 3-pixel pen from running into the next stripe.
        for (int i = 0; i < 8; ++i) {
            p.setPen(QPen(i % 2 ? rgb(60, 60, 60) : rgb(250, 210, 40), 3, Qt::SolidLine, Qt::FlatCap));
            p.drawArc(QRectF(2.5, 2.5, 19, 19), i * 45 * 16, 45 * 16);
        }
        // Covers the inner edge of the striped ring, so it must come after it. In frame 1 the rim
        // turns from ink to a bright weapon colour and widens from 1 to 1.8, which makes the
        // blink.
        disc(p, 12, 12, 7.5, rgb(76, 78, 88), f ? shade(c, 1.2) : kInk, f ? 1.8 : 1);
        p.save();
        QPainterPath inside;
        inside.addEllipse(QPointF(12, 12), 7, 7);
        // The clip is set before the scaling, so its radius of 7 is in tile pixels; set after it,
        // the circle would shrink to 4.9. IntersectClip keeps the frame's own clip in force, and
        // the restore below brings back both clip and transform.
        p.setClipPath(inside, Qt::IntersectClip);
        // These three calls shrink about the tile centre: x = 12 stays at 12, and x = 19 goes to
        // (19 - 12) * 0.7 + 12 = 16.9. Scaling alone would pull the emblem towards the top-left
        // corner.
        p.translate(12, 12);
        p.scale(0.7, 0.7);
        p.translate(-12, -12);
        weaponEmblem(p, kind);
        p.restore();
    });
}

// ---------------------------------------------------------------- boxes

QImage crate(int kind) {
    return make(1, [kind](QPainter& p, int) {
        if (kind == 3) {  // steel safe
            box(p, QRectF(2, 2, 20, 20), rgb(110, 116, 128), kInk, 1, 2);
            box(p, QRectF(5, 5, 14, 14), rgb(130, 136, 148), kInk, 1, 1);
            disc(p, 12, 12, 3.5, rgb(200, 200, 210));
            stroke(p, 12, 12, 14, 10, kInk, 1);
            // Leaves the painting function, not crate: the safe is finished and takes none of the
            // wooden parts below.
            return;
        }
        // Kind 0 is pale and thin, while kinds 1 and 2 share the darker wood and the crossed
        // braces.
        const QColor wood = kind == 0 ? rgb(210, 170, 110) : rgb(170, 120, 70);
        box(p, QRectF(2, 2, 20, 20), wood, kInk, 1);
        box(p, QRectF(4, 4, 16, 16), QColor(), shade(wood, 0.65), 1);
        if (kind == 0) {  // thin planks with cracks
            for (int i = 0; i < 3; ++i) stroke(p, 4, 7 + i * 5, 20, 7 + i * 5, shade(wood, 0.7), 1);
            stroke(p, 14, 4, 12, 9, rgb(90, 60, 30), 1);
            stroke(p, 12, 9, 15, 13, rgb(90, 60, 30), 1);
        } else {
            stroke(p, 4, 4, 20, 20, shade(wood, 0.6), 2);
            stroke(p, 20, 4, 4, 20, shade(wood, 0.6), 2);
        }
        // Kind 2 is kind 1 with two metal bands, drawn last so that they lie over the braces.
        if (kind == 2) {
            box(p, QRectF(2, 5, 20, 2.5), rgb(120, 125, 135), kInk, 0.8);
            box(p, QRectF(2, 16.5, 20, 2.5), rgb(120, 125, 135), kInk, 0.8);
        }
    });
}

// ------------------------------------------------ obstacles and switches

QImage obstacle(int kind) {
    const QColor c = kObstacleColour[kind];
    // Handled before the switch, which therefore never meets 5..8; its default is left with kind
    // 9. The colour lookup above is unchecked and needs kind 0..9.
    if (kind >= 5 && kind <= 8) {
        // One-way gate: the arrow shows the only way through. Obstacles do
        // not face a direction of their own, so the arrow is drawn turned.
        const int q = kind - 5;
        // q counts quarter turns clockwise from an arrow pointing up: kind 5 is up, 6 right, 7
        // down and 8 left. obstacleSign uses the same order, so a gate and its switch agree.
        return make(2, [c, q](QPainter& p, int f) {
            box(p, QRectF(1.5, 1.5, 21, 21), rgb(60, 70, 64), shade(c, 0.6), 1.5, 2);
            turned(p, q, [&] {
                // Only the arrow lights up in frame 1; the plate behind it stays the same.
                QColor a = f ? shade(c, 1.3) : c;
                poly(p, {{12, 3}, {20, 12}, {15, 12}, {15, 21}, {9, 21}, {9, 12}, {4, 12}}, a);
            });
        });
    }
    switch (kind) {
        case 0:  // force field
            return make(3, [c](QPainter& p, int f) {
                // Fills the whole tile without an outline, so fields side by side show no seam.
                box(p, QRectF(0, 0, 24, 24), shade(c, 0.45), QColor());
                for (int i = 0; i < 4; ++i) {
                    QPainterPath path;
                    double y = 3 + i * 6;
                    path.moveTo(0, y);
                    // Zigzag with a point every 4 pixels, 2 above or below y by the parity of x /
                    // 4 + i + f. For i = 0 and f = 0, x = 0 goes up and x = 4 down. At x = 24 the
                    // parity is that of x = 0, so the wave meets the one in the next tile. Frames
                    // 0 and 2 have the same phase, and frame 1 is the reverse.
                    for (int x = 0; x <= 24; x += 4) path.lineTo(x, y + ((x / 4 + i + f) % 2 ? 2 : -2));
                    p.setPen(QPen(i % 2 ? c : shade(c, 1.5), 1.3));
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(path);
                }
            });
        case 1:  // red fog
            return make(3, [c](QPainter& p, int f) {
                for (int i = 0; i < 6; ++i) {
                    // Six puffs 60 degrees apart, turned half a radian further each frame. Their
                    // centres lie 6 from the middle and their radius is 6, so they just reach the
                    // edge of the tile.
                    double a = i * M_PI / 3 + f * 0.5;
                    disc(p, 12 + std::cos(a) * 6, 12 + std::sin(a) * 6, 6, i % 2 ? c : shade(c, 0.75), QColor());
                }
                disc(p, 12, 12, 6, shade(c, 1.2), QColor());
                // The sparks jump between frames because f goes into the noise, yet they fall in
                // the same places on each run. Seeds 5 and 6 give x and y separate values; with
                // one seed the sparks would all lie on the diagonal.
                for (int i = 0; i < 10; ++i) dot(p, int(noise01(i, f, 5) * 24), int(noise01(i, f, 6) * 24), rgb(255, 160, 150));
            });
        case 2:  // portcullis
            return make(1, [c](QPainter& p, int) {
                for (int i = 0; i < 4; ++i) box(p, QRectF(2 + i * 6, 0, 3, 24), c, kInk, 1);
                // The crossbars, at y 4, 11 and 18, are drawn over the uprights and run the full
                // width of the tile, so that neighbouring gates join.
                for (int j = 0; j < 3; ++j) box(p, QRectF(0, 4 + j * 7, 24, 2.5), shade(c, 0.8), kInk, 1);
                // The points are brighter tips painted on the last two pixels of the bars. 2.0 and
                // the like keep the sums double, as the braces allow no narrowing from an int
                // variable.
                for (int i = 0; i < 4; ++i) poly(p, {{2.0 + i * 6, 22}, {5.0 + i * 6, 22}, {3.5 + i * 6, 24}}, shade(c, 1.3), QColor());
            });
        case 3:  // electric barrier between two posts
            return make(3, [c](QPainter& p, int f) {
                box(p, QRectF(0, 8, 4, 8), rgb(100, 100, 110), kInk, 1);
                box(p, QRectF(20, 8, 4, 8), rgb(100, 100, 110), kInk, 1);
                // Two bolts per frame: a wide one in the obstacle's colour, then a thin pale one
                // over it. The noise gets f * 2 + b, a number of its own for each of the six bolts
                // in the strip.
                for (int b = 0; b < 2; ++b) {
                    QPainterPath path;
                    path.moveTo(4, 12);
                    for (int x = 6; x <= 20; x += 2)
                        path.lineTo(x, 12 + (noise01(x, f * 2 + b, 17) - 0.5) * 14);
                    // Starting at (4, 12) and ending here ties the bolt to both posts, however far
                    // the noise moves the points between; a noise value of 0.5 would leave a point
                    // at y 12.
                    path.lineTo(20, 12);
                    p.setPen(QPen(b ? rgb(255, 255, 220) : c, b ? 0.9 : 2));
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(path);
                }
            });
        case 4:  // net with floats, stops swimmers only
            return make(1, [c](QPainter& p, int) {
                p.setPen(QPen(c, 1.2));
                // Each step draws two lines down from the top edge, leaning 6 pixels left and
                // right. The spacing of 6 divides 24, so the mesh runs on into the next tile;
                // parts outside the frame are clipped.
                for (int i = 0; i <= 24; i += 6) {
                    p.drawLine(QPointF(i, 0), QPointF(i - 6, 24));
                    p.drawLine(QPointF(i, 0), QPointF(i + 6, 24));
                }
                for (int i = 0; i < 3; ++i) disc(p, 4 + i * 8, 3, 2.2, rgb(240, 240, 230));
            });
        default:  // 9: ghost barrier (never drawn while the game runs)
            return make(2, [c](QPainter& p, int f) {
                // Lights each pixel whose x + y + f divides by 4, so the diagonals move by one
                // pixel from frame 0 to 1. The colour follows the other diagonal in bands of 4.
                // Adding 48, a multiple of 8, leaves the bands in place and keeps x - y, at least
                // -23, from giving a negative remainder.
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 24; ++x)
                        if ((x + y + f) % 4 == 0) dot(p, x, y, (x - y + 48) % 8 < 4 ? shade(c, 0.7) : c);
                // The half-pixel inset centres a line one pixel wide on the tile's outermost
                // pixels.
                box(p, QRectF(0.5, 0.5, 23, 23), QColor(), shade(c, 0.7), 1);
            });
    }
}

// The sign of obstacle kind 0..9, drawn into a 20 x 14 box at the origin:
// the obstacle's own look, reduced to what survives a few pixels. Switches
// show it in a window; latent obstacles show it faded.
void obstacleSign(QPainter& p, int kind, bool backdrop = true) {
    // Needs kind 0..9, as in obstacle. Nothing here clips, and some strokes run past the box, so a
    // caller that must keep within it has to set a clip, as lever does.
    const QColor c = kObstacleColour[kind];
    const QRectF all(0, 0, 20, 14);
    // Without its backdrop only the obstacle's own marks are drawn.
    auto backdropOf = [&](QColor col) {
        if (backdrop) p.fillRect(all, col);
    };
    switch (kind) {
        case 0:  // force field: bright waves on blue
            backdropOf(shade(c, 0.45));
            for (int i = 0; i < 3; ++i) {
                QPainterPath path;
                const double y = 2.5 + i * 4.5;
                path.moveTo(0, y);
                // The same zigzag as in obstacle, but without a frame number: signs stand still.
                for (int x = 0; x <= 20; x += 4) path.lineTo(x, y + ((x / 4 + i) % 2 ? 1.6 : -1.6));
                p.setPen(QPen(i % 2 ? c : shade(c, 1.6), 1.4));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
            break;
        case 1:  // red mist: puffs of red
            backdropOf(rgb(96, 36, 36));
            // The puffs overlap, so they go from back to front: two darker ones, the bright middle
            // one, then its highlight.
            disc(p, 5, 9, 4.5, shade(c, 0.8), QColor());
            disc(p, 15, 9, 4.5, shade(c, 0.8), QColor());
            disc(p, 10, 6, 5, c, QColor());
            disc(p, 9, 4.5, 2, rgb(255, 150, 140), QColor());
            break;
        case 2:  // portcullis: bars and spikes
            backdropOf(rgb(36, 36, 42));
            for (int i = 0; i < 4; ++i) {
                // Bars start at x = 1.5, 6.5, 11.5 and 16.5. Each point begins at y 11.5, half a
                // pixel inside its bar, so that no gap opens when the sign is scaled.
                box(p, QRectF(1.5 + i * 5, 0, 2.6, 12), c, QColor());
                poly(p, {{1.5 + i * 5, 11.5}, {4.1 + i * 5, 11.5}, {2.8 + i * 5, 14}}, shade(c, 1.3), QColor());
            }
            box(p, QRectF(0, 3, 20, 2), shade(c, 0.75), QColor());
            box(p, QRectF(0, 8, 20, 2), shade(c, 0.75), QColor());
            break;
        case 3:  // electric barrier: a yellow bolt
            backdropOf(rgb(34, 34, 70));
            poly(p, {{12.5, 0.5}, {5, 8}, {9.5, 8}, {7, 13.5}, {15, 5.5}, {10.5, 5.5}, {14, 0.5}}, c, rgb(255, 255, 220), 0.8);
            break;
        case 4:  // net across water, with floats
            backdropOf(rgb(40, 96, 160));
            p.setPen(QPen(c, 1.3));
            // Lines at 45 degrees, 14 across for 14 down. Starting at -14 fills the left corners,
            // which lines from x 0 on would leave empty; the last start is 16, and those lines end
            // at 30, beyond the box.
            for (int i = -14; i <= 20; i += 6) {
                p.drawLine(QPointF(i, 14), QPointF(i + 14, 0));
                p.drawLine(QPointF(i, 0), QPointF(i + 14, 14));
            }
            for (int i = 0; i < 3; ++i) disc(p, 3.5 + i * 6.5, 2, 1.8, rgb(245, 245, 235), QColor());
            break;
        case 5:
        case 6:
        case 7:
        case 8: {  // one-way passage: the arrow of the only way through
            backdropOf(rgb(36, 72, 44));
            p.save();
            // The arrow is drawn about the origin, so the origin is moved to the middle of the 20
            // x 14 box and then rotated. turned would not do, since it works round the tile
            // centre. The arrow is 13 long and 12 wide and fits the height of 14 in all four
            // directions.
            p.translate(10, 7);
            p.rotate(90.0 * (kind - 5));
            poly(p, {{0, -6.5}, {6, 0}, {2.4, 0}, {2.4, 6.5}, {-2.4, 6.5}, {-2.4, 0}, {-6, 0}}, c, shade(c, 0.35), 0.8);
            p.restore();
            break;
        }
        default:  // phantom barrier: pale dotted stripes
            backdropOf(rgb(58, 52, 86));
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 20; ++x)
                    if ((x + y) % 4 == 0) p.fillRect(QRectF(x, y, 1.4, 1.4), c);
            // The dots are small filled squares of 1.4, not calls of dot, so they follow the scale
            // set by the caller.
            break;
    }
}

QImage lever(int kind) {
    // A sign of the obstacle it works above a lever. Frame 0: lever to the
    // left, red lamp (obstacles on). Frame 1: thrown to the right, green lamp.
    const QColor c = kObstacleColour[kind];
    return make(2, [c, kind](QPainter& p, int f) {
        box(p, QRectF(1.5, 0.5, 21, 15), rgb(120, 96, 64), kInk, 1, 1.5);
        p.save();
        p.translate(2.5, 1.5);
        // The clip is given in tile pixels, before the scaling, and replaces the frame's clip.
        // That is allowed because the window, from (2.5, 1.5) to (21.5, 14.5), lies within the
        // frame; a larger window would need an intersecting clip, as in mine.
        p.setClipRect(QRectF(0, 0, 19, 13));
        // Fits the 20 x 14 sign into 19 x 13. The divisors are written as doubles because 19 / 20
        // in integers is 0, which would make the sign vanish.
        p.scale(19 / 20.0, 13 / 14.0);
        obstacleSign(p, kind);
        p.restore();
        box(p, QRectF(6.5, 19, 11, 4.5), rgb(90, 92, 102), kInk, 1, 1.5);
        const double tip = f ? 18.5 : 5.5;
        // stroke draws no outline, so the same line is laid down twice: dark and 3.2 wide, then
        // light and 1.6 wide, which leaves 0.8 of ink on each side.
        stroke(p, 12, 20.5, tip, 16.5, kInk, 3.2);
        stroke(p, 12, 20.5, tip, 16.5, rgb(210, 210, 220), 1.6);
        disc(p, tip, 16.5, 2.4, c);
        // The lamp takes the side the lever has left: x 21 while the tip is at 5.5, x 3 when it is
        // at 18.5.
        disc(p, f ? 3 : 21, 20.5, 2, f ? rgb(80, 240, 80) : rgb(240, 60, 50), kInk, 0.8);
    });
}

QImage crack(int kind) {
    // A hidden obstacle: the marks of its sign, faded towards the floor,
    // inside a dashed outline.
    Strip s(1);
    // The sign is moved to (2, 4) and stretched from 14 to 16 high, so its box covers x 2..22 and
    // y 4..20, inside the dashed outline. The backdrop is left out so that the floor shows between
    // the marks.
    s.each([kind](QPainter& p, int) {
        p.save();
        p.translate(2, 4);
        p.scale(1.0, 16 / 14.0);
        obstacleSign(p, kind, false);
        p.restore();
    });
    // The fading works on the finished sprite, where a pixel is either pure black or opaque, and
    // not on the soft edges of the canvas.
    QImage img = s.sprite();
    const QColor floor = rgb(150, 150, 150);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            // Black means an empty pixel and must stay exactly black. Mixed half and half with the
            // floor it would come out near (75, 75, 75) and show as a grey tile.
            if ((px & 0xFFFFFF) == 0) continue;
            img.setPixel(x, y, mix(QColor(px), floor, 0.5).rgb());
        }
    // Goes straight into the finished picture, so nothing corrects it afterwards; the share of
    // floor grey keeps it from being the pure black that means empty.
    const QRgb edge = mix(shade(kObstacleColour[kind], 0.75), floor, 0.3).rgb();
    // One loop draws all four sides. It skips i = 3, 7, 11, 15 and 19, which leaves dashes of
    // three pixels with gaps of one, except the first, which has two. The limits 1 and 22 hold for
    // a tile of 24.
    for (int i = 1; i < 23; ++i) {
        if (i % 4 == 3) continue;
        img.setPixel(i, 1, edge);
        img.setPixel(i, 22, edge);
        img.setPixel(1, i, edge);
        img.setPixel(22, i, edge);
    }
    return img;
}

// ---------------------------------------------------- magic and devices

QImage teleport(int kind) {
    // One colour per teleport kind, so kind must be 0..3.
    static const QColor col[4] = {rgb(70, 140, 255), rgb(60, 210, 100), rgb(240, 70, 60), rgb(245, 200, 50)};
    const QColor c = col[kind];
    return make(4, [c](QPainter& p, int f) {
        disc(p, 12, 12, 10.5, shade(c, 0.35), shade(c, 0.7), 1.5);
        for (int i = 0; i < 6; ++i) {
            // Six sparks 60 degrees apart, moved 15 degrees per frame. After four frames that
            // makes 60, where each spark stands in its neighbour's first place, so the loop has no
            // jump. Another frame count needs another step.
            double a = (i * 60 + f * 15) * M_PI / 180;
            disc(p, 12 + std::cos(a) * 7.5, 12 + std::sin(a) * 7.5, 1.6, shade(c, 1.4), QColor());
        }
        // The core's radius goes 4, 5, 4, 5 over the frames.
        disc(p, 12, 12, 4 + (f % 2), c, QColor());
        disc(p, 12, 12, 1.8, rgb(250, 250, 255), QColor());
    });
}

QImage oxygen() {
    return make(1, [](QPainter& p, int) {
        // The tank comes first because the valve, pipe and label are laid over it.
        box(p, QRectF(7, 5, 10, 17), rgb(90, 170, 230), kInk, 1, 4);
        box(p, QRectF(10, 2, 4, 4), rgb(170, 170, 180), kInk, 1);
        stroke(p, 14, 3, 18, 3, rgb(170, 170, 180), 1.5);
        box(p, QRectF(9, 10, 6, 5), rgb(240, 245, 250), QColor());
        stroke(p, 10, 12.5, 14, 12.5, rgb(40, 110, 180), 1);
    });
}

QImage armour(int kind) {
    return make(2, [kind](QPainter& p, int f) {
        if (kind == 0) {  // chain mail
            poly(p, {{6, 4}, {18, 4}, {22, 10}, {19, 11}, {18, 21}, {6, 21}, {5, 11}, {2, 10}}, rgb(160, 165, 175));
            // Dots stand 3 pixels apart, and rows with odd y are shifted one pixel right: row 7
            // starts at x 8, row 10 at x 7. The stagger makes them look like linked rings.
            for (int y = 7; y < 20; y += 3)
                for (int x = 7; x < 18; x += 3) dot(p, x + (y % 2), y, rgb(100, 104, 112));
        } else if (kind == 1) {  // breastplate
            poly(p, {{6, 4}, {18, 4}, {20, 12}, {16, 21}, {8, 21}, {4, 12}}, rgb(200, 205, 215));
            stroke(p, 12, 5, 12, 20, rgb(150, 155, 165), 1.2);
            disc(p, 12, 11, 2.5, rgb(230, 190, 60));
        } else {  // helmet
            p.setPen(QPen(kInk, 1));
            p.setBrush(rgb(185, 190, 200));
            // Angles run counter-clockwise from the right, in sixteenths of a degree, so 0 to 180
            // * 16 is the upper half. Its flat edge lies at y 15, the middle of the box, and the
            // band drawn next covers it.
            p.drawChord(QRectF(4, 4, 16, 22), 0, 180 * 16);
            box(p, QRectF(4, 14, 16, 3), rgb(150, 155, 165), kInk, 1);
            box(p, QRectF(11, 8, 2, 9), rgb(120, 125, 135), QColor());
        }
        glint(p, f, 17, 6);
    });
}

// Kinds 0..5 have their own cases and 6 is the default. Only the torch has more than one frame;
// the rest ignore the frame number.
QImage scenery(int kind) {
    switch (kind) {
        case 0:  // bush
            return make(1, [](QPainter& p, int) {
                const QColor g = rgb(60, 140, 60);
                disc(p, 8, 13, 6, g);
                disc(p, 16, 13, 6, g);
                // The upper clump is lighter and drawn over the two lower ones, which gives the
                // bush its height. The berries come last.
                disc(p, 12, 8, 6, shade(g, 1.15));
                dot(p, 9, 10, rgb(220, 60, 80));
                dot(p, 15, 14, rgb(220, 60, 80));
            });
        case 1:  // boulder
            return make(1, [](QPainter& p, int) {
                poly(p, {{3, 16}, {6, 6}, {14, 3}, {21, 8}, {21, 18}, {12, 21}}, rgb(130, 128, 120));
                poly(p, {{6, 7}, {13, 4}, {12, 10}}, rgb(165, 160, 150), QColor());
            });
        case 2:  // flowers
            return make(1, [](QPainter& p, int) {
                const QColor petals[3] = {rgb(240, 90, 120), rgb(250, 220, 60), rgb(170, 110, 240)};
                const double xs[3] = {6, 13, 18}, ys[3] = {8, 15, 7};
                for (int i = 0; i < 3; ++i) {
                    stroke(p, xs[i], ys[i], xs[i] - 1, ys[i] + 6, rgb(60, 140, 60), 1);
                    // The petals get their places from a, at 0, 90, 180 and 270 degrees about
                    // (xs[i], ys[i]). turned is given 0 quarters, so it rotates nothing.
                    for (int k = 0; k < 4; ++k) turned(p, 0, [&] {
                        double a = k * M_PI / 2;
                        disc(p, xs[i] + std::cos(a) * 1.8, ys[i] + std::sin(a) * 1.8, 1.6, petals[i], QColor());
                    });
                    dot(p, int(xs[i]), int(ys[i]), rgb(255, 250, 200));
                }
            });
        case 3:  // skeleton
            return make(1, [](QPainter& p, int) {
                const QColor b = rgb(230, 225, 210);
                disc(p, 12, 5, 3.5, b);
                dot(p, 11, 5, kInk);
                dot(p, 13, 5, kInk);
                stroke(p, 12, 8.5, 12, 16, b, 1.5);
                for (int i = 0; i < 3; ++i) stroke(p, 8, 10 + i * 2, 16, 10 + i * 2, b, 1);
                stroke(p, 12, 16, 8, 22, b, 1.3);
                stroke(p, 12, 16, 16, 22, b, 1.3);
                stroke(p, 8, 10, 4, 15, b, 1.2);
                stroke(p, 16, 10, 20, 14, b, 1.2);
            });
        case 4:  // torch
            return make(3, [](QPainter& p, int f) {
                box(p, QRectF(10.5, 11, 3, 11), rgb(120, 80, 45), kInk, 1);
                // Sways the tip of the outer flame, which stands at (12, 1.5), (13.5, 3) and (11,
                // 0.5) in the three frames. Its other points and the inner flame stay still.
                const double h[3] = {0, 1.5, -1};
                poly(p, {{9, 11}, {15, 11}, {14, 6}, {12 + h[f], 1.5 + h[f]}, {10, 6}}, rgb(240, 110, 20), QColor());
                poly(p, {{10.5, 11}, {13.5, 11}, {12, 6}}, rgb(255, 230, 120), QColor());
            });
        case 5:  // plaque on a post
            return make(1, [](QPainter& p, int) {
                box(p, QRectF(11, 12, 2.5, 11), rgb(120, 85, 50), kInk, 1);
                box(p, QRectF(3, 3, 18, 11), rgb(200, 165, 110), kInk, 1, 1);
                // Three lines of writing; the middle one ends at x 15 and not 18, so that they
                // look like text and not like a grating.
                for (int i = 0; i < 3; ++i) stroke(p, 6, 6 + i * 2.5, 18 - (i % 2) * 3, 6 + i * 2.5, rgb(100, 70, 40), 1);
            });
        default:  // pillar
            return make(1, [](QPainter& p, int) {
                disc(p, 12, 12, 9, rgb(180, 175, 160));
                disc(p, 12, 12, 6.5, rgb(205, 200, 185), shade(rgb(180, 175, 160), 0.7));
                disc(p, 10, 10, 2, rgb(230, 226, 215), QColor());
            });
    }
}

QImage invisibility() {
    return make(3, [](QPainter& p, int f) {
        disc(p, 12, 15, 6.5, rgb(210, 215, 235));
        box(p, QRectF(10, 4, 4, 6), rgb(220, 225, 240), kInk, 1);
        box(p, QRectF(9.5, 2.5, 5, 2.5), rgb(120, 90, 140), kInk, 1);
        for (int i = 0; i < 3; ++i) {
            // Three motes 120 degrees apart move 40 degrees per frame. Three frames make 120, so
            // the last leads back into the first without a jump.
            double a = (i * 120 + f * 40) * M_PI / 180;
            disc(p, 12 + std::cos(a) * 3, 15 + std::sin(a) * 3, 1.3, rgb(160, 120, 220), QColor());
        }
    });
}

QImage wand(int kind) {
    static const QColor shaft[3] = {rgb(140, 95, 50), rgb(190, 195, 210), rgb(220, 180, 60)};
    static const QColor gem[3] = {rgb(80, 220, 100), rgb(80, 150, 255), rgb(240, 60, 70)};
    return make(2, [kind](QPainter& p, int f) {
        stroke(p, 5, 21, 17, 7, kInk, 3.4);
        stroke(p, 5, 21, 17, 7, shaft[kind], 2);
        // The ring behind the gem belongs to kind 2 alone and is drawn before the gem, which
        // covers its middle.
        if (kind == 2) disc(p, 16, 8, 4.5, QColor(), shaft[kind], 1.5);
        disc(p, 17.5, 6.5, 3, gem[kind]);
        glint(p, f, 20, 3);
    });
}

QImage passage(int kind) {
    // Kind 0 has two frames, for its changing daylight; the stairs and the hatch have one.
    return make(kind == 0 ? 2 : 1, [kind](QPainter& p, int f) {
        const QColor stone = rgb(170, 160, 140);
        if (kind == 0) {  // way back: daylight through a rock arch, and a turning arrow
            QPainterPath arch;
            arch.moveTo(1.5, 23);
            arch.lineTo(1.5, 11);
            // The arc starts at the left (180 degrees) and sweeps by -180, which is clockwise,
            // over the top to the right side. A sweep of +180 would pass below and turn the arch
            // upside down. The line before it ends at (1.5, 11), exactly where the arc starts.
            arch.arcTo(QRectF(1.5, 1, 21, 20), 180, -180);
            arch.lineTo(22.5, 23);
            arch.closeSubpath();
            p.setPen(QPen(kInk, 1));
            p.setBrush(rgb(110, 100, 90));
            p.drawPath(arch);
            QPainterPath sky;
            sky.moveTo(5, 23);
            sky.lineTo(5, 12);
            sky.arcTo(QRectF(5, 4.5, 14, 14), 180, -180);
            sky.lineTo(19, 23);
            sky.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(f ? rgb(255, 250, 205) : rgb(200, 232, 255));
            p.drawPath(sky);
            // The strip of ground is painted after the sky, over its lower part.
            p.fillRect(QRectF(5, 18, 14, 5), rgb(120, 190, 90));
            // The "back" arrow: up from the ground, then out to the left.
            QPainterPath back;
            back.moveTo(17, 20);
            back.lineTo(17, 12);
            back.lineTo(10, 12);
            // The path is open with a corner, and a brush would fill the area it spans. It is then
            // stroked twice, 4.6 wide in ink and 2.4 in white, leaving 1.1 of outline on each
            // side.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kInk, 4.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.drawPath(back);
            p.setPen(QPen(rgb(250, 250, 250), 2.4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.drawPath(back);
            // Drawn last, with its base at x 10.5, so that it covers the end of the shaft at x 10.
            poly(p, {{4.5, 12}, {10.5, 6.5}, {10.5, 17.5}}, rgb(250, 250, 250));
        } else if (kind == 1) {  // stairs up: steps narrowing to the top, an arrow above
            for (int i = 0; i < 4; ++i) {
                // Steps 21, 17.5, 14 and 10.5 wide, centred on x 12, rise from y 19.5 to 9. They
                // brighten from 0.7 to 1.06 towards the top, and the arrow stands on the last one,
                // its foot at y 9.
                const double w = 21 - i * 3.5, y = 19.5 - i * 3.5;
                box(p, QRectF(12 - w / 2, y, w, 3.5), shade(stone, 0.7 + i * 0.12), kInk, 0.8);
            }
            poly(p, {{12, 0.5}, {18, 6.5}, {14.5, 6.5}, {14.5, 9}, {9.5, 9}, {9.5, 6.5}, {6, 6.5}}, rgb(250, 230, 80));
        } else if (kind == 2) {  // stairs down: steps sinking into a dark pit, an arrow down
            box(p, QRectF(2, 1, 20, 22), rgb(28, 26, 32), kInk, 1, 1);
            for (int i = 0; i < 4; ++i) {
                // The reverse of the stairs up: widths fall from 18 to 7.5 as y goes from 2 to 14,
                // and the shade drops from 1.0 to 0.4, so the lower steps sink into the dark of
                // the pit.
                const double w = 18 - i * 3.5, y = 2 + i * 4;
                box(p, QRectF(12 - w / 2, y, w, 3.5), shade(stone, 1.0 - i * 0.2), QColor());
            }
            poly(p, {{12, 23}, {18, 17}, {14.5, 17}, {14.5, 14.5}, {9.5, 14.5}, {9.5, 17}, {6, 17}}, rgb(250, 230, 80));
        } else {  // hatch: a trapdoor thrown open over a shaft with a ladder
            box(p, QRectF(4, 9, 16, 14), rgb(26, 24, 30), kInk, 1);
            for (int i = 0; i < 3; ++i) stroke(p, 7, 12 + i * 4, 17, 12 + i * 4, rgb(180, 130, 70), 1.4);
            // The rails come after the rungs and cover their ends at x 7 and 17.
            stroke(p, 7, 9.5, 7, 22.5, rgb(150, 105, 60), 1.2);
            stroke(p, 17, 9.5, 17, 22.5, rgb(150, 105, 60), 1.2);
            // The open lid is narrower at its far edge, 12 wide against 16 at the hinge, which
            // makes it seem to lean back.
            poly(p, {{4, 9}, {20, 9}, {18, 1.5}, {6, 1.5}}, rgb(150, 105, 60));
            stroke(p, 5.5, 6, 18.5, 6, rgb(110, 75, 40), 1);
            disc(p, 12, 4, 1.6, QColor(), rgb(200, 200, 210), 1.1);
        }
    });
}

QImage door(int kind) {
    // A locked door in a stone frame: its leaf and padlock wear the colour
    // of the key that opens it.
    const QColor c = kKeyColour[kind];
    return make(1, [c](QPainter& p, int) {
        box(p, QRectF(0.5, 0.5, 23, 23), rgb(128, 122, 116), kInk, 1);
        const QColor leaf = shade(c, 0.72);
        box(p, QRectF(3, 2.5, 18, 21), leaf, kInk, 1, 1);
        // Two grooves, at x 9 and 15, divide the 18-wide leaf into three planks.
        for (int i = 1; i < 3; ++i) stroke(p, 3 + i * 6, 3, 3 + i * 6, 23, shade(c, 0.5), 1);
        box(p, QRectF(3, 5, 5, 2), rgb(70, 70, 80), QColor());
        box(p, QRectF(3, 18, 5, 2), rgb(70, 70, 80), QColor());
        // The shackle is drawn twice, 3.4 wide in ink and 1.8 in light grey. The half circle ends
        // at y 10, and the two strokes carry its legs down to 12, under the body of the lock,
        // which starts at y 11 and is drawn after them.
        p.setPen(QPen(kInk, 3.4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(8.5, 6, 7, 8), 0, 180 * 16);
        p.setPen(QPen(rgb(215, 215, 225), 1.8));
        p.drawArc(QRectF(8.5, 6, 7, 8), 0, 180 * 16);
        stroke(p, 8.5, 10, 8.5, 12, rgb(215, 215, 225), 1.8);
        stroke(p, 15.5, 10, 15.5, 12, rgb(215, 215, 225), 1.8);
        // Leaf and lock come from one key colour, at 0.72 and 1.25 of its brightness, so that the
        // lock stands out from the door while both still name the key.
        box(p, QRectF(6.5, 11, 11, 9), shade(c, 1.25), kInk, 1, 1.5);
        disc(p, 12, 14.3, 1.6, kInk, QColor());
        box(p, QRectF(11.3, 14.5, 1.4, 3.5), kInk, QColor());
    });
}

QImage key(int kind) {
    const QColor c = kKeyColour[kind];
    return make(2, [c](QPainter& p, int f) {
        disc(p, 7, 12, 4.5, c);
        // The hole in the bow is painted dark and opaque; the floor does not show through it.
        disc(p, 7, 12, 1.8, rgb(40, 36, 44), QColor());
        box(p, QRectF(11, 10.8, 11, 2.6), c, kInk, 0.8);
        box(p, QRectF(17, 13, 2, 3.5), c, kInk, 0.8);
        box(p, QRectF(20, 13, 2, 2.5), c, kInk, 0.8);
        glint(p, f, 7, 6);
    });
}

QImage goal(int kind) {
    if (kind == 0)
        return make(4, [](QPainter& p, int f) {
            // A violet whirl in a golden ring: no teleport wears violet.
            disc(p, 12, 12, 11, rgb(72, 30, 112), rgb(240, 200, 60), 1.8);
            // Three arcs of 220 degrees with radii 3, 5.6 and 8.2, each starting 120 degrees after
            // the one inside it. A frame adds 90 degrees, so four frames make a full turn and the
            // whirl runs on smoothly.
            for (int i = 0; i < 3; ++i) {
                p.setPen(QPen(i == 1 ? rgb(255, 240, 255) : rgb(220, 130, 255), 1.6));
                p.setBrush(Qt::NoBrush);
                double r = 3 + i * 2.6;
                p.drawArc(QRectF(12 - r, 12 - r, 2 * r, 2 * r), (f * 90 + i * 120) * 16, 220 * 16);
            }
            disc(p, 12, 12, 1.6, rgb(255, 255, 240), QColor());
        });
    return make(2, [](QPainter& p, int f) {
        stroke(p, 6, 3, 6, 22, rgb(170, 170, 180), 1.6);
        box(p, QRectF(3, 20, 7, 3), rgb(120, 120, 130), kInk, 1);
        const double w = f ? 1.5 : -1.5;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // Even columns stay in place, and odd ones move 0.75 up in frame 0 and 0.75 down
                // in frame 1, so the chequered cloth seems to flutter.
                QRectF cell(7 + x * 3.5, 3.5 + y * 3 + (x % 2 ? w * 0.5 : 0), 3.5, 3);
                p.fillRect(cell, (x + y) % 2 ? rgb(240, 240, 240) : rgb(40, 40, 48));
            }
    });
}

QImage barrel(int kind) {
    // Seen from above: lid with rings. 25 powder, 27 iron, 28 wooden.
    return make(1, [kind](QPainter& p, int) {
        // kind is 25, 27 or 28 here, not a count from 0. Anything other than 25 and 27 is drawn as
        // wood.
        const QColor body = kind == 25 ? rgb(200, 50, 40) : kind == 27 ? rgb(90, 96, 108) : rgb(175, 125, 70);
        disc(p, 12, 12, 10, body);
        disc(p, 12, 12, 7.5, QColor(), shade(body, 0.6), 1.5);
        disc(p, 12, 12, 4.5, shade(body, 1.15), shade(body, 0.6), 1);
        if (kind == 25) {
            poly(p, {{12, 8}, {15.5, 14.5}, {8.5, 14.5}}, rgb(250, 220, 50));
            stroke(p, 12, 10, 12, 12.5, kInk, 1);
        } else if (kind == 27) {
            // One rivet near the top edge is repeated at each quarter turn about the tile centre,
            // which is the barrel's centre too.
            for (int i = 0; i < 4; ++i) turned(p, i, [&] { disc(p, 12, 3.5, 1, rgb(170, 175, 185), QColor()); });
        } else {
            stroke(p, 9, 12, 15, 12, shade(body, 0.7), 1);
        }
    });
}

// ---------------------------------------------------------------- items

QImage item(int kind) {
    // All kinds get two frames, but only 2, 3 and 8 use f; the two frames of the others are alike.
    return make(2, [kind](QPainter& p, int f) {
        switch (kind) {
            case 0:  // belt of strength
                box(p, QRectF(1, 9, 22, 6), rgb(130, 80, 40), kInk, 1, 2);
                box(p, QRectF(9, 7.5, 6, 9), rgb(240, 200, 60), kInk, 1, 1);
                box(p, QRectF(11, 10, 2, 4), rgb(130, 80, 40), QColor());
                break;
            case 1:  // shackles
                disc(p, 7, 12, 4.5, QColor(), rgb(150, 150, 160), 2.2);
                disc(p, 17, 12, 4.5, QColor(), rgb(150, 150, 160), 2.2);
                stroke(p, 11, 12, 13, 12, rgb(120, 120, 130), 2);
                break;
            case 2:  // guardian amulet
                stroke(p, 6, 3, 12, 10, rgb(200, 200, 210), 1);
                stroke(p, 18, 3, 12, 10, rgb(200, 200, 210), 1);
                disc(p, 12, 14, 6, rgb(200, 205, 215));
                // The gem lights up in frame 1; this amulet has no twinkle of its own.
                disc(p, 12, 14, 3.5, f ? rgb(140, 200, 255) : rgb(80, 150, 255), QColor());
                break;
            case 3:  // monster amulet: fang on a cord with a green gem
                stroke(p, 5, 3, 12, 9, rgb(140, 100, 60), 1.2);
                stroke(p, 19, 3, 12, 9, rgb(140, 100, 60), 1.2);
                poly(p, {{8, 9}, {16, 9}, {12, 22}}, rgb(240, 235, 215));
                disc(p, 12, 11, 2.2, f ? rgb(140, 255, 140) : rgb(60, 200, 80));
                break;
            case 4:  // suicide badge: cracked skull
                disc(p, 12, 10, 7, rgb(235, 230, 215));
                box(p, QRectF(8.5, 15, 7, 5), rgb(235, 230, 215), kInk, 1, 1);
                disc(p, 9.5, 10, 1.8, kInk, QColor());
                disc(p, 14.5, 10, 1.8, kInk, QColor());
                stroke(p, 12, 3, 13, 7, kInk, 0.8);
                break;
            case 5:  // battle scar: red slash on a shield
                poly(p, {{4, 3}, {20, 3}, {20, 12}, {12, 22}, {4, 12}}, rgb(120, 130, 150));
                stroke(p, 7, 6, 17, 16, rgb(220, 40, 40), 2.2);
                stroke(p, 9, 6, 18, 14, rgb(250, 120, 110), 0.8);
                break;
            case 6:  // tombstone
                p.setPen(QPen(kInk, 1));
                p.setBrush(rgb(150, 150, 160));
                p.drawChord(QRectF(5, 2, 14, 14), 0, 180 * 16);
                // The rounded top ends at y 9, where this box begins. The box has no outline, as
                // that would draw a line across the stone, so the sides and the base are stroked
                // one by one.
                box(p, QRectF(5, 9, 14, 12), rgb(150, 150, 160), QColor());
                stroke(p, 5, 9, 5, 21, kInk, 1);
                stroke(p, 19, 9, 19, 21, kInk, 1);
                stroke(p, 4, 21, 20, 21, kInk, 1.2);
                stroke(p, 12, 6, 12, 15, rgb(90, 90, 100), 1.5);
                stroke(p, 9, 9, 15, 9, rgb(90, 90, 100), 1.5);
                break;
            case 7:  // enemy's scalp: crossed swords on a red badge
                disc(p, 12, 12, 9, rgb(170, 40, 40));
                stroke(p, 6, 6, 18, 18, rgb(220, 225, 235), 1.8);
                stroke(p, 18, 6, 6, 18, rgb(220, 225, 235), 1.8);
                break;
            case 8:  // winner's cup
                p.setPen(QPen(kInk, 1));
                p.setBrush(rgb(245, 205, 60));
                // Starting at 180 degrees, the half turn covers the lower half. The box reaches
                // above the tile, but the bowl runs only from its middle, y 6, down to 16.
                p.drawChord(QRectF(5, -4, 14, 20), 180 * 16, 180 * 16);
                disc(p, 4.5, 8, 2.5, QColor(), rgb(245, 205, 60), 1.4);
                disc(p, 19.5, 8, 2.5, QColor(), rgb(245, 205, 60), 1.4);
                box(p, QRectF(10.5, 15, 3, 4), rgb(220, 180, 50), kInk, 0.8);
                box(p, QRectF(7, 19, 10, 3), rgb(220, 180, 50), kInk, 1);
                glint(p, f, 9, 8);
                break;
            case 9:  // dark glasses
                stroke(p, 2, 10, 22, 10, rgb(60, 60, 70), 1.2);
                ellipse(p, QRectF(3, 9, 8, 6), rgb(45, 45, 60));
                ellipse(p, QRectF(13, 9, 8, 6), rgb(45, 45, 60));
                dot(p, 5, 11, rgb(140, 140, 170));
                dot(p, 15, 11, rgb(140, 140, 170));
                break;
            default:  // 10: spyglass
                stroke(p, 3, 19, 20, 5, kInk, 5);
                stroke(p, 3, 19, 11, 12.5, rgb(190, 150, 60), 3.5);
                stroke(p, 11, 12.5, 20, 5, rgb(150, 100, 50), 3);
                disc(p, 20.5, 4.5, 2.2, rgb(170, 220, 255));
                break;
        }
    });
}

// ------------------------------------------------------ special scenery

QImage extra(int group, int kind) {
    // Packs both numbers into one: group 31, kind 1 is 311. It holds while kind stays below 10;
    // group 31 with kind 10 would be taken for 320. Pairs without a case end up as the spider web.
    switch (group * 10 + kind) {
        case 310:  // crystal cluster (breaks when hit)
            return make(2, [](QPainter& p, int f) {
                const QColor c = rgb(150, 220, 240);
                poly(p, {{6, 22}, {4, 10}, {8, 6}, {10, 22}}, c);
                // The tall middle crystal is drawn over the first and then partly covered by the
                // third; three shades of one colour keep them apart.
                poly(p, {{9, 22}, {11, 3}, {15, 2}, {15, 22}}, shade(c, 1.2));
                poly(p, {{14, 22}, {17, 9}, {21, 12}, {19, 22}}, shade(c, 0.9));
                glint(p, f, 13, 6);
            });
        case 311:  // target
            return make(1, [](QPainter& p, int) {
                disc(p, 12, 12, 10, rgb(240, 240, 235));
                disc(p, 12, 12, 7, rgb(220, 50, 50), QColor());
                disc(p, 12, 12, 4.5, rgb(240, 240, 235), QColor());
                disc(p, 12, 12, 2, rgb(220, 50, 50), QColor());
            });
        case 312:  // clay jug
            return make(1, [](QPainter& p, int) {
                disc(p, 12, 14, 8, rgb(190, 110, 70));
                box(p, QRectF(9, 3, 6, 5), rgb(170, 95, 60), kInk, 1);
                stroke(p, 6, 14, 18, 14, rgb(230, 200, 150), 1.2);
            });
        case 320:  // rug
            return make(1, [](QPainter& p, int) {
                box(p, QRectF(1, 3, 22, 18), rgb(150, 40, 50), kInk, 1, 1);
                box(p, QRectF(3, 5, 18, 14), QColor(), rgb(230, 190, 80), 1);
                poly(p, {{12, 7}, {17, 12}, {12, 17}, {7, 12}}, rgb(60, 90, 160), rgb(230, 190, 80));
            });
        case 321:  // puddle
            return make(2, [](QPainter& p, int f) {
                ellipse(p, QRectF(2, 7, 20, 11), rgb(80, 120, 180), QColor());
                ellipse(p, QRectF(6, 9, 7, 3), rgb(160, 200, 240), QColor());
                // The ripple is there in frame 1 and gone in frame 0.
                if (f) disc(p, 16, 13, 2, QColor(), rgb(160, 200, 240), 0.8);
            });
        case 322:  // footprints
            return make(1, [](QPainter& p, int) {
                for (int i = 0; i < 3; ++i) {
                    // The prints stand at (6, 15), (14, 9) and (6, 3): left, right, left, going up
                    // the tile.
                    ellipse(p, QRectF(6 + (i % 2) * 8, 15 - i * 6, 3.5, 5), rgb(110, 95, 80), QColor());
                }
            });
        case 330:
        // The braces give c a scope of its own; without them the labels further down would jump
        // past its initialisation, which C++ forbids.
        case 331: {  // glowing runes
            const QColor c = kind == 0 ? rgb(250, 240, 140) : rgb(255, 120, 40);
            return make(4, [c, kind](QPainter& p, int f) {
                // Brightness per frame: up from 0.55 to 1.0 and back through 0.8, so the glow
                // pulses without a jump when frame 0 returns.
                const double lv[4] = {0.55, 0.8, 1.0, 0.8};
                QColor g = shade(c, lv[f]);
                disc(p, 12, 12, 9, QColor(), g, 1.4);
                if (kind == 0) {
                    stroke(p, 12, 5, 12, 19, g, 1.6);
                    stroke(p, 7, 9, 17, 15, g, 1.3);
                    stroke(p, 17, 9, 7, 15, g, 1.3);
                } else {
                    poly(p, {{12, 5}, {17, 17}, {7, 17}}, QColor(), g, 1.5);
                    stroke(p, 12, 10, 12, 15, g, 1.5);
                }
            });
        }
        case 340:  // statue
            return make(1, [](QPainter& p, int) {
                const QColor s = rgb(175, 175, 170);
                box(p, QRectF(3, 16, 18, 6), shade(s, 0.8), kInk, 1);
                ellipse(p, QRectF(6, 6, 12, 11), s);
                disc(p, 12, 6, 3.5, shade(s, 1.1));
                stroke(p, 18, 11, 21, 3, s, 2);
            });
        case 341:  // stone idol
            return make(2, [](QPainter& p, int f) {
                const QColor s = rgb(120, 140, 110);
                box(p, QRectF(5, 2, 14, 20), s, kInk, 1, 3);
                box(p, QRectF(7, 7, 3, 2), f ? rgb(255, 80, 60) : rgb(140, 40, 30), QColor());
                box(p, QRectF(14, 7, 3, 2), f ? rgb(255, 80, 60) : rgb(140, 40, 30), QColor());
                stroke(p, 8, 15, 16, 15, kInk, 1.4);
            });
        case 350:  // giant mushroom
            return make(1, [](QPainter& p, int) {
                box(p, QRectF(10, 12, 4, 10), rgb(235, 225, 200), kInk, 1);
                p.setPen(QPen(kInk, 1));
                p.setBrush(rgb(200, 50, 50));
                // The upper half of the box, with its flat edge at y 12, where the stem begins.
                // The cap is drawn over the stem and the spots over the cap.
                p.drawChord(QRectF(2, 3, 20, 18), 0, 180 * 16);
                disc(p, 8, 8, 1.5, rgb(250, 250, 245), QColor());
                disc(p, 15, 7, 1.8, rgb(250, 250, 245), QColor());
                disc(p, 12, 10, 1.2, rgb(250, 250, 245), QColor());
            });
        default:  // 35/1 spider web
            return make(1, [](QPainter& p, int) {
                const QColor w = rgb(225, 225, 235);
                // Each quarter turn adds a straight thread and one to a corner, which makes eight
                // in all.
                for (int i = 0; i < 4; ++i) turned(p, i, [&] {
                    stroke(p, 12, 12, 12, 0.5, w, 0.8);
                    stroke(p, 12, 12, 0.5, 0.5, w, 0.8);
                });
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(w, 0.8));
                // Rings of radius 3, 6 and 9 over the threads. The brush was cleared above, or
                // each larger ring would paint over the smaller ones and the threads.
                for (int r = 3; r <= 10; r += 3) p.drawEllipse(QRectF(12 - r, 12 - r, 2 * r, 2 * r));
                disc(p, 16, 8, 1.8, rgb(60, 50, 60), QColor());
            });
    }
}

// n("ammo", 3) gives "ammo3.bmp".
std::string n(const char* stem, int k) { return std::string(stem) + std::to_string(k) + ".bmp"; }

}  // namespace

// Draws each picture and appends it to out under its file name, keeping what is already there. The
// loop limits must match what the drawing functions accept, since their colour tables are indexed
// unchecked: a new kind needs its colour and drawing first, then a higher limit here.
void addItems(Pictures& out) {
    for (int k = 0; k < 7; ++k) {
        out.push_back({n("ammo", k), ammo(k)});
        out.push_back({n("mine", k), mine(k)});
    }
    out.push_back({"mana0.bmp", manaFlask()});
    out.push_back({"mana1.bmp", manaCrystal()});
    out.push_back({"gold0.bmp", coins()});
    out.push_back({"gold1.bmp", goldSack()});
    out.push_back({"gold2.bmp", chest()});
    for (int k = 0; k < 2; ++k) out.push_back({n("checkpoint", k), checkpoint(k)});
    for (int k = 0; k < 2; ++k) out.push_back({n("tools", k), tools(k)});
    for (int k = 0; k < 4; ++k) out.push_back({n("box", k), crate(k)});
    // Three pictures per obstacle kind share one colour entry: the obstacle, the switch that works
    // it and its hidden form.
    for (int k = 0; k < 10; ++k) {
        out.push_back({n("obstacle", k), obstacle(k)});
        out.push_back({n("switch", k), lever(k)});
        out.push_back({n("latent", k), crack(k)});
    }
    out.push_back({"oxygen0.bmp", oxygen()});
    for (int k = 0; k < 4; ++k) out.push_back({n("teleport", k), teleport(k)});
    for (int k = 0; k < 3; ++k) out.push_back({n("armour", k), armour(k)});
    for (int k = 0; k < 7; ++k) out.push_back({n("decor", k), scenery(k)});
    out.push_back({"invis0.bmp", invisibility()});
    for (int k = 0; k < 3; ++k) out.push_back({n("wand", k), wand(k)});
    for (int k = 0; k < 4; ++k) out.push_back({n("passage", k), passage(k)});
    for (int k = 0; k < 5; ++k) {
        out.push_back({n("door", k), door(k)});
        out.push_back({n("key", k), key(k)});
    }
    for (int k = 0; k < 2; ++k) out.push_back({n("goal", k), goal(k)});
    // Barrels are named by their look, while the number passed is the one that barrel tests for.
    out.push_back({"barrel_powder.bmp", barrel(25)});
    out.push_back({"barrel_iron.bmp", barrel(27)});
    out.push_back({"barrel_wood.bmp", barrel(28)});
    for (int k = 0; k < 11; ++k) out.push_back({n("item", k), item(k)});
    // How many kinds each of the groups 31..35 has, at index g - 31: 31 and 32 have three, the
    // rest two. The names carry both numbers, so extra(34, 1) is stored as extra34_1.bmp. The
    // total must fit the cases in extra, where a surplus kind would silently become a web.
    const int kinds[5] = {3, 3, 2, 2, 2};
    for (int g = 31; g <= 35; ++g)
        for (int k = 0; k < kinds[g - 31]; ++k)
            out.push_back({"extra" + std::to_string(g) + "_" + std::to_string(k) + ".bmp", extra(g, k)});
}

}  // namespace art
