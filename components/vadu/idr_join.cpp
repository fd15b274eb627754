// SPDX-License-Identifier: GPL-3.0-or-later
#include "idr_join.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "av_owners.h"

namespace quillet::tools {
namespace {

constexpr int kSliceUnit = 1;
constexpr int kIdrUnit = 5;
constexpr int kSpsUnit = 7;
constexpr int kPpsUnit = 8;

// The profiles whose sequence parameter sets carry the chroma format and scaling lists.
bool HighProfile(std::uint32_t profile) {
  // A profile missing from this list would have its chroma format read as the frame number's
  // length, and every slice header after that would be misread.
  for (std::uint32_t p :
       {100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u}) {
    if (profile == p) return true;
  }
  return false;
}

bool SkipScalingList(BitReader& bits, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    // Once next is 0 the rest of the list repeats the last value and no more codes follow. A first
    // delta of -8 gives (8 - 8 + 256) % 256 = 0, so that list is a single code long.
    if (next != 0) {
      const auto delta = bits.Se();
      if (!delta) return false;
      next = (last + *delta + 256) % 256;
    }
    last = next == 0 ? last : next;
  }
  return true;
}

// Overwrites `count` bits at bit `at` of `bytes` with `value`.
void PutBitsAt(std::vector<std::uint8_t>& bytes, std::size_t at, int count, std::uint32_t value) {
  // Highest bit first, across byte borders: the value 5 in 4 bits at bit 6 puts 0, 1 at the end of
  // one byte and 0, 1 at the start of the next. The payload's length does not change.
  for (int i = 0; i < count; ++i, ++at) {
    const auto mask = static_cast<std::uint8_t>(0x80 >> (at % 8));
    if ((value >> (count - 1 - i)) & 1) {
      bytes[at / 8] |= mask;
    } else {
      bytes[at / 8] &= static_cast<std::uint8_t>(~mask);
    }
  }
}

// Where the stop bit of a payload lies: its last bit set.
std::optional<std::size_t> StopBit(const std::vector<std::uint8_t>& rbsp) {
  // Zero bytes may trail the payload, so the search runs backwards. Bits count from the top of
  // each byte: a last byte of 0x90 at index 5 gives 5 * 8 + 3 = 43.
  for (std::size_t i = rbsp.size(); i-- > 0;) {
    if (rbsp[i] == 0) continue;
    int bit = 7;
    while (((rbsp[i] >> (7 - bit)) & 1) == 0) --bit;
    return i * 8 + static_cast<std::size_t>(bit);
  }
  return std::nullopt;
}

// Copies bits [from, to) of `bytes` to `out`, a byte's worth at a time.
void CopyBits(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to,
              BitWriter& out) {
  const auto bitAt = [&](std::size_t at) { return (bytes[at / 8] >> (7 - at % 8)) & 1u; };
  for (; from + 8 <= to; from += 8) {
    const unsigned shift = from % 8;
    unsigned value = static_cast<unsigned>(bytes[from / 8]) << shift;
    // From bit 3, the low five bits of one byte are joined with the top three of the next. That
    // next byte exists, as the loop condition leaves eight whole bits to copy.
    if (shift > 0) value |= bytes[from / 8 + 1] >> (8 - shift);
    out.Bits(value & 0xff, 8);
  }
  for (; from < to; ++from) out.Bits(bitAt(from), 1);
}

// The slice with a marking of its own in place of the one it has, then the rest as it was.
std::vector<std::uint8_t> Remarked(const std::vector<std::uint8_t>& rbsp, std::size_t markingEnd,
                                   std::size_t headerEnd, std::size_t dataAt, std::size_t stop,
                                   bool cabac, BitWriter& out,
                                   const std::function<void(BitWriter&)>& mark) {
  // `out` must already hold everything before the marking.
  mark(out);
  CopyBits(rbsp, markingEnd, headerEnd, out);
  // A marking of another length moves the end of the header, so the old alignment bits cannot be
  // copied: new ones are written and the copy resumes at the data. Without CABAC the data follows
  // the header bit for bit.
  if (cabac) out.AlignWithOnes();
  CopyBits(rbsp, cabac ? dataAt : headerEnd, stop, out);
  out.Finish();
  return out.Bytes();
}

}  // namespace

bool IsReferencePicture(const AVCodecParameters* par, const AVPacket* pkt) {
  for (Bytes unit : NalUnits(par, pkt)) {
    if (unit.empty()) continue;
    const int type = unit[0] & 0x1f;
    // The first slice decides, since H.264 has the slices of one picture agree on whether
    // nal_ref_idc is zero.
    if (type == kSliceUnit || type == kIdrUnit) return ((unit[0] >> 5) & 3) != 0;
  }
  return true;  // no slice found: taken as one others may lean on
}

// A slice header as far as the rewrite needs it: its numbers, where its fields lie, and the
// marking of references, whose operations may name pictures the clip does not hold.
struct IdrJoin::Slice {
  struct Operation {
    std::uint32_t code = 0;
    std::vector<std::uint32_t> args;
  };
  int refIdc = 0;
  int type = 0;
  std::vector<std::uint8_t> rbsp;  // the unit without its header byte or emulation bytes
  std::uint32_t firstMb = 0, sliceType = 0, ppsId = 0, colourPlane = 0;
  // Both pointers borrow from the joiner's tables, so a Slice must not be used after Absorb has
  // replaced or erased those entries.
  const Sps* sps = nullptr;
  const Pps* pps = nullptr;
  // This and the other positions are bit offsets into rbsp, which lacks the unit's header byte.
  std::size_t frameNumAt = 0;
  std::uint32_t frameNum = 0;
  bool field = false;
  std::size_t pocLsbAt = 0;
  std::uint32_t pocLsb = 0;
  std::size_t afterPocLsb = 0;  // where the fields after the frame's numbers begin
  std::size_t markingAt = 0, markingEnd = 0;
  bool adaptive = false;
  std::vector<Operation> operations;
  std::size_t headerEnd = 0;  // after the header, before CABAC's alignment
  std::size_t dataAt = 0;     // where the slice data begins
  std::size_t stop = 0;       // the stop bit
};

IdrJoin::IdrJoin(const AVCodecParameters* par) : par_(par) {
  const std::uint8_t* extra = par->extradata;
  const int size = par->extradata_size;
  // avcC begins with its version, 1, whereas start codes begin with 0.
  if (size > 6 && extra[0] == 1) {
    // avcC: the sequence parameter sets, then the picture parameter sets, each after its size.
    int at = 5;
    for (int list = 0; list < 2 && at < size; ++list) {
      // The count of sequence sets fills only the low five bits of its byte; the count of picture
      // sets has a byte to itself.
      const int count = list == 0 ? extra[at] & 0x1f : extra[at];
      ++at;
      for (int i = 0; i < count && at + 2 <= size; ++i) {
        const int length = (extra[at] << 8) | extra[at + 1];
        at += 2;
        // A set running past the end stops the reading; those taken in before it stay.
        if (at + length > size) return;
        Absorb(Bytes(extra + at, static_cast<std::size_t>(length)));
        at += length;
      }
    }
    return;
  }
  // This packet only lends the extradata to NalUnits. It owns no buffer, so it is not
  // unreferenced.
  AVPacket headers{};
  headers.data = par->extradata;
  headers.size = par->extradata_size;
  if (headers.data) {
    for (Bytes unit : NalUnits(par, &headers)) Absorb(unit);
  }
}

// Called for the extradata and for units met in packets, so a later set replaces the one with the
// same id. A set that cannot be read leaves the earlier entry standing.
void IdrJoin::Absorb(Bytes unit) {
  if (unit.empty()) return;
  const int type = unit[0] & 0x1f;
  if (type != kSpsUnit && type != kPpsUnit) return;
  const std::vector<std::uint8_t> rbsp = Payload(unit, 1, unit.size());
  BitReader bits(rbsp);
  if (type == kPpsUnit) {
    Pps pps;
    const auto id = bits.Ue();
    const auto spsId = bits.Ue();
    const auto cabac = bits.Bit();
    const auto bottom = bits.Bit();
    const auto sliceGroups = bits.Ue();
    if (!id || !spsId || !cabac || !bottom || !sliceGroups) return;
    // Slice groups change the slice header: such a stream is not followed (left unknown).
    if (*sliceGroups != 0) {
      // Erasing matters when the id was known before: ReadSlice then refuses slices that name it
      // instead of reading them by the old set.
      pps_.erase(static_cast<int>(*id));
      return;
    }
    const auto l0 = bits.Ue();
    const auto l1 = bits.Ue();
    const auto weighted = bits.Bit();
    const auto bipred = bits.Bits(2);
    // Values not kept must still be read, as their codes vary in length and the fields behind them
    // are found only by passing over them.
    bits.Se();  // pic_init_qp_minus26
    bits.Se();  // pic_init_qs_minus26
    bits.Se();  // chroma_qp_index_offset
    const auto deblocking = bits.Bit();
    bits.Bit();  // constrained_intra_pred_flag
    const auto redundant = bits.Bit();
    if (!l0 || !l1 || !weighted || !bipred || !redundant || !deblocking) return;
    pps.spsId = static_cast<int>(*spsId);
    pps.cabac = *cabac;
    pps.bottomFieldPicOrder = *bottom;
    pps.deblockingControl = *deblocking;
    pps.redundantPicCount = *redundant;
    // Kept as coded, one less than the number of references; the weight loop in ReadSlice counts
    // with <= to match.
    pps.refIdxDefault[0] = *l0;
    pps.refIdxDefault[1] = *l1;
    pps.weightedPred = *weighted;
    pps.weightedBipred = *bipred;
    pps_[static_cast<int>(*id)] = pps;
    return;
  }
  Sps sps;
  const auto profile = bits.Bits(8);
  bits.Bits(16);  // constraint flags and level
  const auto id = bits.Ue();
  if (!profile || !id) return;
  if (HighProfile(*profile)) {
    const auto chroma = bits.Ue();
    if (!chroma || *chroma > 3) return;
    sps.chromaArrayType = static_cast<int>(*chroma);
    if (*chroma == 3) sps.separateColourPlane = bits.Bit().value_or(0) != 0;
    // With planes coded separately each slice is like monochrome, so its weight table has no
    // chroma entries.
    if (sps.separateColourPlane) sps.chromaArrayType = 0;
    bits.Ue();   // bit_depth_luma_minus8
    bits.Ue();   // bit_depth_chroma_minus8
    bits.Bit();  // qpprime_y_zero_transform_bypass_flag
    if (bits.Bit().value_or(0)) {
      // Six 4x4 lists of 16 values come first, then the 8x8 lists of 64: two of them, or six for
      // 4:4:4.
      for (int i = 0; i < (*chroma == 3 ? 12 : 8); ++i) {
        if (bits.Bit().value_or(0) && !SkipScalingList(bits, i < 6 ? 16 : 64)) return;
      }
    }
  }
  const auto frameNum = bits.Ue();
  const auto pocType = bits.Ue();
  // Codes up to 12 plus 4 give field widths of 4 to 16 bits, which also keeps the shifts in
  // Renumbered within range.
  if (!frameNum || !pocType || *frameNum > 12 || *pocType > 2) return;
  sps.log2MaxFrameNum = static_cast<int>(*frameNum) + 4;
  sps.pocType = static_cast<int>(*pocType);
  if (sps.pocType == 0) {
    const auto lsb = bits.Ue();
    if (!lsb || *lsb > 12) return;
    sps.log2MaxPocLsb = static_cast<int>(*lsb) + 4;
  } else if (sps.pocType == 1) {
    sps.deltaPicOrderAlwaysZero = bits.Bit().value_or(0) != 0;
    bits.Se();
    bits.Se();
    const auto cycle = bits.Ue();
    if (!cycle || *cycle > 255) return;
    for (std::uint32_t i = 0; i < *cycle; ++i) bits.Se();
  }
  bits.Ue();   // max_num_ref_frames
  bits.Bit();  // gaps_in_frame_num_value_allowed_flag
  bits.Ue();   // pic_width_in_mbs_minus1
  bits.Ue();   // pic_height_in_map_units_minus1
  const auto frameMbsOnly = bits.Bit();
  if (!frameMbsOnly) return;
  // The last field a slice header depends on; the rest of the set is not read.
  sps.frameMbsOnly = *frameMbsOnly;
  sps_[static_cast<int>(*id)] = sps;
}

// Walks the header in its coded order, noting where the fields to be changed lie. Every field has
// to be passed over exactly, because one misjudged length shifts all that follow. The unit must
// not be empty; an unknown parameter set or an impossible value gives nothing.
std::optional<IdrJoin::Slice> IdrJoin::ReadSlice(Bytes unit) const {
  Slice s;
  s.refIdc = (unit[0] >> 5) & 3;
  s.type = unit[0] & 0x1f;
  s.rbsp = Payload(unit, 1, unit.size());
  BitReader bits(s.rbsp);
  const auto firstMb = bits.Ue();
  const auto sliceType = bits.Ue();
  const auto ppsId = bits.Ue();
  if (!firstMb || !sliceType || !ppsId || *sliceType > 9) return std::nullopt;
  const auto pps = pps_.find(static_cast<int>(*ppsId));
  if (pps == pps_.end()) return std::nullopt;
  const auto sps = sps_.find(pps->second.spsId);
  if (sps == sps_.end()) return std::nullopt;
  s.firstMb = *firstMb;
  s.sliceType = *sliceType;
  s.ppsId = *ppsId;
  s.pps = &pps->second;
  s.sps = &sps->second;
  const std::uint32_t kind = s.sliceType % 5;  // P, B, I, SP, SI
  const bool p = kind == 0 || kind == 3, b = kind == 1, intra = kind == 2 || kind == 4;
  if (s.sps->separateColourPlane) s.colourPlane = bits.Bits(2).value_or(0);
  s.frameNumAt = bits.Position();
  const auto frameNum = bits.Bits(s.sps->log2MaxFrameNum);
  if (!frameNum) return std::nullopt;
  s.frameNum = *frameNum;
  if (!s.sps->frameMbsOnly) {
    s.field = bits.Bit().value_or(0) != 0;
    if (s.field) bits.Bit();
  }
  if (s.type == kIdrUnit) bits.Ue();
  if (s.sps->pocType == 0) {
    s.pocLsbAt = bits.Position();
    const auto lsb = bits.Bits(s.sps->log2MaxPocLsb);
    if (!lsb) return std::nullopt;
    s.pocLsb = *lsb;
  }
  // AsIdr copies from here, having written the fields before this point itself.
  s.afterPocLsb = bits.Position();
  if (s.sps->pocType == 0 && s.pps->bottomFieldPicOrder && !s.field) bits.Se();
  if (s.sps->pocType == 1 && !s.sps->deltaPicOrderAlwaysZero) {
    bits.Se();
    if (s.pps->bottomFieldPicOrder && !s.field) bits.Se();
  }
  if (s.pps->redundantPicCount) bits.Ue();
  if (b) bits.Bit();  // direct_spatial_mv_pred_flag
  std::uint32_t refs[2] = {s.pps->refIdxDefault[0], s.pps->refIdxDefault[1]};
  if (p || b) {
    if (bits.Bit().value_or(0)) {
      refs[0] = bits.Ue().value_or(0);
      if (b) refs[1] = bits.Ue().value_or(0);
    }
  }
  for (int list = 0; !intra && list < (b ? 2 : 1); ++list) {
    if (!bits.Bit().value_or(0)) continue;  // ref_pic_list_modification_flag
    for (;;) {
      const auto idc = bits.Ue();
      if (!idc || *idc > 5) return std::nullopt;
      // 3 ends the list of changes; each other code carries one value.
      if (*idc == 3) break;
      bits.Ue();
    }
  }
  // Explicit weights only: a weightedBipred of 2 means implicit weights, which the decoder works
  // out without a table.
  if ((s.pps->weightedPred && p) || (s.pps->weightedBipred == 1 && b)) {
    bits.Ue();  // luma_log2_weight_denom
    if (s.sps->chromaArrayType != 0) bits.Ue();
    for (int list = 0; list < (b ? 2 : 1); ++list) {
      // refs holds the count less one, so 2 means three entries. The limit of 32 bounds the loop
      // when a damaged header gives a huge count.
      for (std::uint32_t i = 0; i <= refs[list] && i < 32; ++i) {
        if (bits.Bit().value_or(0)) {
          bits.Se();
          bits.Se();
        }
        if (s.sps->chromaArrayType != 0 && bits.Bit().value_or(0)) {
          // A weight and an offset for each of the two chroma parts.
          for (int k = 0; k < 4; ++k) bits.Se();
        }
      }
    }
  }
  if (s.refIdc != 0) {
    s.markingAt = bits.Position();
    if (s.type == kIdrUnit) {
      // An IDR has two plain flags here instead of a list of operations.
      bits.Bits(2);
    } else if ((s.adaptive = bits.Bit().value_or(0) != 0)) {
      for (;;) {
        const auto code = bits.Ue();
        if (!code || *code > 6) return std::nullopt;
        if (*code == 0) break;
        Slice::Operation operation;
        operation.code = *code;
        // Operation 3 names a picture and the long-term index it receives, 5 clears all references
        // and needs no argument, and the others take one.
        const int args = *code == 3 ? 2 : *code == 5 ? 0 : 1;
        for (int a = 0; a < args; ++a) operation.args.push_back(bits.Ue().value_or(0));
        s.operations.push_back(operation);
      }
    }
    s.markingEnd = bits.Position();
  }
  if (s.pps->cabac && !intra) bits.Ue();  // cabac_init_idc
  bits.Se();                              // slice_qp_delta
  if (kind == 3) bits.Bit();              // sp_for_switch_flag
  if (kind == 3 || kind == 4) bits.Se();  // slice_qs_delta
  if (s.pps->deblockingControl) {
    const auto disable = bits.Ue().value_or(0);
    if (disable != 1) {
      bits.Se();
      bits.Se();
    }
  }
  s.headerEnd = bits.Position();
  const auto stop = StopBit(s.rbsp);
  // A stop bit inside the header shows that the header was misread or the unit cut short.
  if (!stop || *stop < s.headerEnd) return std::nullopt;
  s.stop = *stop;
  s.dataAt = s.headerEnd;
  if (s.pps->cabac) {
    // The slice data starts on a byte, after ones.
    while (bits.Position() % 8 != 0) {
      // A zero among the alignment bits means the walk ended in the wrong place, so the slice is
      // given up rather than rewritten wrongly.
      if (bits.Bit().value_or(0) != 1) return std::nullopt;
    }
    s.dataAt = bits.Position();
  }
  return s;
}

// Every slice has to convert, since a picture cannot be an IDR in part. A picture that is one
// already gets false, as does a packet without slices. Parameter sets in the packet are remembered
// even when the answer is false.
bool IdrJoin::CanBecomeIdr(const AVPacket* pkt) {
  bool any = false;
  for (Bytes unit : NalUnits(par_, pkt)) {
    if (unit.empty()) continue;
    Absorb(unit);
    const int type = unit[0] & 0x1f;
    if (type == kIdrUnit) return false;
    if (type != kSliceUnit) continue;
    if (!AsIdr(unit)) return false;
    any = true;
  }
  return any;
}

std::optional<std::vector<std::uint8_t>> IdrJoin::AsIdr(Bytes unit) const {
  const auto s = ReadSlice(unit);
  // An I slice of a frame that is kept for reference: an IDR must be both.
  if (!s || s->refIdc == 0 || s->sliceType % 5 != 2 || s->field) return std::nullopt;
  BitWriter out;
  // The importance for reference is kept and the type becomes 5: a refIdc of 3 gives 0x65.
  out.Bits(static_cast<std::uint32_t>((s->refIdc << 5) | kIdrUnit), 8);
  out.Ue(s->firstMb);
  out.Ue(s->sliceType);
  out.Ue(s->ppsId);
  if (s->sps->separateColourPlane) out.Bits(s->colourPlane, 2);
  // Frame number and picture order start at 0 here; Renumbered subtracts this picture's old
  // numbers from later ones to match.
  out.Bits(0, s->sps->log2MaxFrameNum);
  if (!s->sps->frameMbsOnly) out.Bits(0, 1);  // field_pic_flag
  out.Ue(0);                                  // idr_pic_id
  if (s->sps->pocType == 0) out.Bits(0, s->sps->log2MaxPocLsb);
  CopyBits(s->rbsp, s->afterPocLsb, s->markingAt, out);
  // An IDR's marking says only to keep the earlier pictures' output and to take this one as
  // a short-term reference; the I picture's own operations name pictures the clip lacks.
  return Remarked(s->rbsp, s->markingEnd, s->headerEnd, s->dataAt, s->stop, s->pps->cabac, out,
                  [](BitWriter& w) { w.Bits(0, 2); });
}

std::optional<std::vector<std::uint8_t>> IdrJoin::Renumbered(Bytes unit) const {
  auto s = ReadSlice(unit);
  if (!s) return std::nullopt;
  const std::uint32_t maxFrameNum = 1u << s->sps->log2MaxFrameNum;
  // The numbers wrap, so the difference is taken modulo their range: with 4 bits, a base of 14 and
  // a frame number of 1, the result is (1 + 16 - 14) % 16 = 3.
  PutBitsAt(s->rbsp, s->frameNumAt, s->sps->log2MaxFrameNum,
            (s->frameNum + maxFrameNum - frameNumBase_ % maxFrameNum) % maxFrameNum);
  if (s->sps->pocType == 0) {
    const std::uint32_t maxLsb = 1u << s->sps->log2MaxPocLsb;
    PutBitsAt(s->rbsp, s->pocLsbAt, s->sps->log2MaxPocLsb,
              (s->pocLsb + maxLsb - pocLsbBase_ % maxLsb) % maxLsb);
  }
  // Operations on short-term references older than the join name pictures the clip lacks.
  std::vector<Slice::Operation> kept;
  for (const Slice::Operation& operation : s->operations) {
    const bool shortTerm = operation.code == 1 || operation.code == 3;
    // The argument is the distance back less one. With two references since the join, arguments 0
    // and 1 are kept and 2 is dropped.
    if (shortTerm && operation.args[0] + 1 > referencesSinceJoin_) continue;
    kept.push_back(operation);
  }
  std::vector<std::uint8_t> payload = {unit[0]};
  // With no operation dropped, the numbers were overwritten at their old width, so nothing has
  // moved and the payload can be used as it is.
  if (kept.size() == s->operations.size()) {
    payload.insert(payload.end(), s->rbsp.begin(), s->rbsp.end());
    return payload;
  }
  BitWriter out;
  // This copy already includes the new numbers, as they were written into rbsp above.
  CopyBits(s->rbsp, 0, s->markingAt, out);
  const std::vector<std::uint8_t> rbsp =
      Remarked(s->rbsp, s->markingEnd, s->headerEnd, s->dataAt, s->stop, s->pps->cabac, out,
               [&kept](BitWriter& w) {
                 w.Bits(1, 1);  // adaptive_ref_pic_marking_mode_flag
                 for (const Slice::Operation& operation : kept) {
                   w.Ue(operation.code);
                   for (std::uint32_t arg : operation.args) w.Ue(arg);
                 }
                 // 0 ends the list; with every operation dropped, it follows the flag directly.
                 w.Ue(0);
               });
  payload.insert(payload.end(), rbsp.begin(), rbsp.end());
  return payload;
}

// Expects the packets in decoding order, beginning with the picture to join at. The packet is
// replaced only once the new one is complete, so it stays as it was on failure.
bool IdrJoin::Rewrite(AVPacket* pkt, std::string& error) {
  if (done_) return true;
  std::vector<std::uint8_t> joined;
  bool changed = false;
  bool isReference = false;
  for (Bytes unit : NalUnits(par_, pkt)) {
    if (unit.empty()) continue;
    Absorb(unit);
    const int type = unit[0] & 0x1f;
    std::optional<std::vector<std::uint8_t>> payload;
    if (type == kIdrUnit) {
      // The source's own IDR: from here on it counts afresh by itself.
      done_ = true;
      return true;
    }
    if (type == kSliceUnit) {
      isReference = isReference || ((unit[0] >> 5) & 3) != 0;
      // started_ is set only after the whole packet, so each slice of the first picture goes
      // through AsIdr, not just the first.
      if (!started_) {
        const auto s = ReadSlice(unit);
        if (s) {
          frameNumBase_ = s->frameNum;
          pocLsbBase_ = s->pocLsb;
        }
      }
      std::optional<std::vector<std::uint8_t>> rbsp = !started_ ? AsIdr(unit) : Renumbered(unit);
      if (!rbsp) {
        error = "a copied picture's slice cannot be renumbered after the pictures encoded again";
        return false;
      }
      const std::vector<std::uint8_t> escaped = WithStartCode(*rbsp);
      joined.insert(joined.end(), escaped.begin(), escaped.end());
      changed = true;
      continue;
    }
    // Other units are carried over with start codes too, so the whole rewritten packet uses one
    // form.
    joined.insert(joined.end(), {0, 0, 0, 1});
    joined.insert(joined.end(), unit.begin(), unit.end());
  }
  started_ = true;
  // Counted after the picture is done, because its own operations can only name references before
  // it. The picture at the join counts as the first.
  if (isReference) ++referencesSinceJoin_;
  if (!changed) return true;
  PacketPtr rewritten = NewPacket();
  if (av_new_packet(rewritten.get(), static_cast<int>(joined.size())) < 0) {
    error = "out of memory";
    return false;
  }
  std::memcpy(rewritten->data, joined.data(), joined.size());
  // Timestamps, flags and side data must be copied before the old packet is released.
  av_packet_copy_props(rewritten.get(), pkt);
  av_packet_unref(pkt);
  av_packet_move_ref(pkt, rewritten.get());
  return true;
}

}  // namespace quillet::tools
