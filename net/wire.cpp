/*
 * Turns the hello, input, lobby state and tick structures into message bytes and back. An encoder
 * appends fields through a Writer and its decoder takes them through a Reader in the same order;
 * nothing in the bytes names a field, so both sides and the size constant must change together.
 * Decoders compare the total size before reading, which lets Reader advance without bounds checks
 * of its own.
 */
#include "net/wire.h"

#include <algorithm>

namespace quorvex {
namespace {

// Appends fields to a message under construction.
class Writer {
 public:
  // The size only reserves memory; the message length comes from the fields written.
  explicit Writer(size_t size) { bytes_.reserve(size); }

  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  // Negative values travel as two's complement: a countdown of -1 becomes four 0xFF bytes.
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Raw(const Digest& d) { bytes_.insert(bytes_.end(), d.begin(), d.end()); }
  // Longer text is cut to the capacity; the unused bytes are zero.
  void ShortString(const std::string& text, size_t capacity) {
    const size_t n = std::min(text.size(), capacity);
    U8(static_cast<uint8_t>(n));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    bytes_.insert(bytes_.end(), capacity - n, uint8_t{0});
  }

  // Moves the buffer out, so this must be the last call on a Writer.
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// Reads fields in order from a message whose size the caller has checked.
class Reader {
 public:
  explicit Reader(ByteView bytes) : bytes_(bytes) {}

  uint8_t U8() { return bytes_[pos_++]; }
  uint16_t U16() {
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
  }
  uint32_t U32() {
    // The low half is read in its own statement because the operands of | have no fixed evaluation
    // order, and each read moves pos_.
    const uint32_t lo = U16();
    return lo | (uint32_t{U16()} << 16);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  Digest Raw() {
    Digest d;
    for (uint8_t& b : d) b = U8();
    return d;
  }
  // A length byte above the capacity is read as the capacity.
  std::string ShortString(size_t capacity) {
    const size_t n = std::min<size_t>(U8(), capacity);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    // Skips the whole capacity, not just n, so the next field is found after a short text: with
    // capacity 16 and length 3, 13 unused bytes are passed over.
    pos_ += capacity;
    return text;
  }

 private:
  ByteView bytes_;
  size_t pos_ = 0;
};

}  // namespace

Bytes EncodeHello(const Hello& hello) {
  Writer w(HelloSize);
  w.U16(HelloKind);
  w.U8(hello.side);
  w.I32(hello.character);
  w.ShortString(hello.name, NameCapacity);
  w.ShortString(hello.password, PasswordCapacity);
  return w.Take();
}

std::optional<Hello> DecodeHello(ByteView bytes) {
  if (bytes.size() != HelloSize) return std::nullopt;
  Reader r(bytes);
  // Discards the kind only to move on to the side byte.
  r.U16();
  Hello hello;
  hello.side = r.U8();
  hello.character = r.I32();
  hello.name = r.ShortString(NameCapacity);
  hello.password = r.ShortString(PasswordCapacity);
  return hello;
}

Bytes EncodeInput(uint16_t word) {
  Writer w(InputSize);
  w.U16(word);
  return w.Take();
}

std::optional<uint16_t> DecodeInput(ByteView bytes) {
  if (bytes.size() != InputSize) return std::nullopt;
  return Reader(bytes).U16();
}

Bytes EncodeState(const LobbyState& s) {
  Writer w(StateSize);
  w.U32(s.flags);
  w.U32(s.seed);
  w.I32(s.countdown);
  w.U16(s.speed);
  w.U8(s.your_slot);
  w.U8(s.slot_count);
  w.ShortString(s.map_name, MapNameCapacity);
  w.Raw(s.campaign_digest);
  w.Raw(s.exe_digest);
  w.Raw(s.script_digest);
  // All MaxSlots entries are sent whatever slot_count is, which keeps the message at StateSize.
  for (const std::string& name : s.names) w.ShortString(name, NameCapacity);
  for (uint8_t side : s.sides) w.U8(side);
  for (uint16_t c : s.chars) w.U16(c);
  return w.Take();
}

std::optional<LobbyState> DecodeState(ByteView bytes) {
  if (bytes.size() != StateSize) return std::nullopt;
  Reader r(bytes);
  LobbyState s;
  s.flags = r.U32();
  s.seed = r.U32();
  s.countdown = r.I32();
  s.speed = r.U16();
  s.your_slot = r.U8();
  // Keeps slot_count within the per-slot arrays.
  s.slot_count = std::min<uint8_t>(r.U8(), MaxSlots);
  s.map_name = r.ShortString(MapNameCapacity);
  s.campaign_digest = r.Raw();
  s.exe_digest = r.Raw();
  s.script_digest = r.Raw();
  for (std::string& name : s.names) name = r.ShortString(NameCapacity);
  for (uint8_t& side : s.sides) side = r.U8();
  for (uint16_t& c : s.chars) c = r.U16();
  return s;
}

size_t TickLength(int64_t slotCount) {
  // Clamping before the cast keeps a negative count from becoming a huge size: -1 gives 8, 20
  // gives 40.
  return TickHeaderSize + 2 * static_cast<size_t>(std::clamp<int64_t>(slotCount, 0, MaxSlots));
}

Bytes EncodeTick(const TickMessage& tick, size_t length) {
  // The lower bound prevents unsigned wraparound, and an odd length loses its last byte: 13 gives
  // 2 words and a 12-byte message.
  const size_t words = (std::clamp(length, TickHeaderSize, MaxTickSize) - TickHeaderSize) / 2;
  Writer w(TickHeaderSize + 2 * words);
  w.U32(tick.flags);
  w.U32(tick.seed);
  for (size_t i = 0; i < words; ++i) w.U16(static_cast<uint16_t>(tick.inputs[i]));
  return w.Take();
}

std::optional<TickMessage> DecodeTick(ByteView bytes) {
  if (bytes.size() < TickHeaderSize || bytes.size() > MaxTickSize || bytes.size() % 2 != 0) {
    return std::nullopt;
  }
  Reader r(bytes);
  TickMessage tick;
  tick.flags = r.U32();
  tick.seed = r.U32();
  const size_t words = (bytes.size() - TickHeaderSize) / 2;
  // The cast restores the sign: -1 is sent as 0xFFFF and read back as -1.
  for (size_t i = 0; i < words; ++i) tick.inputs[i] = static_cast<int16_t>(r.U16());
  return tick;
}

}  // namespace quorvex
