// Creatures, shots, turrets, lairs, blasts and weapon markers. Everything
// that faces a direction is drawn facing up; the catalogue turns it.
#include "art.h"

#include <QPainterPath>

#include <array>
#include <cmath>

namespace art {

// Draws figures and effects as strips of frames, with one colour per weapon kind shared by shots,
// turrets, markers and some of the blasts. make() runs a painting callback once per frame on a
// Strip and returns the finished sprite; the picture functions after it supply that callback.
// figure() is the common body of the heroes and the goblin, and weaponEmblem() is the centre of
// each turret. addSprites() calls the picture functions and appends their results to the caller's
// list. A kind serves directly as a table index, so it must lie within the table.
const std::array<QColor, 7> kWeaponColour = {
    QColor(232, 200, 80),   // 0 bullets: brass
    QColor(232, 96, 50),    // 1 rockets: orange-red
    QColor(186, 104, 255),  // 2 magic bolt: violet
    QColor(200, 52, 52),    // 3 mines: dark red
    QColor(255, 150, 30),   // 4 flame: orange
    QColor(70, 228, 240),   // 5 beam: cyan
    QColor(214, 44, 44),    // 6 dynamite: red
};

// What a weapon kind fires, drawn about the tile centre in some 14 pixels:
// turrets and mines wear it so that each kind is told by its shape, not
// only by its colour.
void weaponEmblem(QPainter& p, int kind) {
    // Kind must be 0 to 6. The default case below draws kind 6, so a new kind needs its own case
    // as well as a colour.
    const QColor c = kWeaponColour[kind];
    switch (kind) {
        case 0:  // two brass cartridges
            for (int i = 0; i < 2; ++i) {
                // The two cartridges start at x 7.5 and 12.5, one unit apart since each is 4 wide.
                const double x = 7.5 + i * 5;
                ellipse(p, QRectF(x, 4.5, 4, 8), shade(c, 1.25));
                // The case is drawn over the lower part of the bullet, so only the tip shows above
                // it.
                box(p, QRectF(x, 9.5, 4, 9.5), rgb(196, 140, 56), kInk, 1, 0.8);
                stroke(p, x + 0.5, 16.5, x + 3.5, 16.5, rgb(130, 90, 40), 1);
            }
            break;
        case 1:  // a rocket with fins and exhaust
            // The exhaust comes first so that the rocket's body covers its upper end.
            poly(p, {{12, 16}, {10, 21}, {12, 19.5}, {14, 21}}, rgb(255, 220, 80), QColor());
            box(p, QRectF(10, 7, 4, 10), rgb(200, 204, 212), kInk, 1, 1);
            poly(p, {{10, 7.5}, {14, 7.5}, {12, 2.5}}, c);
            poly(p, {{10, 12.5}, {6.5, 18}, {10, 16.5}}, c);
            poly(p, {{14, 12.5}, {17.5, 18}, {14, 16.5}}, c);
            break;
        case 2:  // a glowing violet arrow
            // A wide dark stroke under a narrow bright one serves as the outline, leaving 0.8
            // units of ink on each side.
            stroke(p, 6, 18, 16, 8, kInk, 3.2);
            stroke(p, 6, 18, 16, 8, shade(c, 1.35), 1.6);
            poly(p, {{19, 5}, {12.5, 7.5}, {16.5, 11.5}}, c);
            // Two short strokes at the tail are the arrow's feathers.
            stroke(p, 6.5, 17.5, 4, 16.5, shade(c, 1.5), 1.4);
            stroke(p, 6.5, 17.5, 7.5, 20, shade(c, 1.5), 1.4);
            dot(p, 17, 15, rgb(240, 225, 255));
            dot(p, 8, 9, rgb(240, 225, 255));
            break;
        case 3:  // a spiked mine with a red fuse
            for (int i = 0; i < 4; ++i)
                turned(p, i, [&] {
                    // Each quarter turn draws one straight and one diagonal spike, which gives
                    // eight in all.
                    stroke(p, 12, 12, 12, 3.5, kInk, 3.2);
                    stroke(p, 12, 12, 12, 3.5, rgb(215, 215, 225), 1.8);
                    stroke(p, 12, 12, 17.5, 6.5, kInk, 2.8);
                    stroke(p, 12, 12, 17.5, 6.5, rgb(215, 215, 225), 1.4);
                });
            // The body is drawn after the spikes to hide where they meet in the centre.
            disc(p, 12, 12, 5.5, rgb(130, 130, 142));
            disc(p, 12, 12, 2.2, c, QColor());
            break;
        case 4:  // a tongue of fire
            // Three nested flames run from red to pale yellow. The inner two have no outline, so
            // the colours touch directly.
            poly(p, {{12, 2.5}, {17.5, 11}, {16.5, 18.5}, {12, 21}, {7.5, 18.5}, {6.5, 11}}, rgb(235, 80, 20));
            poly(p, {{12, 7}, {15, 13}, {14, 18}, {12, 19}, {10, 18}, {9, 13}}, rgb(255, 170, 40), QColor());
            poly(p, {{12, 11.5}, {13.5, 15}, {12, 17.5}, {10.5, 15}}, rgb(255, 245, 160), QColor());
            break;
        case 5:  // an emitter lens and its beam
            p.fillRect(QRectF(10, 2, 4, 12), c);
            p.fillRect(QRectF(11.3, 2, 1.4, 12), rgb(235, 255, 255));
            // The lens covers the lower end of the beam, which makes the beam seem to come out of
            // it.
            disc(p, 12, 15.5, 4.5, rgb(60, 66, 80));
            disc(p, 12, 15.5, 2.2, c, QColor());
            // Four short ticks, one at the middle of each side of the tile.
            for (int i = 0; i < 4; ++i)
                turned(p, i, [&] { stroke(p, 12, 0.5, 12, 1.5, rgb(235, 255, 255), 1); });
            break;
        default:  // two sticks of dynamite with a lit fuse
            box(p, QRectF(7, 8, 5, 12), c, kInk, 1, 1.5);
            box(p, QRectF(12, 8, 5, 12), shade(c, 0.85), kInk, 1, 1.5);
            // One band across both sticks ties them together, so it has to follow both boxes.
            stroke(p, 7, 13.5, 17, 13.5, rgb(240, 220, 180), 1.2);
            stroke(p, 12, 8, 15, 4, rgb(210, 200, 180), 1.2);
            // A pale yellow glow with a smaller white core forms the spark at the end of the fuse.
            disc(p, 16, 3.5, 2, rgb(255, 240, 140), QColor());
            disc(p, 16, 3.5, 0.9, rgb(255, 255, 255), QColor());
            break;
    }
}

namespace {

// The common route for the sprites here: sprite() removes soft edges and leaves unpainted pixels
// black, meaning transparent. The callback runs before this returns, so it may capture the
// caller's locals by reference.
QImage make(int frames, const std::function<void(QPainter&, int)>& paint) {
    Strip s(frames);
    s.each(paint);
    return s.sprite();
}

// ---------------------------------------------------------------- heroes

enum class Hat { Helmet, Pointed, Hood, Horned, Hair, Bald, Robot };
// Each choice also decides where figure() puts the hands, since the grip depends on what is held.
enum class Gear { Sword, Staff, Bow, Axe, Daggers, Cannon };

// Filled by position in hero() calls and goblin(), so the order of the fields matters: two swapped
// colours would still compile. The head colour paints the headgear, the hair or a bare head. The
// skin colour is used for the hands and, under a hood or hair, for the face.
struct Look {
    QColor body, trim, head, skin;
    Hat hat;
    Gear gear;
};

// Builds a figure seen from above and facing up, from the bottom layer to the top: feet, body,
// gear with hands, head. Later parts hide the joints of earlier ones, so the order of the blocks
// matters.
void figure(QPainter& p, int f, const Look& k) {
    // A walking cycle of step, middle, opposite step, middle. The two middle frames are equal, so
    // the cycle runs smoothly back to its start.
    static const double kStep[4] = {-1.6, 0, 1.6, 0};
    const double st = kStep[f % 4];
    const QColor boot = rgb(84, 58, 40);
    // feet
    ellipse(p, QRectF(6.5, 16.5 + st, 4.5, 5.5), boot);
    // The right foot moves against the left: in frame 0 the left foot starts at y 14.9 and the
    // right one at 18.1.
    ellipse(p, QRectF(13, 16.5 - st, 4.5, 5.5), boot);
    // body and shoulders
    ellipse(p, QRectF(4.5, 10.5, 15, 9), k.body);
    stroke(p, 6.5, 15, 17.5, 15, k.trim, 1.5);
    // hands
    const double lh = 14 + st * 0.6, rh = 13.5 - st * 0.6;
    // Hands sway by up to 0.96 units with the step; in frame 0 lh is 13.04 and rh is 14.46.
    auto hand = [&](double x, double y) { disc(p, x, y, 2.1, k.skin); };
    switch (k.gear) {
        case Gear::Sword:
            hand(4.5, lh);
            // The blade's tip stays at y 2.5 while its lower end follows the hand.
            stroke(p, 19.5, rh, 19.5, 2.5, rgb(215, 220, 230), 2.2);
            stroke(p, 17, rh - 2, 22, rh - 2, rgb(200, 170, 60), 1.6);
            // The hand is drawn after what it holds, so it appears to close around the grip.
            hand(19.5, rh);
            break;
        case Gear::Staff:
            hand(4.5, lh);
            // The staff continues 4 units below the hand, and its orb stays in place at the top.
            stroke(p, 19.5, rh + 4, 19.5, 3.5, rgb(130, 88, 50), 1.8);
            disc(p, 19.5, 3.2, 2.4, rgb(120, 230, 255));
            hand(19.5, rh);
            break;
        case Gear::Bow: {
            p.setPen(QPen(rgb(150, 100, 50), 1.8, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // drawArc() counts in sixteenths of a degree, anticlockwise from the right. The arc
            // from 20 to 160 degrees is the upper part of the ellipse, and its ends come down near
            // y 5.5, where the string is drawn.
            p.drawArc(QRectF(3.5, 1.5, 17, 12), 20 * 16, 140 * 16);
            stroke(p, 5, 5.5, 19, 5.5, rgb(230, 230, 220), 0.8);
            stroke(p, 12, 12, 12, 2.5, rgb(190, 170, 120), 1.0);
            // Both hands hold the bow in fixed places, so only the feet move in this pose.
            hand(5.5, 7.5);
            hand(18.5, 7.5);
            break;
        }
        case Gear::Axe:
            hand(4.5, lh);
            stroke(p, 19.5, rh + 3, 19.5, 3, rgb(120, 80, 45), 1.8);
            poly(p, {{19.5, 3}, {23.5, 1.5}, {23.5, 7.5}, {19.5, 6}}, rgb(190, 195, 205));
            hand(19.5, rh);
            break;
        case Gear::Daggers:
            // Both ends of each dagger depend on the hand's height, so the whole blade swings with
            // the step.
            stroke(p, 4.5, lh, 4.5, lh - 7, rgb(215, 220, 230), 1.6);
            stroke(p, 19.5, rh, 19.5, rh - 7, rgb(215, 220, 230), 1.6);
            hand(4.5, lh);
            hand(19.5, rh);
            break;
        case Gear::Cannon:
            hand(4.5, lh);
            // The barrel does not sway and hides the place of the right hand, so only the left
            // hand is drawn.
            box(p, QRectF(17.5, 3, 4, 11), rgb(120, 130, 140), kInk, 1, 1);
            disc(p, 19.5, 3.5, 1.3, rgb(255, 120, 60), QColor());
            break;
    }
    // head and headgear
    switch (k.hat) {
        case Hat::Helmet:
            disc(p, 12, 10, 4.6, k.head);
            // The visor lies in the upper half of the head because the figure faces up.
            box(p, QRectF(9.5, 5.2, 5, 2.2), rgb(40, 44, 52), QColor());
            stroke(p, 12, 5.5, 12, 14.5, shade(k.head, 1.3), 1.0);
            break;
        case Hat::Pointed:
            disc(p, 12, 10.5, 5.5, k.head);
            // The cone's base lies across the round brim, and its tip points forward.
            poly(p, {{8, 11}, {16, 11}, {12, 1.5}}, k.head);
            disc(p, 12, 6.5, 1.2, rgb(255, 240, 120), QColor());
            break;
        case Hat::Hood:
            // The hood's tail is drawn first so that the round head covers its wide end.
            poly(p, {{7.5, 10}, {16.5, 10}, {12, 16.5}}, k.head);
            disc(p, 12, 9.5, 4.6, k.head);
            ellipse(p, QRectF(9.5, 5, 5, 3), k.skin, QColor());
            break;
        case Hat::Horned:
            // The horns are placed before the helmet, which hides their roots.
            poly(p, {{8, 8}, {3.5, 3}, {7, 9.5}}, rgb(235, 225, 200));
            poly(p, {{16, 8}, {20.5, 3}, {17, 9.5}}, rgb(235, 225, 200));
            disc(p, 12, 10, 4.6, k.head);
            ellipse(p, QRectF(8.5, 3.5, 7, 4.5), rgb(210, 110, 40));  // beard
            break;
        case Hat::Hair:
            disc(p, 12, 10, 4.5, k.head);
            ellipse(p, QRectF(9.5, 5, 5, 3), k.skin, QColor());
            // Anything that trails behind the figure goes downwards, since up is forward.
            stroke(p, 12, 14, 12, 18, k.head, 2.2);  // braid
            break;
        case Hat::Bald:
            disc(p, 12, 10, 4.5, k.head);
            ellipse(p, QRectF(9.5, 5, 5, 3), shade(k.head, 1.2), QColor());
            break;
        case Hat::Robot:
            box(p, QRectF(7.5, 6, 9, 8), k.head, kInk, 1, 1.5);
            box(p, QRectF(8.5, 6.8, 7, 2), rgb(255, 60, 60), QColor());
            stroke(p, 12, 6, 12, 2.5, rgb(170, 175, 185), 1.0);
            // The lamp on the antenna is green in even frames and yellow in odd ones.
            disc(p, 12, 2.2, 1.0, f % 2 ? rgb(255, 230, 80) : rgb(120, 255, 120), QColor());
            break;
    }
}

// Four frames match the length of the step table in figure().
QImage hero(const Look& k) {
    return make(4, [&](QPainter& p, int f) { figure(p, f, k); });
}

// --------------------------------------------------------------- monsters

QImage bat() {
    return make(3, [](QPainter& p, int f) {
        const QColor wing = rgb(92, 60, 120), body = rgb(70, 44, 92);
        // Wings level, raised by 3 and lowered by 3. Only the outer points take the offset, so the
        // wings flap about a fixed root at the body.
        const double lift[3] = {0, -3, 3};
        const double l = lift[f];
        poly(p, {{12, 11}, {2, 6 + l}, {1, 13 + l}, {4, 12 + l}, {5, 16 + l}, {8, 14}, {11, 17}}, wing);
        // The right wing mirrors the left about x 12, each x becoming 24 - x; a change to one wing
        // needs the same change in the other.
        poly(p, {{12, 11}, {22, 6 + l}, {23, 13 + l}, {20, 12 + l}, {19, 16 + l}, {16, 14}, {13, 17}}, wing);
        ellipse(p, QRectF(8.5, 8, 7, 11), body);
        poly(p, {{9, 8.5}, {8.5, 3.5}, {11, 6.5}}, body);
        poly(p, {{15, 8.5}, {15.5, 3.5}, {13, 6.5}}, body);
        // A dot fills the pixel to the right of its x, so dots at 10 and 13 are placed evenly
        // about the centre line at 12.
        dot(p, 10, 8, rgb(255, 60, 60));
        dot(p, 13, 8, rgb(255, 60, 60));
    });
}

QImage slime() {
    return make(3, [](QPainter& p, int f) {
        const double sq[3] = {0, 1.2, -1.0};
        const double s = sq[f];
        QColor c = rgb(90, 200, 80);
        // The blob squashes while its base stays put: with s = 1.2 it is 20.4 wide and 14.8 high
        // from y 6.2, and with s = 0 it is 18 wide and 16 high from y 5. The bottom is at 21 in
        // each case.
        ellipse(p, QRectF(3 - s, 5 + s, 18 + 2 * s, 16 - s), c);
        ellipse(p, QRectF(6 - s * 0.5, 7 + s, 6, 3), shade(c, 1.45), QColor());
        disc(p, 9, 10 + s, 2.2, rgb(250, 250, 240), kInk, 0.8);
        disc(p, 15, 10 + s, 2.2, rgb(250, 250, 240), kInk, 0.8);
        // dot() takes whole pixels, so the pupil's height is cut to 9, 10 and 8 over the three
        // frames.
        dot(p, 9, int(9 + s), kInk);
        dot(p, 15, int(9 + s), kInk);
        disc(p, 18, 18, 1.2, shade(c, 0.8), QColor());
    });
}

QImage golem() {
    return make(2, [](QPainter& p, int f) {
        const QColor stone = rgb(140, 132, 120);
        // The fists swing in opposite directions and swap places in the second frame.
        const double sw = f ? 1.5 : -1.5;
        disc(p, 3.5, 11 + sw, 3.5, shade(stone, 0.85));
        disc(p, 20.5, 11 - sw, 3.5, shade(stone, 0.85));
        // The body follows the fists and covers their inner sides.
        box(p, QRectF(5, 7, 14, 15), stone, kInk, 1, 3);
        stroke(p, 8, 13, 12, 16, shade(stone, 0.7), 1);
        stroke(p, 15, 18, 17, 14, shade(stone, 0.7), 1);
        box(p, QRectF(8, 2, 8, 7), shade(stone, 1.15), kInk, 1, 2);
        box(p, QRectF(9, 3.5, 2.5, 1.5), rgb(255, 160, 40), QColor());
        box(p, QRectF(12.5, 3.5, 2.5, 1.5), rgb(255, 160, 40), QColor());
        // The remainders scatter six specks without a random source and keep them within x 6 to 16
        // and y 9 to 20, inside the body.
        for (int i = 0; i < 6; ++i) dot(p, 6 + (i * 5) % 12, 9 + (i * 7) % 12, shade(stone, 1.3));
    });
}

QImage goblin() {
    // Reuses the heroes' figure with green skin and a bare head, then adds ears and eyes on top in
    // each frame.
    Look k{rgb(130, 96, 56), rgb(80, 60, 36), rgb(96, 160, 64), rgb(110, 175, 72), Hat::Bald, Gear::Cannon};
    return make(4, [&](QPainter& p, int f) {
        figure(p, f, k);
        poly(p, {{7.8, 9}, {3.5, 7}, {7.8, 11}}, rgb(110, 175, 72));   // ears
        poly(p, {{16.2, 9}, {20.5, 7}, {16.2, 11}}, rgb(110, 175, 72));
        dot(p, 10, 7, rgb(255, 230, 60));
        dot(p, 13, 7, rgb(255, 230, 60));
    });
}

QImage serpent() {
    return make(3, [](QPainter& p, int f) {
        const QColor sk = rgb(40, 150, 140), belly = rgb(180, 220, 120);
        // About a third of a full wave per frame, so three frames make a nearly even loop.
        const double ph = f * 2.1;
        QPainterPath path;
        path.moveTo(12, 4);
        for (int i = 1; i <= 20; ++i) {
            double y = 4 + i;
            // The swing grows from about 1.1 units near the head to at most 5.4 at the tail, which
            // keeps the neck close to the head.
            double x = 12 + std::sin(i * 0.45 + ph) * 4.5 * (i / 20.0 + 0.2);
            path.lineTo(x, y);
        }
        p.setBrush(Qt::NoBrush);
        // The same path is drawn three times, each time thinner: ink 6 wide, skin 4 wide, then a
        // dotted belly line. The difference leaves an outline of one unit on each side.
        p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(sk, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(belly, 1.2, Qt::DotLine));
        p.drawPath(path);
        // The head goes over the start of the path and hides its round cap.
        ellipse(p, QRectF(8, 1, 8, 8), sk);
        dot(p, 10, 3, rgb(255, 220, 40));
        dot(p, 13, 3, rgb(255, 220, 40));
        // The tongue shows in the first and last frames. It runs past the top of the cell, where
        // the strip's clip cuts it off.
        if (f != 1) stroke(p, 12, 1, 12, -1, rgb(230, 50, 60), 1);
    });
}

// ------------------------------------------------------------- projectiles

QImage shot(int kind) {
    const QColor c = kWeaponColour[kind];
    switch (kind) {
        case 0:
            return make(2, [c](QPainter& p, int f) {
                // The trail behind the bullet switches between two brightnesses.
                stroke(p, 12, 20, 12, 12, f ? rgb(255, 240, 180) : rgb(240, 220, 150), 1.0);
                ellipse(p, QRectF(10, 6, 4, 7), c);
            });
        case 1:
            return make(2, [c](QPainter& p, int f) {
                // The flame's outer tips reach y 22 and then 23.5, so the exhaust pulses.
                poly(p, {{12, 16}, {9, 22 + f * 1.5}, {12, 20}, {15, 22 + f * 1.5}}, rgb(255, 210, 60), QColor());
                box(p, QRectF(10, 6, 4, 11), rgb(170, 175, 185), kInk, 1, 1);
                poly(p, {{10, 6.5}, {14, 6.5}, {12, 2}}, c);
                poly(p, {{10, 14}, {7, 18}, {10, 17}}, c);
                poly(p, {{14, 14}, {17, 18}, {14, 17}}, c);
            });
        case 2:
            return make(3, [c](QPainter& p, int f) {
                // The darker tail slides down one unit per frame behind the ball, which stays
                // still.
                ellipse(p, QRectF(9, 9 + f, 6, 10), shade(c, 0.7), QColor());
                disc(p, 12, 9, 4.5, c, shade(c, 0.5));
                disc(p, 12, 9, 2, rgb(245, 235, 255), QColor());
                for (int i = 0; i < 3; ++i) {
                    // Three sparks stand 120 degrees apart and turn by 40 degrees a frame. After
                    // three frames each has reached the place of the next, so the loop has no
                    // jump.
                    double a = (f * 40 + i * 120) * M_PI / 180;
                    dot(p, int(12 + std::cos(a) * 7), int(10 + std::sin(a) * 7), rgb(220, 200, 255));
                }
            });
        case 3:
            return make(2, [c](QPainter& p, int f) {
                disc(p, 12, 12, 6, rgb(70, 70, 78));
                // The centre blinks between bright red and the weapon's own colour.
                disc(p, 12, 12, 2.2, f ? rgb(255, 80, 60) : c, QColor());
                for (int i = 0; i < 4; ++i) turned(p, i, [&] { stroke(p, 12, 6, 12, 4, rgb(150, 150, 160), 1.5); });
            });
        case 4:
            return make(3, [](QPainter& p, int f) {
                const double w[3] = {0, 1.2, -1.0};
                // The tip sinks one unit per frame while w pushes the two sides out or in by equal
                // amounts, so the flame stays symmetrical.
                poly(p, {{12, 1.0 + f}, {18 + w[f], 12}, {16, 21}, {12, 18}, {8, 21}, {6 - w[f], 12}},
                     rgb(240, 90, 20), QColor());
                poly(p, {{12, 5.0 + f}, {15.5, 12}, {14, 18}, {12, 16}, {10, 18}, {8.5, 12}}, rgb(255, 170, 40), QColor());
                poly(p, {{12, 9.0 + f}, {13.5, 13}, {12, 15}, {10.5, 13}}, rgb(255, 240, 150), QColor());
            });
        case 5:
            // A beam segment filling the whole cell; trail pieces fade
            // through the frames while they wait to vanish.
            return make(4, [](QPainter& p, int f) {
                const QColor glow[4] = {rgb(70, 228, 240), rgb(60, 190, 220), rgb(50, 140, 190), rgb(40, 100, 150)};
                const double w[4] = {5, 4, 3, 2};
                // The strip of light runs the full height of the cell, so segments in cells above
                // one another join without a gap. It narrows from 5 to 2 about the centre.
                p.fillRect(QRectF(12 - w[f] / 2, 0, w[f], 24), glow[f]);
                // From the third frame on the core takes the glow's colour and so disappears into
                // it.
                p.fillRect(QRectF(11.5, 0, 1, 24), f < 2 ? rgb(235, 255, 255) : glow[f]);
            });
        default:
            return make(3, [c](QPainter& p, int f) {
                box(p, QRectF(9.5, 7, 5, 14), c, kInk, 1, 1.5);
                stroke(p, 9.5, 10, 14.5, 10, rgb(240, 220, 180), 1);
                stroke(p, 12, 7, 13.5, 3, rgb(200, 190, 170), 1);
                const QColor sp[3] = {rgb(255, 250, 170), rgb(255, 180, 60), rgb(255, 255, 255)};
                // The spark's radius goes 1.2, 2.2, 1.2 while its colour changes as well.
                disc(p, 13.5, 3, 1.2 + (f % 2), sp[f], QColor());
            });
    }
}

// ----------------------------------------------------------------- turrets

QImage turret(int kind) {
    // Two frames: the first at rest, the second while firing. Only the ring around the centre
    // differs between them.
    const QColor c = kWeaponColour[kind];
    return make(2, [c, kind](QPainter& p, int f) {
        // A square plate bolted down by four clamps, and on it what the
        // turret fires; it flashes in the weapon's colour when it shoots.
        const QColor metal = rgb(110, 116, 126);
        box(p, QRectF(2.5, 2.5, 19, 19), shade(metal, 0.75), kInk, 1, 2);
        // One clamp drawn at the top edge and turned four times, so all four sides match.
        for (int i = 0; i < 4; ++i)
            turned(p, i, [&] { box(p, QRectF(10.5, 0.5, 3, 5), metal, kInk, 1, 0.5); });
        // When firing, the ring takes the weapon's colour and grows from 1 to 2.2 wide.
        disc(p, 12, 12, 8, rgb(60, 64, 74), f ? shade(c, 1.2) : shade(metal, 1.2), f ? 2.2 : 1);
        dot(p, 4, 4, shade(metal, 1.4));
        dot(p, 19, 4, shade(metal, 1.4));
        dot(p, 4, 19, shade(metal, 1.4));
        dot(p, 19, 19, shade(metal, 1.4));
        // The emblem goes on last, so neither the plate nor the ring covers it.
        weaponEmblem(p, kind);
    });
}

// ------------------------------------------------------- entrances, lairs

QImage entrance(int kind) {
    // Rock mound with a dark mouth; eyes of the kind of monster that lives
    // inside blink in the dark. The water kind is a whirlpool instead.
    static const QColor rock[5] = {rgb(120, 100, 120), rgb(100, 130, 90), rgb(130, 125, 115), rgb(125, 110, 80),
                                   rgb(70, 110, 140)};
    // Both tables have five entries in the order of the entrance kinds; a sixth kind would need an
    // entry in each.
    static const QColor eye[5] = {rgb(255, 60, 60), rgb(160, 255, 120), rgb(255, 160, 40), rgb(255, 230, 60),
                                  rgb(120, 255, 230)};
    const QColor r = rock[kind], e = eye[kind];
    return make(3, [r, e, kind](QPainter& p, int f) {
        // The whirlpool shares nothing with the mound, so it is drawn completely here and returns
        // early.
        if (kind == 4) {
            disc(p, 12, 12, 11, rgb(40, 90, 150));
            for (int i = 0; i < 3; ++i) {
                p.setPen(QPen(rgb(150, 210, 250), 1.3));
                p.setBrush(Qt::NoBrush);
                double rr = 9 - i * 3;
                // Three open arcs of 200 degrees at radii 9, 6 and 3, each starting 100 degrees
                // after the one outside it. The whole figure turns by 60 degrees a frame; angles
                // are in sixteenths of a degree.
                p.drawArc(QRectF(12 - rr, 12 - rr, 2 * rr, 2 * rr), (f * 60 + i * 100) * 16, 200 * 16);
            }
            disc(p, 12, 12, 2.5, rgb(20, 40, 70), QColor());
            // Eyes surface in the middle frame only.
            if (f == 1) {
                dot(p, 10, 11, e);
                dot(p, 14, 11, e);
            }
            return;
        }
        poly(p, {{1, 22}, {2, 10}, {6, 4}, {12, 2}, {18, 4}, {22, 10}, {23, 22}}, r);
        // Five short scratches, with every second one 3 units lower.
        for (int i = 0; i < 5; ++i) stroke(p, 4 + i * 4, 6 + (i % 2) * 3, 6 + i * 4, 9 + (i % 2) * 3, shade(r, 1.3), 1);
        // The mouth is drawn over the scratches, so they remain only on the rock around it.
        ellipse(p, QRectF(5, 9, 14, 14), rgb(26, 22, 30), kInk, 1.2);
        // A sign of who lives inside, at the mouth.
        switch (kind) {
            case 0:  // bat wings spread in the dark
                poly(p, {{12, 14}, {6.5, 11.5}, {7.5, 16}, {9.5, 15.5}}, rgb(92, 60, 120), QColor());
                poly(p, {{12, 14}, {17.5, 11.5}, {16.5, 16}, {14.5, 15.5}}, rgb(92, 60, 120), QColor());
                break;
            case 1:  // slime oozing over the lip
                ellipse(p, QRectF(5, 18.5, 14, 5), rgb(90, 200, 80));
                disc(p, 9, 19.5, 1, rgb(180, 240, 160), QColor());
                break;
            case 2:  // rubble of the golem's stone
                disc(p, 4.5, 20, 2.6, rgb(160, 152, 140));
                disc(p, 19.5, 20.5, 2.2, rgb(160, 152, 140));
                disc(p, 12, 21.5, 1.8, rgb(150, 142, 130));
                break;
            default:  // a goblin's green ears either side of its eyes
                poly(p, {{8.5, 14}, {5.5, 12}, {8.5, 16}}, rgb(110, 175, 72), QColor());
                poly(p, {{15.5, 14}, {18.5, 12}, {15.5, 16}}, rgb(110, 175, 72), QColor());
                break;
        }
        // The eyes come after the sign so that it cannot cover them, and the last frame leaves
        // them out as a blink.
        if (f != 2) {
            dot(p, 9, 15, e);
            dot(p, 10, 15, e);
            dot(p, 14, 15, e);
            dot(p, 15, 15, e);
        }
    });
}

// ------------------------------------------------------------------ blasts

QImage blast(int kind) {
    switch (kind) {
        case 0:  // bullet spark
            return make(4, [](QPainter& p, int f) {
                // The rays grow to 6 units, then shrink a little while the colour fades to grey.
                const double r[4] = {3, 5, 6, 5};
                const QColor c[4] = {rgb(255, 255, 200), rgb(255, 230, 120), rgb(240, 190, 80), rgb(150, 140, 130)};
                for (int i = 0; i < 8; ++i)
                    turned(p, 0, [&] {
                        // The rays are spread by this angle, 45 degrees apart; the turn of zero
                        // quarters rotates nothing.
                        double a = i * M_PI / 4;
                        stroke(p, 12 + std::cos(a) * 1.5, 12 + std::sin(a) * 1.5, 12 + std::cos(a) * r[f],
                               12 + std::sin(a) * r[f], c[f], 1.2);
                    });
                if (f < 2) disc(p, 12, 12, 2, rgb(255, 255, 230), QColor());
            });
        case 2:  // magic burst: expanding violet rings
            return make(5, [](QPainter& p, int f) {
                const QColor c = kWeaponColour[2];
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(f < 3 ? shade(c, 1.3) : shade(c, 0.8), 2));
                // The radius grows from 3 to 11.8 over the five frames, so the last ring nearly
                // fills the cell.
                double r = 3 + f * 2.2;
                p.drawEllipse(QRectF(12 - r, 12 - r, 2 * r, 2 * r));
                // The inner ring at half the radius is left out of the last frame.
                if (f < 4) {
                    p.setPen(QPen(rgb(240, 225, 255), 1));
                    double q = r * 0.5;
                    p.drawEllipse(QRectF(12 - q, 12 - q, 2 * q, 2 * q));
                }
                for (int i = 0; i < 6; ++i) {
                    // Six sparks lie 1.5 units outside the ring and creep around it by 0.4 radians
                    // a frame. In the last frame some fall outside the cell and are clipped.
                    double a = i * M_PI / 3 + f * 0.4;
                    dot(p, int(12 + std::cos(a) * (r + 1.5)), int(12 + std::sin(a) * (r + 1.5)), rgb(255, 240, 255));
                }
            });
        case 4:  // burning fire, flickers while it lasts
            return make(6, [](QPainter& p, int f) {
                for (int t = 0; t < 3; ++t) {
                    // Tongues stand at x 5, 12 and 19 with heights from 10 to 19. The frame number
                    // feeds the noise, so the flicker looks irregular but is the same on every
                    // run.
                    double x = 5 + t * 7, h = 10 + noise01(t, f, 41) * 9;
                    // A separate seed keeps the lean, at most 2 units either way, independent of
                    // the height.
                    double lean = (noise01(t, f, 42) - 0.5) * 4;
                    poly(p, {{x - 4, 22}, {x + 4, 22}, {x + 2, 22 - h * 0.5}, {x + lean, 22 - h}, {x - 2, 22 - h * 0.5}},
                         rgb(235, 80, 20), QColor());
                    poly(p, {{x - 2.2, 22}, {x + 2.2, 22}, {x + lean * 0.5, 22 - h * 0.6}}, rgb(255, 190, 50), QColor());
                }
                // The dark bar is drawn last and covers the cut-off bases of the flames.
                box(p, QRectF(3, 21, 18, 2), rgb(110, 40, 20), QColor());
            });
        case 5:  // beam impact flash
            return make(4, [](QPainter& p, int f) {
                const QColor c = kWeaponColour[5];
                // The star shrinks from frame to frame; its points reach 2 units beyond r, so in
                // the first frame the upper one ends at y 1.
                const double r[4] = {9, 7, 5, 3};
                for (int i = 0; i < 4; ++i)
                    turned(p, i, [&] { poly(p, {{12, 12 - r[f] - 2}, {13.5, 12}, {10.5, 12}}, c, QColor()); });
                disc(p, 12, 12, r[f] * 0.45, rgb(235, 255, 255), QColor());
            });
        default: {
            // Fireballs: 1 rocket, 3 mine / fireball, 6 demolition (largest).
            const int frames = kind == 6 ? 8 : (kind == 3 ? 7 : 6);
            // Largest radius in a cell whose half width is 12, so the biggest blast reaches
            // slightly past the edge and is clipped.
            const double maxr = kind == 6 ? 12.5 : (kind == 3 ? 11.5 : 10.5);
            const QColor outer = kind == 3 ? rgb(210, 40, 30) : (kind == 6 ? rgb(250, 120, 30) : rgb(240, 100, 30));
            return make(frames, [=](QPainter& p, int f) {
                // Progress from 0 to 1, which lets one drawing serve strips of different length.
                // There are at least six frames, so the divisor cannot be zero.
                double t = double(f) / (frames - 1);
                // Starts at 35 percent of the full radius and is fully grown when t passes about
                // 0.56. Kind 1 has t = 0.4 in its third frame, which gives 0.818 of 10.5, or about
                // 8.6.
                double r = maxr * (0.35 + 0.65 * std::min(1.0, t * 1.8));
                // Smoke takes over from the fire late in the strip: the last two of six frames for
                // kind 1, the last three of eight for kind 6.
                if (t > 0.65) {  // smoke
                    QColor smoke = mix(rgb(120, 110, 105), rgb(70, 66, 64), (t - 0.65) / 0.35);
                    for (int i = 0; i < 7; ++i) {
                        // Adding the frame number turns the puffs by one radian a frame, so the
                        // smoke seems to roll.
                        double a = i * 2 * M_PI / 7 + f;
                        disc(p, 12 + std::cos(a) * r * 0.55, 12 + std::sin(a) * r * 0.55, r * 0.38, smoke, QColor());
                    }
                    // A last ember glows in the smoke until t reaches 0.9.
                    if (t < 0.9) disc(p, 12, 12, r * 0.3, rgb(230, 120, 40), QColor());
                    return;
                }
                for (int i = 0; i < 10; ++i) {
                    double a = i * 2 * M_PI / 10 + f * 0.3;
                    // Each lobe gets between 80 and 100 percent of the radius. The kind is the
                    // noise seed, so the ragged edge differs between blasts.
                    double rr = r * (0.8 + 0.2 * noise01(i, f, kind));
                    // Offset 0.55 and size 0.45 add up to 1, so a lobe's outer edge lies exactly
                    // at rr.
                    disc(p, 12 + std::cos(a) * rr * 0.55, 12 + std::sin(a) * rr * 0.55, rr * 0.45, outer, QColor());
                }
                disc(p, 12, 12, r * 0.62, rgb(255, 180, 50), QColor());
                disc(p, 12, 12, r * 0.33, rgb(255, 250, 200), QColor());
                // Debris flies only in frames 2 to 4: earlier ones are excluded here, and later
                // ones have already returned as smoke.
                if (kind == 6 && f > 1)
                    for (int i = 0; i < 8; ++i) {
                        double a = i * M_PI / 4 + 0.3;
                        // Subtracting 1 centres the 2 by 2 chip on its point just outside the
                        // fireball.
                        box(p, QRectF(12 + std::cos(a) * (r + 1) - 1, 12 + std::sin(a) * (r + 1) - 1, 2, 2),
                            rgb(120, 105, 90), QColor());
                    }
            });
        }
    }
}

// ------------------------------------------------------------- markers

QImage marker(int kind) {
    // A small badge in the upper right corner of the player's cell.
    const QColor c = kWeaponColour[kind];
    // A single frame that leaves the rest of the cell unpainted, hence transparent, so it can lie
    // over another picture.
    return make(1, [c, kind](QPainter& p, int) {
        // With its outline the badge reaches from y 0.2 to x 23.8, just inside the cell; a larger
        // radius would be clipped.
        disc(p, 19, 5, 4.2, c, rgb(250, 250, 250), 1.2);
        // The sign inside differs by shape for each kind, so the badge can be read without relying
        // on its colour.
        switch (kind) {
            case 0: disc(p, 19, 5, 1.2, kInk, QColor()); break;
            case 1: poly(p, {{19, 2.5}, {20.5, 6.5}, {17.5, 6.5}}, kInk, QColor()); break;
            case 2: stroke(p, 17.5, 6.5, 20.5, 3.5, rgb(250, 245, 255), 1.2); break;
            case 3: box(p, QRectF(17.5, 3.5, 3, 3), kInk, QColor()); break;
            case 4: poly(p, {{19, 2.5}, {21, 7}, {17, 7}}, rgb(255, 240, 120), QColor()); break;
            case 5: stroke(p, 19, 2, 19, 8, rgb(240, 255, 255), 1.2); break;
            default: stroke(p, 17.5, 5, 20.5, 5, rgb(255, 230, 200), 1.6); break;
        }
    });
}

}  // namespace

// Names are part of the contract with whoever loads the pictures, and they must not repeat within
// the list that main() writes out.
void addSprites(Pictures& out) {
    const QColor skin = rgb(236, 196, 160);
    out.push_back({"hero_knight.bmp", hero({rgb(70, 110, 200), rgb(230, 200, 80), rgb(180, 186, 198), skin, Hat::Helmet, Gear::Sword})});
    out.push_back({"hero_mage.bmp", hero({rgb(120, 60, 170), rgb(240, 220, 120), rgb(90, 50, 150), skin, Hat::Pointed, Gear::Staff})});
    out.push_back({"hero_ranger.bmp", hero({rgb(60, 130, 60), rgb(140, 100, 50), rgb(50, 110, 50), skin, Hat::Hood, Gear::Bow})});
    out.push_back({"hero_dwarf.bmp", hero({rgb(170, 80, 50), rgb(90, 90, 100), rgb(150, 155, 165), skin, Hat::Horned, Gear::Axe})});
    out.push_back({"hero_rogue.bmp", hero({rgb(60, 60, 72), rgb(180, 40, 60), rgb(200, 60, 40), skin, Hat::Hair, Gear::Daggers})});
    // The robot passes a grey in place of the shared skin colour, so its hand looks like metal.
    out.push_back({"hero_robot.bmp", hero({rgb(150, 160, 172), rgb(250, 170, 40), rgb(175, 182, 192), rgb(130, 136, 146), Hat::Robot, Gear::Cannon})});

    out.push_back({"mon_bat.bmp", bat()});
    out.push_back({"mon_slime.bmp", slime()});
    out.push_back({"mon_golem.bmp", golem()});
    out.push_back({"mon_goblin.bmp", goblin()});
    out.push_back({"mon_serpent.bmp", serpent()});

    // Four pictures per weapon kind, numbered like the colour table. The bound must match the size
    // of that table, since k indexes it directly.
    for (int k = 0; k < 7; ++k) {
        out.push_back({"shot" + std::to_string(k) + ".bmp", shot(k)});
        out.push_back({"turret" + std::to_string(k) + ".bmp", turret(k)});
        out.push_back({"blast" + std::to_string(k) + ".bmp", blast(k)});
        out.push_back({"ready" + std::to_string(k) + ".bmp", marker(k)});
    }
    // The five entrance kinds follow the order of the rock and eye tables in entrance().
    for (int k = 0; k < 5; ++k) out.push_back({"cave" + std::to_string(k) + ".bmp", entrance(k)});
}

}  // namespace art
