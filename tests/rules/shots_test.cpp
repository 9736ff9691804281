// Shots as each kind of shooter makes them: every field of the new object,
// written out, and where it goes in the chain.
#include <functional>
#include <string>
#include <vector>

#include "core/game/sound_listener.h"
#include "core/play/object_pass.h"
#include "core/rules/explode.h"
#include "core/rules/shots.h"
#include "core/rules/touch.h"
#include "core/world/player_items.h"
#include "core/world/tables.h"
#include "tests/rules/rules_world.h"

namespace quorvex::testing {
namespace {

// Every field of an object but its place in the chain.
std::string Describe(const TMazeObject& o) {
  // The player is written as his slot number, because a pointer would differ from run to run and
  // could not stand in an expected string.
  std::string player = o.player != nullptr ? std::to_string(o.player->index) : "none";
  return Format("t=%d s=%d x=%d y=%d lv=%d mp=%d dir=%d up=%d act=%d wait=%d anim=%d "
                "v=%d,%d,%d,%d,%d,%d w=%d roam=%d player=%s cmd='%s' OnDamage='%s'",
                o.t, o.s, o.x, o.y, o.lv, o.mp, o.dir, o.up, o.act, o.wait, o.anim, o.v0, o.v1,
                o.v2, o.v3, o.v4, o.v5, o.w, o.roam, player.c_str(), o.cmd.c_str(),
                o.OnDamage.c_str());
}

// Copies of what was fired and blasted, as they were at that moment.
class Witness : public SoundListener {
 public:
  void Fired(const TMazeObject& shot) override { fired.push_back(shot); }
  void Blasted(const TMazeObject& blast) override { blasted.push_back(blast); }
  void ScriptMessage() override {}

  std::vector<TMazeObject> fired, blasted;
};

// One world with two levels plus a witness listening to it. A case builds its shooter here, runs
// the rule, and reads the copy taken at the moment of firing.
struct Shooting {
  RulesWorld w{1, 2};
  Witness witness;
  // The game keeps the address of a member, so a Shooting must not be copied or moved; the cases
  // receive it by reference.
  Shooting() { w.g.listener = &witness; }

  // The one shot fired by the object pass of level 1, and the object it was
  // linked after.
  const TMazeObject& PassFiresOnce(const TMazeObject& shooter) {
    // Only level 1 is passed, so shooters must be placed there. That also makes the level in the
    // description differ from the default 0.
    ObjectPass(w.g, 1);
    EXPECT_EQ(witness.fired.size(), 1u);
    // Keeps front() valid when nothing was fired: the case then fails on its description and does
    // not read an empty vector.
    if (witness.fired.empty()) witness.fired.emplace_back();
    const TMazeObject& shot = witness.fired.front();
    EXPECT_EQ(shooter.next, shot.self) << "linked directly after the shooter";
    return shot;
  }
};

TEST(Shots, EveryShooterFillsEveryFieldOfItsShot) {
  struct Case {
    const char* name;
    std::function<std::string(Shooting&)> make;  // Describe() of what was made
    std::string expected;
  };
  // The end shared by all the expected strings: no weapon, no roaming, no player pointer and no
  // scripts. A shot names its owner by the slot in v3, not by the pointer.
  const std::string none = " w=0 roam=0 player=none cmd='' OnDamage=''";
  const Case cases[] = {
      {"a player's figure: his slot, his strength as the bonus",
       [](Shooting& s) {
         // Added just to take slot 0, so that the shooter has slot 1 and v3 = 1 cannot be mistaken
         // for a field left at zero.
         s.w.AddPlayer("Аня");
         TPlayer& p = s.w.AddPlayer("Вася");
         // The bonus is strength less weakness, 5 - 2 = 3, and appears as v2 in the expected text.
         p.a[ItemStrength] = 5;
         p.a[ItemWeakness] = 2;
         p.w[WeaponRocket] = 2;
         TMazeObject& f = s.w.Figure(p, 5, 6, 1);
         f.act = act_shoot;
         f.dir = DirRight;
         f.w = WeaponRocket;
         const std::string shot = Describe(s.PassFiresOnce(f));
         // One rocket of the two is spent, and the figure must then wait for the reload time from
         // the weapon table.
         EXPECT_EQ(p.w[WeaponRocket], 1);
         EXPECT_EQ(f.wait, WeaponTable[WeaponRocket].reload);
         return shot;
       },
       "t=2 s=1 x=5 y=6 lv=1 mp=0 dir=1 up=1 act=1 wait=0 anim=0 v=0,-1,3,1,0,0" + none},
      {"a player's mine is laid as a mine",
       [](Shooting& s) {
         TPlayer& p = s.w.AddPlayer("Вася");
         // Weakness without any strength gives a negative bonus: 0 - 1 = -1 in v2.
         p.a[ItemWeakness] = 1;
         p.w[WeaponMine] = 1;
         TMazeObject& f = s.w.Figure(p, 5, 6, 1);
         f.act = act_shoot;
         f.dir = DirDown;
         f.w = WeaponMine;
         return Describe(s.PassFiresOnce(f));
       },
       "t=10 s=3 x=5 y=6 lv=1 mp=0 dir=2 up=1 act=1 wait=0 anim=0 v=0,-1,-1,0,0,0" + none},
      {"a figure without a player: nobody's, no bonus; a kind past the table fires bullets",
       [](Shooting& s) {
         TMazeObject& f = s.w.Place(GroupFigure, 0, 7, 7, 1);
         f.act = act_shoot;
         f.dir = DirLeft;
         f.w = 9;
         const std::string shot = Describe(s.PassFiresOnce(f));
         // The bad kind is also corrected in the figure itself, not just in the shot.
         EXPECT_EQ(f.w, WeaponBullet);
         return shot;
       },
       "t=2 s=0 x=7 y=7 lv=1 mp=0 dir=3 up=1 act=1 wait=0 anim=0 v=0,-1,0,-1,0,0" + none},
      {"a monster: its kind, its group; the level of the pass, not the monster's own lv",
       [](Shooting& s) {
         TMazeObject& m = s.w.Place(GroupMonster, 3, 20, 4, 1);
         m.lv = 5;  // as a script may have written it
         m.act = act_shoot;
         m.dir = DirLeft;
         m.w = WeaponBullet;
         const std::string shot = Describe(s.PassFiresOnce(m));
         EXPECT_EQ(m.v5, 1);  // one shot fired
         return shot;
       },
       "t=2 s=0 x=20 y=4 lv=1 mp=0 dir=3 up=1 act=1 wait=0 anim=0 v=0,3,0,-1,1,0" + none},
      {"a turret: its v4 as the bonus; its mines fly as shots",
       [](Shooting& s) {
         TMazeObject& t = s.w.Place(GroupTurret, WeaponMine, 8, 9, 1);
         t.v0 = 0;  // up, every tick
         // The other three entries are switched off with -1, so that exactly one shot comes out of
         // the pass, as PassFiresOnce demands.
         t.v1 = t.v2 = t.v3 = -1;
         t.v4 = 7;
         t.act = act_shoot;
         return Describe(s.PassFiresOnce(t));
       },
       "t=2 s=3 x=8 y=9 lv=1 mp=0 dir=0 up=1 act=1 wait=0 anim=0 v=0,-2,7,-1,3,0" + none},
      {"a flame's blast leaves a flame with the flame's fields and one less bonus",
       [](Shooting& s) {
         // Placed first to show where the new flame goes: directly after the head of the chain and
         // before the exploding one, which is why it is found at index 1.
         s.w.Place(GroupDecoration, 0, 1, 1);
         TMazeObject& flame = s.w.Place(GroupShot, WeaponFlame, 10, 10);
         flame.act = act_move;
         flame.dir = DirRight;
         flame.up = 1;
         flame.anim = 2;
         flame.v0 = 7;
         flame.v1 = 2;
         // Falls from 3 to 2 in the new flame. The values 7, 2, 0 and 9 of v0, v1, v3 and v5 are
         // carried over, and so is the group in v4, while up and anim start again at 0.
         flame.v2 = 3;
         flame.v3 = 0;
         flame.v4 = GroupMonster;
         flame.v5 = 9;
         Explode(s.w.g, flame);
         const auto chain = s.w.Chain();
         EXPECT_EQ(chain.size(), 3u);
         EXPECT_TRUE(s.witness.fired.empty());  // spreading fire is not heard as a shot
         return chain.size() < 2 ? std::string() : Describe(*chain[1]);  // second in the chain
       },
       "t=2 s=4 x=10 y=10 lv=0 mp=0 dir=1 up=0 act=1 wait=0 anim=0 v=7,2,2,0,1,9" + none},
      {"a flame mine's fire keeps the mine's own v4 and burns in place",
       [](Shooting& s) {
         TMazeObject& mine = s.w.Place(GroupMine, WeaponFlame, 10, 10);
         mine.act = act_explosion;
         mine.dir = DirDown;
         mine.v1 = SetOffByTouch;
         mine.v3 = NoOwner;
         mine.v4 = 5;
         Explode(s.w.g, mine);
         const auto chain = s.w.Chain();
         // Explode overwrites the mine's v4, yet the fire must carry the earlier value 5, so that
         // value has to be read before it is replaced.
         EXPECT_EQ(mine.v4, GroupMine);
         return chain.size() < 2 ? std::string() : Describe(*chain[1]);
       },
       "t=2 s=4 x=10 y=10 lv=0 mp=0 dir=4 up=0 act=1 wait=0 anim=0 v=0,-3,-1,-1,5,0" + none},
      {"a guardian: the player's own mine, gone off on his cell",
       [](Shooting& s) {
         TPlayer& p = s.w.AddPlayer("Вася");
         // 4 - 1 = 3 becomes the bonus in v2 of the blast, the same rule as for shots.
         p.a[ItemStrength] = 4;
         p.a[ItemWeakness] = 1;
         p.a[ItemGuardian] = 1;
         TMazeObject& f = s.w.Figure(p, 6, 5);
         f.dir = DirUp;
         TMazeObject& golem = s.w.Place(GroupMonster, 2, 5, 5);
         // The monster is the mover and the figure is the object met. The blast stands on the
         // figure's cell (6, 5), not on the monster's (5, 5).
         EXPECT_TRUE(Touch(s.w.g, golem, f, 6, 5));
         EXPECT_EQ(s.witness.blasted.size(), 1u);
         const auto chain = s.w.Chain();
         EXPECT_EQ(chain.size(), 3u);
         if (chain.size() == 3) {
           EXPECT_EQ(chain[1], &golem);  // linked after the monster
         }
         return s.witness.blasted.empty() ? std::string() : Describe(s.witness.blasted.front());
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so that slots, chain and witness start empty.
    Shooting s;
    std::string expected = c.expected;
    if (expected.empty()) {
      // The guardian's blast lasts as long as its picture.
      const TMazeType* picture = FindType(*s.w.g.catalogue, GroupBlast, WeaponMine);
      ASSERT_NE(picture, nullptr);
      // The wait is taken from the catalogue and not written out, so the expectation follows the
      // length of the picture: 8 frames, say, would give 7.
      expected = Format("t=30 s=3 x=6 y=5 lv=0 mp=0 dir=4 up=1 act=3 wait=%d anim=0 v=4,-1,3,0,0,0",
                        picture->frames - 1) +
                 none;
    }
    EXPECT_EQ(c.make(s), expected);
  }
}

}  // namespace
}  // namespace quorvex::testing
