// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/command_builder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/ascii_case.h"
#include "core/format_text.h"
#include "engine/command_line.h"
#include "engine/copy_containers.h"
#include "core/copy_cut_mode.h"
#include "protocol/decode_script.h"

namespace quillet {

namespace {

// Every occurrence, scanning on after each inserted value so a value that happens to hold
// the placeholder's text cannot make this loop.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  std::size_t pos = 0;
  while ((pos = text.find(placeholder, pos)) != std::string::npos) {
    text.replace(pos, placeholder.size(), value);
    pos += value.size();
  }
}

bool Contains(std::string_view text, std::string_view piece) {
  return text.find(piece) != std::string_view::npos;
}

// The number at the start of a list entry; anything that is not one reads as 0. Parsed
// without the C library's locale, which the desktop may have set to a decimal comma.
double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return value;
}

struct NtscRate {
  double rate;
  const char* text;
  double exact;
};
constexpr NtscRate kNtscRates[] = {
    {14.985, " 15000/1001", 15000.0 / 1001},
    {23.976, " 24000/1001", 24000.0 / 1001},
    {29.97, " 30000/1001", 30000.0 / 1001},
};

std::string FrameRateValue(std::string_view entry, double sourceFrameRate) {
  double v = LeadingNumber(entry);
  if (v < 0.1) v = sourceFrameRate;
  for (const NtscRate& r : kNtscRates) {
    if (v > r.rate - 0.001 && v < r.rate + 0.001) return r.text;
  }
  return FormatText(" %f", v);
}

// The command template the choices pick.
std::string_view ChosenTemplate(const OutputProfile& profile, const ProfileChoice& choice) {
  const char* chosen = profile.command1;
  if (IsAviProfile(profile)) {
    if (choice.video_codec != 0) chosen = profile.command2;
  } else if (IsDiscProfile(profile)) {
    if (choice.video_tvtype != 0) chosen = profile.command2;
  }
  return std::string_view(chosen, ::strnlen(chosen, sizeof(profile.command1)));
}

std::string SizeValue(const OutputProfile& profile, const ProfileChoice& choice,
                      const SourceFacts& source) {
  int w = NumberAt(profile.video_width, choice.video_size);
  int h = NumberAt(profile.video_height, choice.video_size);
  if ((w == 0 || h == 0) && !IsDiscProfile(profile)) {
    return FormatText("%d:%d", source.videoWidth, source.videoHeight);
  }
  if (w == 1 || h == 1) {
    w = choice.custom_width;
    h = choice.custom_height;
  }
  if (choice.video_letterbox == 0) return FormatText("%d:%d", w, h);

  // A shape that cannot be computed (a zero height on either side) counts as "not wider",
  // which scales to the target width.
  const bool targetWider =
      h > 0 && source.videoHeight > 0 &&
      static_cast<double>(w) / h >
          static_cast<double>(source.videoWidth) / source.videoHeight;
  if (targetWider) return FormatText("-3:%d,expand=%d:%d", h, w, h);
  return FormatText("%d:-3,expand=%d:%d", w, w, h);
}

// Disc frames have a fixed size that the player shows at the disc's display shape (4:3 for
// a VCD, 4:3 or 16:9 for SVCD and DVD), whatever its pixel count. A source of another shape
// keeps its own: scaled to the part of the frame that matches it, the rest padded black.
// Returns the template unchanged when it scales to no fixed size or the shapes agree.
std::string KeepShapeOnDisc(std::string command, double discShape, int sourceWidth,
                            int sourceHeight) {
  constexpr std::string_view kScale = "-vf scale=";
  const std::size_t at = command.find(kScale);
  if (at == std::string::npos || sourceWidth <= 0 || sourceHeight <= 0) return command;
  const std::size_t sizeAt = at + kScale.size();
  const std::size_t end = command.find_first_of(" ,", sizeAt);
  const std::string size = command.substr(sizeAt, end == std::string::npos ? end : end - sizeAt);
  int w = 0, h = 0;
  char rest = 0;
  if (std::sscanf(size.c_str(), "%d:%d%c", &w, &h, &rest) != 2 || w <= 0 || h <= 0) return command;
  if (end != std::string::npos && command[end] == ',') return command;  // shaped already

  const double sourceShape = static_cast<double>(sourceWidth) / sourceHeight;
  const auto even = [](double v) { return std::max(16, static_cast<int>(std::lround(v / 2.0)) * 2); };
  int scaledW = w, scaledH = h;
  if (sourceShape > discShape * 1.01) {
    scaledH = std::min(h, even(h * discShape / sourceShape));   // letter box
  } else if (sourceShape < discShape / 1.01) {
    scaledW = std::min(w, even(w * sourceShape / discShape));   // pillar box
  } else {
    return command;
  }
  command.replace(sizeAt, size.size(),
                  FormatText("%d:%d,expand=%d:%d", scaledW, scaledH, w, h));
  return command;
}

}  // namespace

CommandInputs CommandInputs::From(const Job& job, const std::string& regionName,
                                  const std::string& tempFolder) {
  return {*job.Profile(), job.choice,     job.decodeEngine, job.volume,
          job.sourcePath, job.source,     regionName,       tempFolder};
}

std::string EncoderCommandBuilder::BuildCommandLine(const ClipJob& clip, int mode) {
  const OutputProfile& profile = in_.profile;
  const ProfileChoice& choice = in_.choice;
  const SourceFacts& source = in_.source;

  // Videos that only the system decoder opens reach the encoder through the decode script,
  // written anew each time so it names the current source.
  std::string input = in_.sourcePath;
  const int engine = in_.decodeEngine;
  if (!(engine == 1 || (engine == 0 && !source.loadedViaScript))) {
    WriteDecodeScript(in_.sourcePath, in_.tempFolder, scriptPath_);
    input = scriptPath_;
  }

  // Paths are escaped so that each arrives as one unchanged argument after splitting.
  std::string line =
      FormatText(" -sfm %s \"%s\"", in_.regionName.c_str(), EscapeQuoted(input).c_str());

  // Microseconds: a clip's bounds must fall between the same two frames as planned (tenths
  // of a second repeat or lose a frame at every boundary).
  if (mode == kSplitEveryMegabytes) {
    line += FormatText(" -ss %.6f -endpos %dmb", clip.startSeconds, clip.sizeLimitMB);
  } else {
    line += FormatText(" -ss %.6f -endpos %.6f", clip.startSeconds, clip.lengthSeconds);
  }
  if (IsOriginalProfile(profile)) {
    line += FormatText(" -cut %s", CopyCutWord(CopyCutFromSetting(choice.copy_cut)));
  }
  if (in_.decodeThreads > 0) line += FormatText(" -threads %d", in_.decodeThreads);

  std::string command(ChosenTemplate(profile, choice));

  ReplaceAll(command, "__video_codec__", ListEntry(profile.video_codec, choice.video_codec));
  ReplaceAll(command, "__video_bitrate__",
             FormatText("%d", NumberAt(profile.video_bitrate, choice.video_quality)));
  ReplaceAll(command, "__audio_bitrate__",
             FormatText("%d", NumberAt(profile.audio_bitrate, choice.audio_quality)));
  ReplaceAll(command, "__vqscale__",
             FormatText("%d", NumberAt(profile.video_qscale, choice.video_quality)));
  ReplaceAll(command, "__audio_codec__",
             LowerAscii(ListEntry(profile.audio_codec, choice.audio_codec)));
  ReplaceAll(command, "__audio_sample__",
             ListEntry(profile.audio_sample, choice.audio_sample).substr(0, 5));
  ReplaceAll(command, "__volume__", FormatText("%d", 2 * in_.volume - 16));

  const std::string_view aspect = ListEntry(profile.video_aspect, choice.video_aspect);
  if (Contains(aspect, "4:3")) {
    ReplaceAll(command, "__video_aspect__", "4/3");
  } else if (Contains(aspect, "16:9")) {
    ReplaceAll(command, "__video_aspect__", "16/9");
  } else {
    ReplaceAll(command, ":aspect=__video_aspect__", "");
  }

  ReplaceAll(command, "__video_frame__",
             FrameRateValue(ListEntry(profile.video_frame, choice.video_frame),
                            source.frameRate));
  ReplaceAll(command, "__video_size__", SizeValue(profile, choice, source));
  if (IsDiscProfile(profile) && choice.video_letterbox != 0) {
    command = KeepShapeOnDisc(std::move(command), Contains(aspect, "16:9") ? 16.0 / 9.0 : 4.0 / 3.0,
                              source.videoWidth, source.videoHeight);
  }
  ReplaceAll(command, "__output_format__",
             FormatText(" %s", OutputFormatOption(in_.sourcePath).c_str()));

  line += FormatText(" %s", command.c_str());
  line += FormatText(" -o \"%s\"", EscapeQuoted(clip.outputPath).c_str());
  return line;
}

double OutputFrameRate(const OutputProfile& profile, const ProfileChoice& choice,
                       double sourceFrameRate) {
  // The tool sets the rate by -ofps, a value of the template's own or the chosen entry.
  const std::string_view command = ChosenTemplate(profile, choice);
  constexpr std::string_view kRateOption = "-ofps ";
  const std::size_t at = command.find(kRateOption);
  if (at == std::string_view::npos) return sourceFrameRate;
  const std::size_t from = at + kRateOption.size();
  const std::string_view value = command.substr(from, command.find(' ', from) - from);
  double v = 0.0;
  if (Contains(value, "__video_frame__")) {
    v = LeadingNumber(ListEntry(profile.video_frame, choice.video_frame));
    if (v < 0.1) return sourceFrameRate;
    for (const NtscRate& r : kNtscRates) {
      if (v > r.rate - 0.001 && v < r.rate + 0.001) return r.exact;
    }
    return v;
  }
  const std::size_t slash = value.find('/');
  v = LeadingNumber(value.substr(0, slash));
  if (slash != std::string_view::npos) {
    const double den = LeadingNumber(value.substr(slash + 1));
    v = den > 0.0 ? v / den : 0.0;
  }
  return v > 0.0 ? v : sourceFrameRate;
}

std::string OutputFormatOption(const std::string& sourcePath) {
  return CopyContainerFor(sourcePath).option;
}

}  // namespace quillet
