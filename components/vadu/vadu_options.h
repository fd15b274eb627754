// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The profile templates' encoder options (docs/encoder-options.md) turned into one ffmpeg
// run. Only that set is accepted: a template that asks for anything else is refused before
// ffmpeg starts, with a line that says what was wrong.
#include <string>
#include <string_view>
#include <vector>

namespace quillet::tools {

struct EncodePlan {
  bool videoCopy = false;
  bool audioCopy = false;
  std::vector<std::string> inputOptions;  // go before -i
  std::vector<std::string> videoOptions;  // encoder, rate control, tag, aspect
  std::vector<std::string> videoFilters;  // one -vf chain, in order
  std::string frameRate;                  // -r value; empty keeps the source's rate
  std::vector<std::string> audioOptions;
  std::string muxer;                      // -f value; empty: ffmpeg picks it by extension
  std::vector<std::string> muxerOptions;
  // ffmpeg's rm muxer labels every video stream RealVideo 1.0/2.0, so a copy into it is
  // only right when the source carries one of those.
  bool needsRealVideoSource = false;
  std::string videoCodec;  // our codec names (h264, opus...); empty for a copy
  std::string audioCodec;
  int sampleRate = 0;      // -srate, 0 when not given
  // A lossless copy of the whole file: every video, audio, subtitle and attachment stream,
  // the metadata and the chapters within the clip.
  bool keepAllStreams = false;
  // Filled once the source is known: which streams go in (empty: ffmpeg picks one of each),
  // and inputs after the source (a silent track).
  std::vector<std::string> streamMaps;
  std::vector<std::string> extraInputs;

  // The output side of the ffmpeg command line (without the file). A `scriptRate` above 0
  // delivers the picture at that constant rate before anything else (decode script input);
  // it has no effect on a copied video stream.
  std::vector<std::string> OutputArguments(double scriptRate) const;
};

// How many values follow a template option: 0 or 1, or -1 for a word that is none of ours.
int TemplateOptionValues(std::string_view option);

// Translates a filled template's words. False, with the reason in `error`, for anything
// outside the documented set: an unknown option, sub-option or value, an option given twice,
// a value out of range, or options that contradict each other.
bool TranslateTemplate(const std::vector<std::string>& words, EncodePlan& plan,
                       std::string& error);

// The muxer ffmpeg would choose for an output file name ("flv" for clip.flv); empty when
// we do not know it. Used where the template leaves the container to the extension.
std::string MuxerForFileName(std::string_view path);

}  // namespace quillet::tools
