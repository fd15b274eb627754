// SPDX-License-Identifier: GPL-3.0-or-later
#include "container_filler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "protocol/tool_session.h"

namespace quillet::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a first byte of 0x80
// or more shifted by 24 would land in the sign bit.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint32_t Be24(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
std::uint64_t Le64(const std::uint8_t* p) {
  return std::uint64_t{Le32(p)} | (std::uint64_t{Le32(p + 4)} << 32);
}
// Writes the low `bytes` bytes of the value, highest first: 0x1234 in 3 bytes gives 00 12 34. Bits
// above that width are dropped without notice, so the value has to fit the field before it gets
// here.
void PutBe(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutLe(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
Bytes LeBytes(std::uint64_t value, int bytes) {
  Bytes out;
  PutLe(out, value, bytes);
  return out;
}
// The terminating zero is left out, as the four-letter tags and names written here have fixed or
// stated lengths.
void PutText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// Owns the descriptor of the file being padded. Reads and writes name their own offset (pread,
// pwrite), so the planners, the appender and the undo can share one object without a common file
// position to keep in order.
class File {
 public:
  // Without O_CREAT a missing path fails to open rather than making a new empty file.
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // A failed fstat also gives 0, which PadToSize then turns down like an empty file.
  std::uint64_t Size() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }
  // Exactly `count` bytes or false.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
      const ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(offset));
      // A signal may interrupt the call before anything is transferred; that is no failure, so the
      // same piece is asked for again.
      if (got < 0 && errno == EINTR) continue;
      // A result of 0 means the end of the file came before `count` bytes were read. errno is not
      // set in that case.
      if (got <= 0) return false;
      out += got;
      offset += static_cast<std::uint64_t>(got);
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }
  // Goes on after a partial write until all the bytes are in. On false, some of them may already
  // be in the file.
  bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) const {
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    while (count > 0) {
      const ssize_t put = ::pwrite(fd_, in, count, static_cast<off_t>(offset));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      in += put;
      offset += static_cast<std::uint64_t>(put);
      count -= static_cast<std::size_t>(put);
    }
    return true;
  }

 private:
  int fd_;
};

// Streams the filler to the file in large writes: gaps can be many megabytes.
class Appender {
 public:
  // Keeps a reference to the file, which must therefore outlive the appender. The first byte goes
  // to `offset`, and later ones follow without gaps.
  Appender(const File& file, std::uint64_t offset) : file_(file), offset_(offset) {
    buffer_.reserve(kChunk);
  }
  void Put(const Bytes& bytes) {
    for (std::uint8_t b : bytes) Byte(b);
  }
  void Fill(std::uint8_t value, std::uint64_t count) {
    while (count > 0) {
      // The buffer is flushed the moment it is full, so there is room for at least one byte here
      // and the loop moves forward on every turn.
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, kChunk - buffer_.size()));
      buffer_.insert(buffer_.end(), n, value);
      count -= n;
      if (buffer_.size() == kChunk) Flush();
    }
  }
  // Must be called after the last Put or Fill: what is still buffered is not written by a
  // destructor, and this is where a write that failed earlier comes to light.
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  void Byte(std::uint8_t b) {
    buffer_.push_back(b);
    if (buffer_.size() == kChunk) Flush();
  }
  void Flush() {
    // After one failed write the later ones are skipped, so errno is not overwritten by further
    // writes and no more filler lands behind a hole.
    if (ok_ && !buffer_.empty()) ok_ = file_.WriteAt(offset_, buffer_.data(), buffer_.size());
    offset_ += buffer_.size();
    buffer_.clear();
  }
  const File& file_;
  std::uint64_t offset_;
  Bytes buffer_;
  bool ok_ = true;
};

// What one container adds: new bytes from `appendAt` (at most the old size: an end marker may
// be moved behind the filler), and header fields that must account for the new size.
struct Patch {
  std::uint64_t offset;
  // Replaces as many bytes as it holds, so a header field keeps its width and nothing behind it
  // moves.
  Bytes bytes;
};
// What a planner hands to PadToSize. The planners only read the file, and every refusal (damage, a
// gap too small or odd) comes before a Plan exists, so a refused file is left untouched.
struct Plan {
  std::uint64_t appendAt = 0;
  // Runs after its planner has returned, so the lambdas hold the gap and header bytes by value. It
  // must put out exactly the gap, plus the bytes it moves from `appendAt` on.
  std::function<void(Appender&)> write;
  std::vector<Patch> patches;
};

// Splits `total` into pieces of at most `largest`, none smaller than `smallest`.
std::vector<std::uint64_t> Pieces(std::uint64_t total, std::uint64_t smallest,
                                  std::uint64_t largest) {
  std::vector<std::uint64_t> pieces;
  while (total > 0) {
    std::uint64_t piece = std::min(total, largest);
    // A remainder too small to be a piece of its own is avoided by shortening this one. With 6 and
    // 65541 as limits, 65544 would leave 3, so it splits into 65538 and 6. This needs `total` to
    // be at least `smallest`, and `largest` at least twice that.
    if (total - piece != 0 && total - piece < smallest) piece = total - smallest;
    pieces.push_back(piece);
    total -= piece;
  }
  return pieces;
}

std::string Count(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// ---- MP4 / MOV / 3GP: top-level `free` boxes ----

std::optional<Plan> PlanIsoBoxes(const File& file, std::uint64_t size, std::uint64_t gap,
                                 std::string& error) {
  // Appending is only sound when the top-level boxes end exactly at the end of the file.
  std::uint64_t offset = 0;
  while (offset < size) {
    std::uint8_t head[16] = {};
    // The last box may be a bare 8-byte header, so up to 16 bytes are read but 8 are enough unless
    // the box uses the long size.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(16, size - offset));
    if (want < 8 || !file.ReadAt(offset, head, want)) {
      error = "the file ends inside a box header at offset " + std::to_string(offset);
      return std::nullopt;
    }
    const std::string type(reinterpret_cast<const char*>(head + 4), 4);
    std::uint64_t boxSize = Be32(head);
    // Size 0 means that the box reaches to the end of the file; an appended `free` box would
    // become part of its content.
    if (boxSize == 0) {
      error = "box '" + type + "' runs to the end of the file, so nothing can follow it";
      return std::nullopt;
    }
    // Size 1 says that the real size follows the type as 64 bits, which makes the header 16 bytes
    // long.
    if (boxSize == 1) {
      if (want < 16) {
        error = "the file ends inside the header of box '" + type + "'";
        return std::nullopt;
      }
      boxSize = (std::uint64_t{Be32(head + 8)} << 32) | Be32(head + 12);
      // A long size smaller than its own header is nonsense; 0 makes the check below refuse it.
      if (boxSize < 16) boxSize = 0;
    }
    // Besides catching damage, the lower limit keeps the walk moving: a box of size 0 would leave
    // `offset` where it is for good.
    if (boxSize < 8 || boxSize > size - offset) {
      error = "box '" + type + "' at offset " + std::to_string(offset) +
              " does not fit in the file (damaged or cut short)";
      return std::nullopt;
    }
    offset += boxSize;
  }
  if (gap < 8) {
    error = "a box needs at least 8 bytes; a gap of " + Count(gap) + " cannot be filled";
    return std::nullopt;
  }
  Plan plan;
  plan.appendAt = size;
  plan.write = [gap](Appender& out) {
    // Pieces stay within 32 bits so that the short header always does. A gap of 20 becomes the
    // size 20, `free` and 12 zero bytes.
    for (std::uint64_t piece : Pieces(gap, 8, 0xFFFFFFFFu)) {
      Bytes head;
      PutBe(head, piece, 4);
      PutText(head, "free");
      out.Put(head);
      out.Fill(0, piece - 8);
    }
  };
  return plan;
}

// ---- AVI: a `JUNK` chunk inside the last RIFF list ----

std::optional<Plan> PlanAvi(const File& file, std::uint64_t size, std::uint64_t gap,
                            std::string& error) {
  // Walks the top-level RIFF lists: the first must be of type `AVI `, those after it `AVIX`. The
  // lists have to end exactly at the end of the file, since the last one is made longer to take in
  // the filler.
  std::uint64_t offset = 0;
  std::uint64_t lastRiff = 0;
  while (offset < size) {
    std::uint8_t head[12];
    if (size - offset < 12 || !file.ReadAt(offset, head, 12) ||
        std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, offset == 0 ? "AVI " : "AVIX", 4) != 0) {
      error = "no RIFF AVI list at offset " + std::to_string(offset) + " (not an AVI file?)";
      return std::nullopt;
    }
    const std::uint64_t chunkSize = Le32(head + 4);
    // The stated size leaves out the 8-byte header and the pad byte after odd content: a size of
    // 1001 puts the end 1010 bytes on.
    const std::uint64_t end = offset + 8 + chunkSize + (chunkSize & 1);
    if (end > size) {
      error = "the RIFF list at offset " + std::to_string(offset) +
              " runs past the end of the file (damaged or cut short)";
      return std::nullopt;
    }
    lastRiff = offset;
    offset = end;
  }
  // An odd chunk would be followed by a pad byte that its size does not count, so an odd gap
  // cannot be hit exactly.
  if (gap % 2 != 0) {
    error = "AVI chunks take an even number of bytes; an odd gap of " + Count(gap) +
            " cannot be filled";
    return std::nullopt;
  }
  if (gap < 8) {
    error = "a JUNK chunk needs at least 8 bytes; a gap of " + Count(gap) + " cannot be filled";
    return std::nullopt;
  }
  // The RIFF size counts everything after its own 8-byte header, pad byte included.
  const std::uint64_t newRiffSize = size + gap - lastRiff - 8;
  if (newRiffSize > 0xFFFFFFFFu) {
    error = "the RIFF list cannot grow past 4 GiB";
    return std::nullopt;
  }
  Plan plan;
  plan.appendAt = size;
  plan.write = [gap](Appender& out) {
    for (std::uint64_t piece : Pieces(gap, 8, 0xFFFFFFFEu)) {
      Bytes head;
      PutText(head, "JUNK");
      // The chunk's size counts its content without the 8 header bytes; the RIFF size patched
      // below counts both.
      PutLe(head, piece - 8, 4);
      out.Put(head);
      out.Fill(0, piece - 8);
    }
  };
  plan.patches.push_back({lastRiff + 4, LeBytes(newRiffSize, 4)});
  return plan;
}

// ---- MPEG program stream: packs holding padding packets ----

constexpr std::uint8_t kPackStart = 0xBA;
constexpr std::uint8_t kProgramEnd = 0xB9;
constexpr std::uint8_t kPaddingStream = 0xBE;
constexpr std::uint64_t kDvdSector = 2048;

// Length of the pack header at `p` (MPEG-1 or MPEG-2), 0 when there is none.
std::size_t PackHeaderLength(const std::uint8_t* p, std::size_t available) {
  if (available < 12 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != kPackStart) return 0;
  // The top bits of the fifth byte tell the versions apart: 01 for MPEG-2, 0010 for MPEG-1. An
  // MPEG-2 header has 14 bytes plus the stuffing counted in the low three bits of its last fixed
  // byte, so F8 there gives 14 and FB gives 17.
  if ((p[4] >> 6) == 1) {
    if (available < 14) return 0;
    const std::size_t length = 14 + (p[13] & 7);
    return length <= available ? length : 0;
  }
  return (p[4] >> 4) == 2 ? 12 : 0;
}

// True when the packets from `from` run exactly to `end`. VCD muxing leaves runs of zero bytes
// after some packets; decoders skip them, so do we.
bool WalksToEnd(const Bytes& data, std::size_t from, std::size_t end) {
  std::size_t i = from;
  while (i < end) {
    // Start codes are tested before the zero skip below, since they begin with zeros themselves.
    // With an extra zero in front, the first turn skips one byte and the next finds the code.
    if (end - i >= 4 && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      const std::uint8_t code = data[i + 3];
      if (code == kPackStart) {
        const std::size_t length = PackHeaderLength(&data[i], end - i);
        if (length == 0) return false;
        i += length;
      } else if (code >= 0xBB) {
        if (end - i < 6) return false;
        i += 6 + Be16(&data[i + 4]);
      } else {
        return false;
      }
    } else if (data[i] == 0) {
      ++i;
    } else {
      return false;
    }
  }
  // A packet whose length reaches past the end leaves `i` beyond it, which fails here.
  return i == end;
}

// Finds the last whole pack, copies its header and fills the gap with packs that hold one padding
// packet each. An end code is cut off for the search and written again behind the filler, because
// a decoder may stop at it.
std::optional<Plan> PlanProgramStream(const File& file, const std::string& muxer,
                                      std::uint64_t size, std::uint64_t gap, std::string& error) {
  std::uint8_t first[14] = {};
  if (size < 16 || !file.ReadAt(0, first, sizeof first) || PackHeaderLength(first, 14) == 0) {
    error = "the file does not start with an MPEG pack header";
    return std::nullopt;
  }
  std::uint8_t last[4];
  if (!file.ReadAt(size - 4, last, 4)) {
    error = "cannot read the end of the file";
    return std::nullopt;
  }
  const bool endCode = last[0] == 0 && last[1] == 0 && last[2] == 1 && last[3] == kProgramEnd;
  const std::uint64_t end = endCode ? size - 4 : size;

  // Find the last pack: the latest pack start code from which the packets run cleanly to the
  // end. A pack is far smaller than this window.
  const std::uint64_t window = std::min<std::uint64_t>(end, 512 * 1024);
  Bytes tail(static_cast<std::size_t>(window));
  if (!file.ReadAt(end - window, tail.data(), tail.size())) {
    error = "cannot read the end of the file";
    return std::nullopt;
  }
  std::optional<std::size_t> lastPack;
  // Goes backwards and starts 4 bytes from the end so that the four-byte compare stays inside the
  // buffer. Bytes in a payload can look like a pack start; the walk to the end weeds those out.
  // The break at 0 comes before the unsigned index can wrap.
  for (std::size_t i = tail.size() >= 4 ? tail.size() - 4 : 0;; --i) {
    if (tail[i] == 0 && tail[i + 1] == 0 && tail[i + 2] == 1 && tail[i + 3] == kPackStart &&
        WalksToEnd(tail, i, tail.size())) {
      lastPack = i;
      break;
    }
    if (i == 0) break;
  }
  if (!lastPack) {
    error = "the file does not end with whole MPEG packs (damaged or cut short)";
    return std::nullopt;
  }
  const std::size_t headerLength = PackHeaderLength(&tail[*lastPack], tail.size() - *lastPack);
  const Bytes packHeader(tail.begin() + static_cast<std::ptrdiff_t>(*lastPack),
                         tail.begin() + static_cast<std::ptrdiff_t>(*lastPack + headerLength));
  // A pack header and an empty padding packet: 3 bytes of prefix, the stream code and a 16-bit
  // length.
  const std::uint64_t smallest = headerLength + 6;

  // Disc authoring reads the stream in sectors, so the filler comes in packs of the stream's
  // own size; the last one may be shorter (VCD tools accept that, DVD tools do not).
  std::uint64_t packSize = tail.size() - *lastPack;
  // The last pack's length is taken as the stream's pack size only if the stream is a whole number
  // of such packs. A last pack of 2324 bytes in 232400 fits; with 232500 it leaves 100 over, so
  // 2048 is used.
  if (packSize < smallest || packSize > 32768 || end % packSize != 0) packSize = kDvdSector;
  if (muxer == "dvd" && (gap % kDvdSector != 0 || end % kDvdSector != 0)) {
    error = "DVD authoring reads whole 2048-byte sectors; a gap of " + Count(gap) +
            " is not a whole number of sectors";
    return std::nullopt;
  }
  if (gap < smallest) {
    error = "a padding pack needs at least " + Count(smallest) + "; a gap of " + Count(gap) +
            " cannot be filled";
    return std::nullopt;
  }

  Plan plan;
  plan.appendAt = end;
  plan.write = [gap, packSize, smallest, packHeader, endCode](Appender& out) {
    std::uint64_t remaining = gap;
    while (remaining > 0) {
      const std::uint64_t pack =
          (remaining == packSize || remaining >= packSize + smallest) ? packSize : remaining;
      out.Put(packHeader);
      for (std::uint64_t packet : Pieces(pack - packHeader.size(), 6, 65535 + 6)) {
        Bytes head = {0, 0, 1, kPaddingStream};
        PutBe(head, packet - 6, 2);
        out.Put(head);
        out.Fill(0xFF, packet - 6);
      }
      remaining -= pack;
    }
    // Together with the gap these 4 bytes bring the file to its target, since writing began 4
    // bytes before the old end.
    if (endCode) out.Put({0, 0, 1, kProgramEnd});
  };
  return plan;
}

// ---- FLV: script-data tags that no player acts on ----

constexpr char kFlvFillerName[] = "filler";
// Tag header 11, body: string marker, length, name, long-string marker, length; back pointer 4.
constexpr std::uint64_t kFlvFillerOverhead = 11 + (1 + 2 + sizeof kFlvFillerName - 1 + 1 + 4) + 4;

// Appends script tags named `filler` that hold a long string of spaces, after checking the file's
// head and its last tag. Tags in between are not walked.
std::optional<Plan> PlanFlv(const File& file, std::uint64_t size, std::uint64_t gap,
                            std::string& error) {
  std::uint8_t head[9];
  if (size < 13 || !file.ReadAt(0, head, 9) || std::memcmp(head, "FLV", 3) != 0 ||
      Be32(head + 5) < 9 || Be32(head + 5) + 4 > size) {
    error = "the file does not start with an FLV header";
    return std::nullopt;
  }
  // The header states its own length, and 4 bytes of back pointer stand between it and the first
  // tag: a 9-byte header puts the first tag at 13.
  const std::uint64_t firstTag = Be32(head + 5) + 4;
  // Every tag is followed by its own size, so the last tag can be checked from the end.
  std::uint8_t timestamp[4] = {};
  if (size > firstTag) {
    std::uint8_t back[4];
    std::uint8_t tag[11];
    // The tag's size is stated twice, in the back pointer behind it and, less 11 header bytes, in
    // the header itself. Both must agree. A failed read gives 0, which is refused as too short.
    const std::uint64_t tagSize = file.ReadAt(size - 4, back, 4) ? Be32(back) : 0;
    if (tagSize < 11 || tagSize + 4 > size - firstTag ||
        !file.ReadAt(size - 4 - tagSize, tag, 11) || Be24(tag + 1) + 11 != tagSize) {
      error = "the file does not end with a whole FLV tag (damaged or cut short)";
      return std::nullopt;
    }
    std::memcpy(timestamp, tag + 4, 4);  // the filler keeps the clip's end time
  }
  if (gap < kFlvFillerOverhead) {
    error = "a filler tag needs at least " + Count(kFlvFillerOverhead) + "; a gap of " +
            Count(gap) + " cannot be filled";
    return std::nullopt;
  }
  Plan plan;
  plan.appendAt = size;
  const Bytes stamp(timestamp, timestamp + 4);
  plan.write = [gap, stamp](Appender& out) {
    // The tag's length field has 24 bits, so a piece is at most that much content plus the 11-byte
    // header and the 4-byte back pointer.
    for (std::uint64_t piece : Pieces(gap, kFlvFillerOverhead, 0xFFFFFFu + 15)) {
      // A gap of 100 gives 85 bytes of body, 71 of them spaces, and a back pointer of 96, which
      // counts the tag without the pointer itself.
      const std::uint64_t body = piece - 15;
      const std::uint64_t text = piece - kFlvFillerOverhead;
      Bytes tag = {18};
      PutBe(tag, body, 3);
      tag.insert(tag.end(), stamp.begin(), stamp.end());
      PutBe(tag, 0, 3);
      tag.push_back(0x02);
      PutBe(tag, sizeof kFlvFillerName - 1, 2);
      PutText(tag, kFlvFillerName);
      tag.push_back(0x0C);
      PutBe(tag, text, 4);
      out.Put(tag);
      out.Fill(' ', text);
      Bytes back;
      PutBe(back, piece - 4, 4);
      out.Put(back);
    }
  };
  // Keep the "filesize" entry of the metadata tag true, when there is one.
  std::uint8_t tag[11];
  if (size > firstTag + 11 && file.ReadAt(firstTag, tag, 11) && tag[0] == 18) {
    // Cut to what the file holds, so a wrong tag length cannot ask for more.
    Bytes meta(std::min<std::uint64_t>(Be24(tag + 1), size - firstTag - 11));
    if (file.ReadAt(firstTag + 11, meta.data(), meta.size())) {
      // The key as the metadata stores it: a 16-bit name length, the name, then the marker for a
      // number. A `filesize` of another type does not match.
      static const std::uint8_t key[] = {0, 8, 'f', 'i', 'l', 'e', 's', 'i', 'z', 'e', 0};
      const auto found = std::search(meta.begin(), meta.end(), std::begin(key), std::end(key));
      // Without a match the distance is 0 and no patch is made; a match must also leave room for
      // the 8 bytes of the number.
      if (meta.end() - found >= static_cast<std::ptrdiff_t>(sizeof key + 8)) {
        Bytes value;
        // FLV metadata keeps numbers as big-endian doubles, which state file sizes exactly up to 2
        // to the power of 53.
        PutBe(value, std::bit_cast<std::uint64_t>(static_cast<double>(size + gap)), 8);
        plan.patches.push_back(
            {firstTag + 11 + static_cast<std::uint64_t>(found - meta.begin()) + sizeof key, value});
      }
    }
  }
  return plan;
}

// ---- ASF: a padding object after the data ----

using Guid = std::array<std::uint8_t, 16>;
// GUIDs as stored in the file (the first three fields little-endian).
constexpr Guid kAsfHeader = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kAsfFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kAsfPadding = {0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45,
                              0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8};

// Walks the top-level objects to the exact end of the file and looks inside the first, the header,
// for the size field. That field must be found, as the new size has to be recorded there.
std::optional<Plan> PlanAsf(const File& file, std::uint64_t size, std::uint64_t gap,
                            std::string& error) {
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> fileSizeField;
  while (offset < size) {
    std::uint8_t head[30];
    const bool isHeader = offset == 0;
    if (size - offset < 24 || !file.ReadAt(offset, head, 24) ||
        (isHeader && std::memcmp(head, kAsfHeader.data(), 16) != 0)) {
      error = "no ASF object at offset " + std::to_string(offset) + " (not an ASF file?)";
      return std::nullopt;
    }
    const std::uint64_t objectSize = Le64(head + 16);
    if (objectSize < 24 || objectSize > size - offset) {
      error = "the ASF object at offset " + std::to_string(offset) +
              " runs past the end of the file (damaged or cut short)";
      return std::nullopt;
    }
    if (isHeader) {
      // The file properties object inside the header records the file's size.
      std::uint64_t inner = 30;
      while (inner + 24 <= objectSize && !fileSizeField) {
        std::uint8_t sub[48];
        if (!file.ReadAt(inner, sub, 24)) break;
        const std::uint64_t subSize = Le64(sub + 16);
        if (subSize < 24 || subSize > objectSize - inner) break;
        if (std::memcmp(sub, kAsfFileProperties.data(), 16) == 0 && subSize >= 48) {
          // The file size stands behind the object's own 24 bytes and a 16-byte file ID.
          fileSizeField = inner + 40;
        }
        inner += subSize;
      }
    }
    offset += objectSize;
  }
  if (!fileSizeField) {
    error = "the ASF header has no file properties object";
    return std::nullopt;
  }
  if (gap < 24) {
    error = "an ASF object needs at least 24 bytes; a gap of " + Count(gap) + " cannot be filled";
    return std::nullopt;
  }
  Plan plan;
  plan.appendAt = size;
  plan.write = [gap](Appender& out) {
    Bytes head(kAsfPadding.begin(), kAsfPadding.end());
    // An ASF object's size includes its 24 header bytes, so the whole gap is stated here.
    PutLe(head, gap, 8);
    out.Put(head);
    out.Fill(0, gap - 24);
  };
  plan.patches.push_back({*fileSizeField, LeBytes(size + gap, 8)});
  return plan;
}

// ---- Matroska / WebM: a Void element at the end of the segment ----

constexpr std::uint32_t kEbmlSegment = 0x18538067;
constexpr std::uint8_t kEbmlVoid = 0xEC;

// One EBML number at `offset`: an element ID keeps its length marker, a size loses it. Its
// length in bytes goes to `length`; nothing when it is not valid.
std::optional<std::uint64_t> ReadVint(const File& file, std::uint64_t offset, std::uint64_t size,
                                      bool keepMarker, int& length) {
  std::uint8_t bytes[8];
  // The leading zero bits of the first byte give the length, so a first byte of 0 would mean more
  // than the 8 bytes allowed here.
  if (offset >= size || !file.ReadAt(offset, bytes, 1) || bytes[0] == 0) return std::nullopt;
  length = std::countl_zero(bytes[0]) + 1;
  if (offset + static_cast<std::uint64_t>(length) > size ||
      !file.ReadAt(offset, bytes, static_cast<std::size_t>(length)))
    return std::nullopt;
  // The size 40 02 has one leading zero bit, hence 2 bytes; without the marker it is 2. An ID such
  // as 18 53 80 67 is compared with its marker still in place.
  std::uint64_t value = keepMarker ? bytes[0] : bytes[0] & (0xFFu >> length);
  for (int i = 1; i < length; ++i) value = (value << 8) | bytes[i];
  return value;
}

std::optional<Plan> PlanMatroska(const File& file, std::uint64_t size, std::uint64_t gap,
                                 std::string& error) {
  // The filler goes inside the segment, which must be the last element and end at the end of
  // the file (or leave its size open, running to the end).
  std::uint64_t offset = 0;
  std::optional<Patch> segmentSize;
  while (offset < size) {
    int idLength = 0, sizeLength = 0;
    const auto id = ReadVint(file, offset, size, true, idLength);
    const auto length = id ? ReadVint(file, offset + idLength, size, false, sizeLength)
                           : std::nullopt;
    if (!id || !length) {
      error = "no EBML element can be read at offset " + std::to_string(offset);
      return std::nullopt;
    }
    const std::uint64_t dataAt = offset + static_cast<std::uint64_t>(idLength + sizeLength);
    // All value bits set is EBML's way to say that the size is not known: 127 in a one-byte field,
    // 16383 in two.
    const std::uint64_t unknown = (std::uint64_t{1} << (7 * sizeLength)) - 1;
    // A patch from an earlier element is dropped, so one is left at the end only if the last
    // element is a segment.
    segmentSize.reset();
    if (*length == unknown) {
      if (*id != kEbmlSegment) {
        error = "an element of unknown size other than the segment runs to the end of the file";
        return std::nullopt;
      }
      break;  // runs to the end of the file: nothing to change in its header
    }
    if (*length > size - dataAt) {
      error = "an element at offset " + std::to_string(offset) +
              " does not fit in the file (damaged or cut short)";
      return std::nullopt;
    }
    if (*id == kEbmlSegment) {
      const std::uint64_t grown = *length + gap;
      // The new size must fit the field as it is, since a wider one would move all the data. The
      // all-ones value is ruled out too, as it would turn the size into an unknown one.
      if (grown >= unknown) {
        error = "the segment's size field cannot state " + Count(grown);
        return std::nullopt;
      }
      Bytes field;
      // Puts the length marker back in front of the value: 500 in a two-byte field is written as
      // 41 F4.
      PutBe(field, grown | (std::uint64_t{1} << (7 * sizeLength)), sizeLength);
      segmentSize = Patch{offset + static_cast<std::uint64_t>(idLength), field};
    }
    offset = dataAt + *length;
  }
  // The loop stops short of the end only for a segment of unknown size. That one takes in the
  // appended element without any change.
  const bool openSegment = offset < size;
  if (!openSegment && !segmentSize) {
    error = "the file does not end with a Matroska segment";
    return std::nullopt;
  }
  if (gap < 2) {
    error = "a Void element needs at least 2 bytes; a gap of " + Count(gap) + " cannot be filled";
    return std::nullopt;
  }
  Plan plan;
  plan.appendAt = size;
  plan.write = [gap](Appender& out) {
    Bytes head = {kEbmlVoid};
    // A one-byte size up to 126 bytes of content, else eight bytes.
    if (gap - 2 < 127) {
      // A gap of 128 gives the size byte FE and 126 zeros; one more content byte would give FF,
      // the unknown size.
      head.push_back(static_cast<std::uint8_t>(0x80 | (gap - 2)));
    } else {
      // The marker of an eight-byte size is the lowest bit of its first byte. A gap of 129 becomes
      // 9 bytes of header and 120 zeros.
      PutBe(head, (gap - 9) | (std::uint64_t{1} << 56), 8);
    }
    out.Put(head);
    out.Fill(0, gap - head.size());
  };
  if (segmentSize) plan.patches.push_back(*segmentSize);
  return plan;
}

bool IsOneOf(const std::string& muxer, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return muxer == n; });
}

}  // namespace

// Grows the file to exactly `targetBytes`. The muxer's name picks a planner, which checks the file
// and works out the filler; only then is anything written, filler first and patches after. When a
// write fails, the old bytes are put back and the file is cut to its old size, and `error` says if
// that did not work.
bool PadToSize(const std::string& path, const std::string& muxer, std::uint64_t targetBytes,
               std::string& error) {
  const File file(path);
  if (!file.IsOpen()) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::uint64_t size = file.Size();
  if (size > targetBytes) {
    error = "the file has " + Count(size) + ", more than the " + Count(targetBytes) + " asked for";
    return false;
  }
  // Comes before the choice of container, so a file that already fits succeeds even where no
  // filler is known.
  if (size == targetBytes) return true;
  if (size == 0) {
    error = "cannot pad " + path + ": the file is empty";
    return false;
  }
  const std::uint64_t gap = targetBytes - size;

  std::string reason;
  std::optional<Plan> plan;
  if (IsOneOf(muxer, {"mp4", "ipod", "psp", "mov", "3gp"})) {
    plan = PlanIsoBoxes(file, size, gap, reason);
  } else if (muxer == "avi") {
    plan = PlanAvi(file, size, gap, reason);
  } else if (IsOneOf(muxer, {"mpeg", "vob", "vcd", "svcd", "dvd"})) {
    plan = PlanProgramStream(file, muxer, size, gap, reason);
  } else if (muxer == "flv") {
    plan = PlanFlv(file, size, gap, reason);
  } else if (muxer == "asf") {
    plan = PlanAsf(file, size, gap, reason);
  } else if (muxer == "matroska" || muxer == "webm") {
    plan = PlanMatroska(file, size, gap, reason);
  } else if (muxer == "rm") {
    reason = "RealMedia ends with an end marker and has no filler chunk that players skip";
  } else {
    reason = "no filler is known for this container";
  }
  if (!plan) {
    error = "cannot pad " + path + " (" + muxer + ") to " + Count(targetBytes) + ": " + reason;
    return false;
  }

  // The filler goes in first and the header fields last, so a failed write can be undone by
  // cutting the file back.
  std::uint8_t moved[8];
  // The old bytes that the filler overwrites, read beforehand for the undo: 4 for a program stream
  // with an end code, 0 where the filler starts at the old end.
  const std::size_t movedCount = static_cast<std::size_t>(size - plan->appendAt);
  const bool saved = movedCount <= sizeof moved && file.ReadAt(plan->appendAt, moved, movedCount);
  Appender out(file, plan->appendAt);
  plan->write(out);
  bool ok = saved && out.Finish();
  std::vector<Patch> undo;
  for (const Patch& patch : plan->patches) {
    if (!ok) break;
    Bytes old(patch.bytes.size());
    ok = file.ReadAt(patch.offset, old.data(), old.size()) &&
         file.WriteAt(patch.offset, patch.bytes.data(), patch.bytes.size());
    undo.push_back({patch.offset, old});
  }
  // The final size is checked as well, so a plan that wrote too little or too much counts as a
  // failure.
  if (ok && file.Size() == targetBytes) return true;

  // Taken before the undo, whose own calls may change errno.
  const int cause = errno;
  ToolSession::NoteWriteFailure(cause);
  bool restored = saved;
  for (const Patch& patch : undo) {
    // The write stands first in the expression so that every field is still put back after one of
    // them has failed.
    restored = file.WriteAt(patch.offset, patch.bytes.data(), patch.bytes.size()) && restored;
  }
  // The overwritten bytes go back before the cut, which then removes what lies past the old end.
  restored = restored && file.WriteAt(plan->appendAt, moved, movedCount) &&
             ::ftruncate(file.Fd(), static_cast<off_t>(size)) == 0;
  error = "cannot write the filler into " + path + ": " +
          (cause != 0 ? std::strerror(cause) : "short write") +
          (restored ? "" : "; the file could not be put back as it was");
  return false;
}

}  // namespace quillet::tools
