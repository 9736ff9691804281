#include <gtest/gtest.h>

#include "core/game/create.h"
#include "core/world/groups.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

struct PoolFixture {
  HeadlessHost host;
  Game game{std::make_shared<const Catalogue>(), host};
};

TEST(ObjectPool, FreedObjectsReadAsNone) {
  ObjectPool pool;
  TMazeObject& a = pool.New();
  const ObjRef ra = a.self;
  EXPECT_EQ(pool.Get(ra), &a);
  EXPECT_EQ(pool.Get(ObjRef{}), nullptr);
  pool.Free(ra);
  EXPECT_EQ(pool.Get(ra), nullptr);
  TMazeObject& b = pool.New();  // reuses the slot with a new generation
  EXPECT_EQ(b.self.index, ra.index);
  EXPECT_EQ(pool.Get(ra), nullptr);
  EXPECT_EQ(pool.Get(b.self), &b);
  pool.Free(ra);  // a stale handle frees nothing
  EXPECT_EQ(pool.Get(b.self), &b);
  EXPECT_EQ(pool.LiveCount(), 1u);
}

TEST(ObjectPool, HandlesFromBeforeAClearStayDead) {
  ObjectPool pool;
  const ObjRef a = pool.New().self;
  const ObjRef b = pool.New().self;
  pool.Clear();
  EXPECT_EQ(pool.LiveCount(), 0u);
  const ObjRef c = pool.New().self;
  EXPECT_EQ(c.index, a.index);  // slots are reused in order
  EXPECT_EQ(pool.Get(a), nullptr);
  EXPECT_EQ(pool.Get(b), nullptr);
  EXPECT_NE(pool.Get(c), nullptr);
}

TEST(ObjectPool, WalksSurviveCyclesAndFreeWholeChains) {
  ObjectPool pool;
  ObjRef head;
  TMazeObject& c = pool.New();
  TMazeObject& b = pool.New();
  TMazeObject& a = pool.New();
  LinkAtHead(head, c);
  LinkAtHead(head, b);
  LinkAtHead(head, a);
  std::vector<TMazeObject*> order;
  ForEachInChain(pool, head, [&](TMazeObject& o) { order.push_back(&o); });
  EXPECT_EQ(order, (std::vector<TMazeObject*>{&a, &b, &c}));
  EXPECT_EQ(LastInChain(pool, head), &c);

  c.next = a.self;  // a script made a cycle
  size_t steps = 0;
  ForEachInChain(pool, head, [&](TMazeObject&) { ++steps; });
  EXPECT_LE(steps, pool.SlotCount());

  TMazeObject& d = pool.New();
  LinkAfter(a, d);
  EXPECT_EQ(a.next, d.self);
  EXPECT_EQ(d.next, b.self);

  FreeChain(pool, head);  // frees a, d, b, c once each despite the cycle
  EXPECT_EQ(pool.LiveCount(), 0u);
}

TEST(Create, NewObjectsBelongToTheMapBeingPlayed) {
  PoolFixture f;
  f.game.MapIndex = 3;
  const TMazeObject& o = Create(f.game);
  EXPECT_EQ(o.mp, 3);
  EXPECT_EQ(o.t, GroupFigure);
  EXPECT_EQ(o.act, act_none);
  EXPECT_EQ(o.player, nullptr);
  EXPECT_TRUE(o.next.IsNone());
  EXPECT_TRUE(o.cmd.empty());
}

TEST(Create, CopyKeepsEverythingButNextAndRoam) {
  PoolFixture f;
  TPlayer player;
  f.game.MapIndex = 1;
  TMazeObject& figure = Create(f.game);
  TMazeObject& other = Create(f.game);
  figure.t = GroupFigure;
  figure.s = 2;
  figure.x = 4;
  figure.y = 5;
  figure.v3 = -9;
  figure.up = 1;
  figure.anim = 2;
  figure.act = act_destroy;  // a dead figure
  figure.dir = 3;
  figure.w = 6;
  figure.wait = 222;
  figure.player = &player;
  figure.lv = 7;
  figure.roam = 1;
  figure.cmd = "msg 'a';";
  figure.OnDamage = "msg 'b';";
  figure.next = other.self;

  f.game.MapIndex = 2;  // the map changed since the figure was made
  TMazeObject& copy = CreateCopy(f.game, figure);
  EXPECT_NE(copy.self, figure.self);
  EXPECT_EQ(copy.mp, 1);  // the source's map, not MapIndex
  EXPECT_EQ(Create(f.game).mp, 2);
  EXPECT_EQ(copy.player, &player);
  EXPECT_EQ(copy.act, act_destroy);  // a copy of a dead figure stays dead
  EXPECT_EQ(copy.wait, 222);
  EXPECT_EQ(copy.s, 2);
  EXPECT_EQ(copy.x, 4);
  EXPECT_EQ(copy.v3, -9);
  EXPECT_EQ(copy.up, 1);
  EXPECT_EQ(copy.anim, 2);
  EXPECT_EQ(copy.dir, 3);
  EXPECT_EQ(copy.w, 6);
  EXPECT_EQ(copy.lv, 7);
  EXPECT_EQ(copy.cmd, "msg 'a';");
  EXPECT_EQ(copy.OnDamage, "msg 'b';");
  EXPECT_TRUE(copy.next.IsNone());
  EXPECT_EQ(copy.roam, 0);
  copy.cmd += "x";  // its own string
  EXPECT_EQ(figure.cmd, "msg 'a';");
}

}  // namespace
}  // namespace quorvex
