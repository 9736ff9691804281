// The four messages byte for byte: the layouts other programs read.
#include <gtest/gtest.h>

#include "net/wire.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

using test::W;

// Each byte becomes two lowercase hex digits with its leading zero kept, so n bytes give 2 * n
// characters. The range stops at the end of the message: one that is too short yields a shorter
// string and a failed comparison, not a read past the end.
std::string Hex(const Bytes& bytes, size_t from, size_t n) {
  std::string out;
  for (size_t i = from; i < from + n && i < bytes.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

TEST(Wire, HelloLayout) {
  Hello hello;
  hello.side = 3;
  hello.character = 0x12345678;
  hello.name = "Bob";
  hello.password = "pw";
  const Bytes bytes = EncodeHello(hello);
  ASSERT_EQ(bytes.size(), 89u);
  EXPECT_EQ(Hex(bytes, 0, 2), "0600");      // kind 6
  EXPECT_EQ(Hex(bytes, 2, 1), "03");        // side
  EXPECT_EQ(Hex(bytes, 3, 4), "78563412");  // character, little-endian
  EXPECT_EQ(Hex(bytes, 7, 4), "03426f62");  // name: length 3, "Bob"
  // The name field spans offsets 7 to 23, a length byte and 16 bytes of text. "Bob" fills 8 to 10,
  // which leaves 13 bytes, or 26 hex digits.
  EXPECT_EQ(Hex(bytes, 11, 13), std::string(26, '0'));  // unused name bytes zeroed
  EXPECT_EQ(Hex(bytes, 24, 3), "027077");   // password: length 2, "pw"
  EXPECT_EQ(Hex(bytes, 27, 62), std::string(124, '0'));

  const std::optional<Hello> back = DecodeHello(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->side, 3);
  EXPECT_EQ(back->character, 0x12345678);
  EXPECT_EQ(back->name, "Bob");
  EXPECT_EQ(back->password, "pw");
}

TEST(Wire, ShortStringsAreCutToTheirCapacity) {
  Hello hello;
  hello.name = W("Очень-длинное-имя-игрока");  // 24 characters
  hello.password = std::string(80, 'x');
  Bytes bytes = EncodeHello(hello);
  EXPECT_EQ(bytes[7], 16);
  EXPECT_EQ(bytes[24], 64);
  EXPECT_EQ(DecodeHello(bytes)->name, hello.name.substr(0, 16));

  // A length byte above the capacity is read as the capacity.
  bytes[7] = 200;
  // Taken literally, 200 bytes of name from offset 8 would run past the end of the 89-byte
  // message, so the decoder has to cap a length before using it.
  bytes[24] = 255;
  const Hello back = *DecodeHello(bytes);
  EXPECT_EQ(back.name, hello.name.substr(0, 16));
  EXPECT_EQ(back.password, std::string(64, 'x'));
}

TEST(Wire, StateLayout) {
  LobbyState s;
  s.flags = StateStart | StateNoChanges;
  s.seed = 0xA1B2C3D4;
  s.countdown = -1;
  s.speed = 70;
  s.your_slot = 2;
  s.slot_count = 3;
  s.map_name = "Caves";
  // Each digest gets its own fill value so that the checks at offsets 64, 80 and 96 show exactly
  // where a 16-byte digest ends.
  s.campaign_digest.fill(0x11);
  s.exe_digest.fill(0x22);
  s.script_digest.fill(0x33);
  s.names[0] = "Ann";
  s.names[15] = "Zed";
  s.sides[0] = 1;
  s.sides[15] = 8;
  s.chars[0] = 0x0102;
  s.chars[15] = 7;
  const Bytes bytes = EncodeState(s);
  ASSERT_EQ(bytes.size(), 417u);
  EXPECT_EQ(Hex(bytes, 0, 4), "05000000");   // flags
  EXPECT_EQ(Hex(bytes, 4, 4), "d4c3b2a1");   // seed
  EXPECT_EQ(Hex(bytes, 8, 4), "ffffffff");   // countdown -1
  EXPECT_EQ(Hex(bytes, 12, 2), "4600");      // speed 70
  EXPECT_EQ(Hex(bytes, 14, 2), "0203");      // your_slot, slot_count
  EXPECT_EQ(Hex(bytes, 16, 6), "054361766573");  // map name
  EXPECT_EQ(Hex(bytes, 49, 1), "11");
  EXPECT_EQ(Hex(bytes, 64, 2), "1122");      // campaign digest ends, program digest starts
  EXPECT_EQ(Hex(bytes, 80, 2), "2233");
  EXPECT_EQ(Hex(bytes, 96, 2), "3303");      // script digest ends, name 0 starts
  EXPECT_EQ(Hex(bytes, 97, 4), "03416e6e");  // names[0]
  // A name takes 17 bytes, so names[15] starts at 97 + 255 = 352 and ends just before 369, where
  // the sides begin.
  EXPECT_EQ(Hex(bytes, 97 + 15 * 17, 4), "035a6564");  // names[15]
  EXPECT_EQ(Hex(bytes, 369, 1), "01");       // sides[0]
  EXPECT_EQ(Hex(bytes, 384, 1), "08");       // sides[15]
  EXPECT_EQ(Hex(bytes, 385, 2), "0201");     // chars[0]
  EXPECT_EQ(Hex(bytes, 415, 2), "0700");     // chars[15]

  const std::optional<LobbyState> back = DecodeState(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(Wire, StateSlotCountAboveSixteenIsSixteen) {
  LobbyState s;
  Bytes bytes = EncodeState(s);
  bytes[15] = 200;
  bytes[14] = 77;  // your_slot comes as sent; the receiver checks it
  const LobbyState back = *DecodeState(bytes);
  EXPECT_EQ(back.slot_count, 16);
  EXPECT_EQ(back.your_slot, 77);
}

TEST(Wire, TickLayout) {
  TickMessage tick;
  tick.flags = TickRestart | TickFriendlyFire;
  tick.seed = 0x01020304;
  tick.inputs[0] = static_cast<int16_t>(MakeInputWord(InputMoveOnly, DirRight));  // 0xFFF9
  tick.inputs[1] = -1;
  tick.inputs[2] = 0x0011;
  tick.inputs[3] = 0x0042;  // beyond the game's three slots: not sent
  EXPECT_EQ(TickLength(3), 14u);
  // The length passed in decides how many inputs are written: 14 bytes less 8 for flags and seed
  // leave room for three 16-bit words.
  const Bytes bytes = EncodeTick(tick, TickLength(3));
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(Hex(bytes, 0, 14), "03000000" "04030201" "f9ff" "ffff" "1100");

  const TickMessage back = *DecodeTick(bytes);
  EXPECT_EQ(back.flags, 3u);
  EXPECT_EQ(back.seed, 0x01020304u);
  EXPECT_EQ(back.inputs[0], tick.inputs[0]);
  EXPECT_EQ(back.inputs[2], 0x0011);
  // This -1 is filled in by the decoder, and it is the same value a sent slot can carry, as
  // inputs[1] does.
  EXPECT_EQ(back.inputs[3], -1);  // slots beyond the message have no input
}

TEST(Wire, DecodersRefuseOtherSizes) {
  // The first two are one byte short of 89 and 417. 13 leaves five bytes after the tick's first
  // eight, not a whole number of 16-bit inputs, and 42 would hold 17 inputs where 16 is the limit.
  const Bytes shortBy1(88), state(416), odd(13), big(42);
  EXPECT_FALSE(DecodeHello(shortBy1));
  EXPECT_FALSE(DecodeState(state));
  EXPECT_FALSE(DecodeTick(odd));
  EXPECT_FALSE(DecodeTick(big));
  EXPECT_FALSE(DecodeInput(Bytes(3)));
  EXPECT_EQ(*DecodeInput(EncodeInput(0xFFF9)), 0xFFF9);
  EXPECT_EQ(TickLength(0), 8u);
  EXPECT_EQ(TickLength(16), 40u);
  // Counts above 16 are capped, so the length stops at 8 + 16 * 2 = 40.
  EXPECT_EQ(TickLength(300), 40u);
}

}  // namespace
}  // namespace quorvex
