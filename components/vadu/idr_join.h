// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An H.264 copy that follows pictures encoded again must begin at an IDR: only there does the
// decoder let go of the encoded pictures it holds and count frames and showing order afresh
// (elsewhere it takes the copied pictures for later ones of the encoded stream and breaks
// them). An I picture that decodes on its own but is no IDR, with no picture shown before it
// that comes after it, is made one: its slices are marked IDR, and the pictures after it, up
// to the source's next IDR, count their frame numbers and showing order from it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "nal_units.h"

namespace quillet::tools {

// Whether an H.264 access unit is a picture others may refer to (its slices' nal_ref_idc).
bool IsReferencePicture(const AVCodecParameters* par, const AVPacket* pkt);

class IdrJoin {
 public:
  // Takes the stream's parameter sets from `par` (its avcC or its start-code headers).
  explicit IdrJoin(const AVCodecParameters* par);

  // Whether the access unit, as the stream holds it, can be made an IDR: every slice an I
  // slice of a whole frame that others refer to, under parameter sets this follows.
  bool CanBecomeIdr(const AVPacket* pkt);

  // The next copied access unit, from the join on, in start-code form: the first is made an
  // IDR, those after it renumbered until the source's own next IDR, which ends the work.
  // False when a unit cannot be followed (nothing is changed then).
  bool Rewrite(AVPacket* pkt, std::string& error);

 private:
  struct Sps {
    int log2MaxFrameNum = 4;
    int pocType = 0;
    int log2MaxPocLsb = 4;
    bool deltaPicOrderAlwaysZero = false;
    bool frameMbsOnly = true;
    bool separateColourPlane = false;
    int chromaArrayType = 1;
  };
  struct Pps {
    int spsId = 0;
    bool cabac = false;
    bool bottomFieldPicOrder = false;
    bool redundantPicCount = false;
    bool deblockingControl = false;
    std::uint32_t refIdxDefault[2] = {0, 0};  // num_ref_idx_lX_default_active_minus1
    bool weightedPred = false;
    std::uint32_t weightedBipred = 0;
  };
  struct Slice;

  void Absorb(Bytes unit);
  std::optional<Slice> ReadSlice(Bytes unit) const;
  std::optional<std::vector<std::uint8_t>> AsIdr(Bytes unit) const;
  std::optional<std::vector<std::uint8_t>> Renumbered(Bytes unit) const;

  const AVCodecParameters* par_;
  std::map<int, Sps> sps_;
  std::map<int, Pps> pps_;
  bool started_ = false;
  bool done_ = false;
  std::uint32_t frameNumBase_ = 0;
  std::uint32_t pocLsbBase_ = 0;
  // Reference pictures since the join, the IDR made included: the short-term references a
  // picture's marking may name; older ones are the source's, which the clip does not hold.
  std::uint32_t referencesSinceJoin_ = 0;
};

}  // namespace quillet::tools
