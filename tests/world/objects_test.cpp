#include <gtest/gtest.h>

#include <vector>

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

// A campaign may load more objects than a game may make: the slots past
// MaxObjects are kept apart, and nothing tells them from the others.
TEST(ObjectPool, ObjectsPastTheGameLimitAndCopiesAcrossIt) {
  ObjectPool pool;
  TMazeObject& first = pool.New();
  first.cmd = "first";
  std::vector<ObjRef> refs{first.self};
  for (size_t i = 1; i < MaxObjects + 3; ++i) {
    TMazeObject& o = pool.New();
    o.x = static_cast<int32_t>(i);
    refs.push_back(o.self);
  }
  // Objects stay where they are while the pool grows: rules hold them by
  // reference across New.
  EXPECT_EQ(pool.Get(refs[0]), &first);
  EXPECT_EQ(first.cmd, "first");
  ASSERT_NE(pool.Get(refs.back()), nullptr);
  EXPECT_EQ(pool.Get(refs.back())->x, static_cast<int32_t>(MaxObjects + 2));
  EXPECT_EQ(pool.Get(ObjRef{static_cast<uint32_t>(MaxObjects + 3), 1}), nullptr);  // past the last slot

  // A freed far slot is reused blank, under a new generation.
  const ObjRef far = refs[MaxObjects + 1];
  pool.Get(far)->OnDamage = "old";
  pool.Free(far);
  EXPECT_EQ(pool.Get(far), nullptr);
  TMazeObject& again = pool.New();
  EXPECT_EQ(again.self.index, far.index);
  EXPECT_NE(again.self.generation, far.generation);
  EXPECT_TRUE(again.OnDamage.empty());
  EXPECT_EQ(again.x, 0);

  // A copy names the same objects by the same handles, whichever way it
  // has to grow or shrink.
  ObjectPool small;
  small.New().x = 7;
  small.CopyFrom(pool);
  EXPECT_EQ(small.SlotCount(), pool.SlotCount());
  EXPECT_EQ(small.LiveCount(), pool.LiveCount());
  ASSERT_NE(small.Get(refs[MaxObjects]), nullptr);
  EXPECT_EQ(small.Get(refs[MaxObjects])->x, static_cast<int32_t>(MaxObjects));
  EXPECT_EQ(small.New().self.index, pool.New().self.index);
  ObjectPool one;
  one.New().x = 9;
  pool.CopyFrom(one);
  EXPECT_EQ(pool.SlotCount(), 1u);
  EXPECT_EQ(pool.Get(refs[MaxObjects]), nullptr);
  ASSERT_NE(pool.Get(refs[0]), nullptr);
  EXPECT_EQ(pool.Get(refs[0])->x, 9);
  EXPECT_TRUE(pool.Get(refs[0])->cmd.empty());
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
