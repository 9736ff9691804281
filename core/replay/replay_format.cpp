/*
 * Turns replay records into the bytes of a recording and back. Encoder appends each record as a
 * kind byte and its fields, and PackBlock compresses a run of records into a block behind its
 * length. ParseReplay checks the preamble, then lets ReadBlock unpack one block after another and
 * decode it through BlockReader. Records carry no length of their own, so Encoder and
 * BlockReader::Record must agree on the order and width of every field, or all that follows in the
 * block is misread. Damage met after the header ends the reading but keeps the records decoded so
 * far.
 */
#include "core/replay/replay_format.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// These numbers are stored in the file, so changing one makes existing recordings unreadable. A
// new kind needs a new number, an Encoder overload and a case in BlockReader::Record.
enum class Kind : uint8_t {
  Header = 1,
  Start = 2,
  Tick = 3,
  Answer = 4,
  Hash = 5,
  TickCount = 6,
  Connections = 7,
  MapStart = 8,
  End = 9,
};

// Lowest byte first: Put(out, 0x1234, 2) appends 34 and then 12. Bits above the given width are
// dropped, so callers clamp values that might not fit.
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
// The length takes two bytes, so a longer text is cut to its first 65535 bytes; the stored length
// is that of the cut text.
void PutText(std::string& out, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), 0xFFFF);
  Put(out, n, 2);
  out.append(text, 0, n);
}
// No length is written: the reader takes as many bytes as a Digest has, which makes that size part
// of the format.
void PutDigest(std::string& out, const Digest& d) { out.append(reinterpret_cast<const char*>(d.data()), d.size()); }

// Visitor for std::visit with one overload per record type. It appends to the caller's string, so
// several records can gather in one block.
struct Encoder {
  std::string& out;
  void operator()(const ReplayHeader& h) {
    Put(out, static_cast<uint8_t>(Kind::Header), 1);
    PutText(out, h.program);
    PutText(out, h.campaign);
    PutDigest(out, h.campaignDigest);
    PutDigest(out, h.exeDigest);
    PutDigest(out, h.scriptDigest);
    Put(out, static_cast<uint8_t>(h.machine), 1);
    PutText(out, h.started);
  }
  void operator()(const ReplayStart& s) {
    Put(out, static_cast<uint8_t>(Kind::Start), 1);
    Put(out, s.restart ? 1 : 0, 1);
    Put(out, s.seed, 4);
    Put(out, static_cast<uint32_t>(s.map), 4);
    Put(out, s.isHost ? 1 : 0, 1);
    Put(out, s.serverMode ? 1 : 0, 1);
    Put(out, static_cast<uint32_t>(s.ownSlot), 4);
    Put(out, s.friendlyFire ? 1 : 0, 1);
    // Clamped because Put would keep only the low 16 bits: a speed of 70000 is stored as 65535
    // instead of wrapping to 4464.
    Put(out, static_cast<uint16_t>(std::clamp(s.speed, 0, 0xFFFF)), 2);
    // The same limit is checked on reading, where a larger count is taken for damage.
    const size_t count = std::min<size_t>(s.slots.size(), MaxSlots);
    Put(out, count, 1);
    for (size_t i = 0; i < count; ++i) {
      const ReplaySlot& slot = s.slots[i];
      PutText(out, slot.name);
      Put(out, static_cast<uint8_t>(std::clamp(slot.side, 0, 255)), 1);
      Put(out, static_cast<uint16_t>(std::clamp(slot.character, 0, 0xFFFF)), 2);
      Put(out, slot.connected ? 1 : 0, 1);
    }
  }
  void operator()(const ReplayTick& t) {
    Put(out, static_cast<uint8_t>(Kind::Tick), 1);
    Put(out, t.message.flags, 4);
    Put(out, t.message.seed, 4);
    const int32_t n = std::clamp(t.words, 0, MaxSlots);
    Put(out, static_cast<uint32_t>(n), 1);
    // Only the first n words are stored. An input of -1 goes out as FF FF, and the reader's cast
    // through int16_t makes it -1 again.
    for (int32_t i = 0; i < n; ++i) Put(out, static_cast<uint16_t>(t.message.inputs[i]), 2);
  }
  void operator()(const ReplayAnswer& a) {
    Put(out, static_cast<uint8_t>(Kind::Answer), 1);
    PutText(out, a.text);
  }
  void operator()(const ReplayHash& h) {
    Put(out, static_cast<uint8_t>(Kind::Hash), 1);
    Put(out, static_cast<uint32_t>(h.step), 4);
    Put(out, static_cast<uint32_t>(h.tickCount), 4);
    Put(out, h.hash, 8);
  }
  void operator()(const ReplayTickCount& t) {
    Put(out, static_cast<uint8_t>(Kind::TickCount), 1);
    Put(out, static_cast<uint32_t>(t.value), 4);
  }
  void operator()(const ReplayConnections& c) {
    Put(out, static_cast<uint8_t>(Kind::Connections), 1);
    Put(out, c.mask, 2);
  }
  void operator()(const ReplayMapStart& m) {
    Put(out, static_cast<uint8_t>(Kind::MapStart), 1);
    Put(out, static_cast<uint32_t>(m.step), 4);
    Put(out, static_cast<uint32_t>(m.map), 4);
  }
  void operator()(const ReplayEnd&) { Put(out, static_cast<uint8_t>(Kind::End), 1); }
};

std::string U(const char* utf8) { return Cp1251FromUtf8(utf8); }

// Reads the records of one unpacked block; every read is checked against its
// end. Errors name the block and its offset in the file.
class BlockReader {
 public:
  // Keeps a reference to the bytes, not a copy: the unpacked block must outlive the reader.
  BlockReader(const QByteArray& bytes, int32_t block, int64_t offset)
      : bytes_(bytes), block_(block), offset_(offset) {}

  bool AtEnd() const { return pos_ >= static_cast<size_t>(bytes_.size()); }

  // Never returns, which is why Record may end with a call to it. The byte it reports is counted
  // in the unpacked block, the offset in the file.
  [[noreturn]] void Damaged(const char* what) const {
    throw GameError(U("Запись повреждена: ") + U(what) +
                    Format(U(" (блок %d, смещение %lld, байт %zu блока).").c_str(), block_,
                           static_cast<long long>(offset_), pos_));
  }

  uint64_t Get(int bytes) {
    // Compares with what is left before moving, so pos_ never passes the end and this unsigned
    // subtraction cannot wrap.
    if (static_cast<size_t>(bytes_.size()) - pos_ < static_cast<size_t>(bytes)) Damaged("запись обрывается");
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value |= uint64_t{static_cast<uint8_t>(bytes_[static_cast<qsizetype>(pos_ + i)])} << (8 * i);
    }
    pos_ += static_cast<size_t>(bytes);
    return value;
  }
  // The way back from the writer's uint32_t cast: FF FF FF FF becomes -1.
  int32_t Int() { return static_cast<int32_t>(static_cast<uint32_t>(Get(4))); }
  bool Flag() {
    const uint64_t v = Get(1);
    // The writer stores only 0 or 1, so another value shows that the bytes are damaged or the
    // reading has slipped out of step.
    if (v > 1) Damaged("неверный флаг");
    return v == 1;
  }
  std::string Text() {
    const size_t n = Get(2);
    if (static_cast<size_t>(bytes_.size()) - pos_ < n) Damaged("текст обрывается");
    std::string text(bytes_.constData() + pos_, n);
    pos_ += n;
    return text;
  }
  Digest DigestValue() {
    Digest d{};
    for (uint8_t& b : d) b = static_cast<uint8_t>(Get(1));
    return d;
  }

  // Decodes the record at pos_ and leaves pos_ at the next one. The switch has no default: a kind
  // byte without a case falls through to the error at the end.
  ReplayRecord Record() {
    const auto kind = static_cast<Kind>(Get(1));
    switch (kind) {
      case Kind::Header: {
        ReplayHeader h;
        h.program = Text();
        h.campaign = Text();
        h.campaignDigest = DigestValue();
        h.exeDigest = DigestValue();
        h.scriptDigest = DigestValue();
        const uint64_t machine = Get(1);
        // Relies on Server being the highest MachineKind; a kind added after it would be refused
        // here.
        if (machine > static_cast<uint8_t>(MachineKind::Server)) Damaged("неизвестный вид машины");
        h.machine = static_cast<MachineKind>(machine);
        h.started = Text();
        return h;
      }
      case Kind::Start: {
        ReplayStart s;
        s.restart = Flag();
        s.seed = static_cast<uint32_t>(Get(4));
        s.map = Int();
        s.isHost = Flag();
        s.serverMode = Flag();
        s.ownSlot = Int();
        s.friendlyFire = Flag();
        s.speed = static_cast<int32_t>(Get(2));
        const uint64_t count = Get(1);
        if (count > MaxSlots) Damaged("неверное число мест");
        if (s.map < 0) Damaged("неверный номер карты");
        for (uint64_t i = 0; i < count; ++i) {
          ReplaySlot slot;
          slot.name = Text();
          slot.side = static_cast<int32_t>(Get(1));
          slot.character = static_cast<int32_t>(Get(2));
          slot.connected = Flag();
          s.slots.push_back(std::move(slot));
        }
        return s;
      }
      case Kind::Tick: {
        ReplayTick t;
        t.message.flags = static_cast<uint32_t>(Get(4));
        t.message.seed = static_cast<uint32_t>(Get(4));
        t.words = static_cast<int32_t>(Get(1));
        // Checked before the loop, so that a damaged count cannot drive the index into inputs
        // beyond MaxSlots - 1.
        if (t.words > MaxSlots) Damaged("неверное число слов ввода");
        for (int32_t i = 0; i < t.words; ++i) t.message.inputs[i] = static_cast<int16_t>(Get(2));
        return t;
      }
      case Kind::Answer: return ReplayAnswer{Text()};
      case Kind::Hash: {
        ReplayHash h;
        h.step = Int();
        h.tickCount = Int();
        h.hash = Get(8);
        return h;
      }
      case Kind::TickCount: return ReplayTickCount{Int()};
      case Kind::Connections: return ReplayConnections{static_cast<uint16_t>(Get(2))};
      case Kind::MapStart: {
        ReplayMapStart m;
        m.step = Int();
        m.map = Int();
        return m;
      }
      case Kind::End: return ReplayEnd{};
    }
    // Steps back over the kind byte so that the error names its position and not the one after it.
    pos_ -= 1;
    Damaged("неизвестный вид записи");
  }

 private:
  const QByteArray& bytes_;
  int32_t block_;
  int64_t offset_;
  size_t pos_ = 0;
};

// qUncompress says on the terminal that it met damaged data; the reader says
// it itself, with the block and its place. Other messages go on as before.
class QuietUncompress {
 public:
  // The message handler belongs to the whole process, so the mutex admits one guard at a time.
  // Without it, a second guard could store Handler itself as previous_, and Handler would then
  // call itself without end. The mutex is not recursive, so one thread must not nest two guards.
  QuietUncompress() : lock_(mutex_) { previous_ = qInstallMessageHandler(&Handler); }
  // The old handler is back before the lock goes: lock_ is a member and is released only after
  // this body.
  ~QuietUncompress() { qInstallMessageHandler(previous_); }
  QuietUncompress(const QuietUncompress&) = delete;
  QuietUncompress& operator=(const QuietUncompress&) = delete;

 private:
  static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("qUncompress"))) return;
    if (previous_ != nullptr) previous_(type, context, message);
  }
  static inline std::mutex mutex_;
  static inline QtMessageHandler previous_ = nullptr;
  std::lock_guard<std::mutex> lock_;
};

// Reads the block at `pos` (block number `block`) into `replay`, record by
// record; returns its size in the file. Throws GameError naming the block and
// its offset when it is cut off or damaged: the records read before stay.
size_t ReadBlock(const std::string& bytes, size_t pos, int32_t block, Replay& replay, bool& haveHeader) {
  const int64_t offset = static_cast<int64_t>(pos);
  auto where = [&] { return Format(U(" (блок %d, смещение %lld).").c_str(), block, static_cast<long long>(offset)); };
  // The caller passes a pos inside the file, so the subtraction cannot wrap. The later check of
  // the block's length builds on this one.
  if (bytes.size() - pos < 4) throw GameError(U("Запись обрывается в заголовке блока") + where());
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= uint32_t{static_cast<uint8_t>(bytes[pos + i])} << (8 * i);
  // Packed data starts with the four bytes of its unpacked length, so nothing shorter can be a
  // block.
  if (length < 4 || length > MaxReplayBlock) throw GameError(U("Запись повреждена: неверная длина блока") + where());
  if (bytes.size() - pos - 4 < length) throw GameError(U("Запись обрывается внутри блока") + where());
  const char* packed = bytes.data() + pos + 4;
  // The unpacked length leads the packed bytes (big-endian); a damaged one
  // must not make us allocate without limit.
  const uint32_t unpackedLength = uint32_t{static_cast<uint8_t>(packed[0])} << 24 |
                                  uint32_t{static_cast<uint8_t>(packed[1])} << 16 |
                                  uint32_t{static_cast<uint8_t>(packed[2])} << 8 |
                                  uint32_t{static_cast<uint8_t>(packed[3])};
  if (unpackedLength > MaxReplayBlock) throw GameError(U("Запись повреждена: неверная длина блока") + where());
  QByteArray records;
  {
    // The inner scope puts the old message handler back before any error is thrown or record
    // decoded.
    const QuietUncompress quiet;
    records = qUncompress(reinterpret_cast<const uchar*>(packed), static_cast<qsizetype>(length));
  }
  // qUncompress reports failure by an empty result. A block that holds no records is refused the
  // same way; the recorder never writes one.
  if (records.isEmpty() || static_cast<uint32_t>(records.size()) != unpackedLength) {
    throw GameError(U("Запись повреждена: блок не распаковывается") + where());
  }
  BlockReader reader(records, block, offset);
  while (!reader.AtEnd()) {
    ReplayRecord record = reader.Record();
    // The flag lives in the replay, so this also catches records in a later block, not just behind
    // the end mark in its own.
    if (replay.ended) reader.Damaged("запись после конца записи");
    if (auto* header = std::get_if<ReplayHeader>(&record)) {
      if (haveHeader) reader.Damaged("второй заголовок");
      replay.header = std::move(*header);
      haveHeader = true;
      continue;
    }
    // The header must be the very first record. It and the end mark are kept in fields of their
    // own and do not appear in replay.records.
    if (!haveHeader) reader.Damaged("нет заголовка");
    if (std::holds_alternative<ReplayEnd>(record)) {
      replay.ended = true;
      continue;
    }
    if (std::holds_alternative<ReplayTick>(record)) ++replay.steps;
    replay.records.push_back(std::move(record));
  }
  // Counts the four length bytes too: a length of 10 moves the caller on by 14. The result is at
  // least 8, so the caller's loop always advances.
  return 4 + length;
}

}  // namespace

void EncodeRecord(const ReplayRecord& record, std::string& out) { std::visit(Encoder{out}, record); }

// ParseReplay takes the version from bytes 4 and 5, so the magic must stay four bytes long.
std::string ReplayPreamble() {
  std::string out(ReplayMagic, sizeof ReplayMagic);
  Put(out, ReplayFormatVersion, 2);
  return out;
}

std::string PackBlock(const std::string& records) {
  // ReadBlock refuses a block that unpacks to more than this, so it must not be written either.
  if (records.size() > MaxReplayBlock) Fail("Блок записи слишком велик.");
  const QByteArray packed = qCompress(reinterpret_cast<const uchar*>(records.data()),
                                      static_cast<qsizetype>(records.size()), 9);
  std::string out;
  // Two lengths lead a block: this one, lowest byte first, counts the packed bytes; the one
  // qCompress puts in front of its data, highest byte first, counts the unpacked ones.
  Put(out, static_cast<uint32_t>(packed.size()), 4);
  out.append(packed.constData(), static_cast<size_t>(packed.size()));
  return out;
}

Replay ParseReplay(const std::string& bytes) {
  // The size is tested first, so that the comparison and the version bytes stay within the string.
  if (bytes.size() < ReplayPreambleSize || std::memcmp(bytes.data(), ReplayMagic, sizeof ReplayMagic) != 0) {
    Fail("Это не файл записи Quorvex: нет его метки в начале файла.");
  }
  const uint16_t version = static_cast<uint16_t>(static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8);
  if (version != ReplayFormatVersion) {
    Fail("Запись сделана в формате другой версии: ", std::to_string(version));
  }
  Replay replay;
  bool haveHeader = false;
  size_t pos = ReplayPreambleSize;
  for (int32_t block = 1; pos < bytes.size(); ++block) {
    const int64_t offset = static_cast<int64_t>(pos);
    try {
      // When this throws, pos still stands at the bad block, and the records decoded from it
      // before the damage are already in replay.
      pos += ReadBlock(bytes, pos, block, replay, haveHeader);
    } catch (const GameError& e) {
      // Nothing can be shown without the header; after it, everything read
      // so far is the recording.
      if (!haveHeader) throw;
      // Later blocks are not tried. A file that merely stops between two blocks sets no damage; it
      // shows only in replay.ended staying false.
      replay.damage = ReplayDamage{block, offset, e.what()};
      break;
    }
  }
  // Reached only when nothing follows the preamble: any block that is read either brings the
  // header or throws.
  if (!haveHeader) Fail("Запись пуста: в файле нет ни одного блока.");
  return replay;
}

Replay ReadReplayFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) Fail("Не удается открыть файл: ", Cp1251FromQString(QString::fromStdString(path)));
  // Reads the whole file into memory. The copy below is made with an explicit size, because the
  // packed bytes may contain zeros.
  const QByteArray bytes = file.readAll();
  return ParseReplay(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace quorvex
