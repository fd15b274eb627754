// SPDX-License-Identifier: GPL-3.0-or-later
#include "vadu_options.h"

#include <array>
#include <cstdio>
#include <charconv>
#include <map>
#include <optional>

namespace quillet::tools {
namespace {

// Turns the words of an encoding template into an EncodePlan, and that plan into the output half
// of an ffmpeg command line. TranslateTemplate first gathers the options into a map, then settles
// codecs, filters, rates and container in that order, because the later checks read what the
// earlier steps put into the plan. The first problem ends the work with false and a sentence in
// `error`, leaving the plan half filled. OutputArguments then joins the plan's parts in a fixed
// order, without changing the plan. The tables up front decide which names and values are
// accepted.
struct TemplateOption {
  std::string_view name;
  int values;
};

// The number is how many words follow the option. TranslateTemplate reads a value when it is
// exactly 1, so an option with two values needs new code there, not just an entry here. An option
// listed here but not handled further down would be accepted and have no effect.
constexpr TemplateOption kOptions[] = {
    {"-ovc", 1},     {"-oac", 1}, {"-lavcopts", 1}, {"-ffourcc", 1},
    {"-vf", 1},      {"-ofps", 1}, {"-srate", 1},   {"-channels", 1},
    {"-af", 1},      {"-of", 1},   {"-lavfopts", 1}, {"-mpegopts", 1},
    {"-idx", 0},
};

// Pairs the codec name a template uses with the encoder ffmpeg is asked for, so h264 becomes
// libx264.
struct Codec {
  std::string_view name;
  std::string_view encoder;
};

// The left-hand names are also compared as plain text further down (h264, hevc, av1, vp9,
// mpeg2video) and in kFourccs, so renaming one means changing those places as well.
constexpr Codec kVideoCodecs[] = {
    {"mpeg4", "mpeg4"},           {"h264", "libx264"},          {"msmpeg4", "msmpeg4"},
    {"wmv2", "wmv2"},             {"flv", "flv"},               {"mpeg1video", "mpeg1video"},
    {"mpeg2video", "mpeg2video"}, {"hevc", "libx265"},          {"av1", "libsvtav1"},
    {"vp9", "libvpx-vp9"},
};

constexpr Codec kAudioCodecs[] = {
    {"mp3", "libmp3lame"}, {"aac", "aac"}, {"ac3", "ac3"}, {"mp2", "mp2"}, {"wmav2", "wmav2"},
    {"opus", "libopus"},
};

// One output format: the name a template gives, the ffmpeg muxer behind it and the extra words
// that muxer needs. Option names and their values take separate entries, so six places hold three
// pairs. The xvcd entry uses all six and has no empty entry at its end; a fourth pair needs a
// larger array.
struct Container {
  std::string_view format;  // the value after format=
  std::string_view muxer;
  std::array<std::string_view, 6> options;  // ends at the first empty entry
};

// Several formats can share a muxer: wmv is written by asf, and m2ts is mpegts with one mode
// switched on. The checks on codec pairs look at the muxer, not at the format name.
constexpr Container kLavfFormats[] = {
    {"mp4", "mp4", {}}, {"ipod", "ipod", {}}, {"psp", "psp", {}}, {"mov", "mov", {}},
    {"3gp", "3gp", {}}, {"flv", "flv", {}},   {"asf", "asf", {}}, {"wmv", "asf", {}},
    {"rm", "rm", {}},
    {"matroska", "matroska", {}}, {"webm", "webm", {}}, {"mpegts", "mpegts", {}},
    {"m2ts", "mpegts", {"-mpegts_m2ts_mode", "1"}}, {"ogg", "ogg", {}},
};

// Formats for -of mpeg. Without -mpegopts TranslateTemplate takes the vob muxer, the same one
// mpeg2 names here.
constexpr Container kMpegFormats[] = {
    {"mpeg1", "mpeg", {}},
    {"mpeg2", "vob", {}},
    {"xvcd", "vcd", {"-muxrate", "1411200", "-packetsize", "2324", "-muxpreload", "0.44"}},
    {"xsvcd", "svcd", {"-packetsize", "2324"}},
    {"dvd", "dvd", {"-muxrate", "10080000", "-packetsize", "2048"}},
};

// The error text for -srate in TranslateTemplate spells this list out again, so a new rate belongs
// in both places.
constexpr int kSampleRates[] = {11025, 16000, 22050, 24000, 32000, 44100, 48000};

// What a -ffourcc tag claims the video is: a tag that names another codec would make
// players pick the wrong decoder.
struct FourccTag {
  std::string_view tag;
  // The template's codec name, not ffmpeg's encoder name: it is compared with the vcodec= value.
  std::string_view vcodec;
};
constexpr FourccTag kFourccs[] = {{"XVID", "mpeg4"}, {"DX50", "mpeg4"}, {"DIV3", "msmpeg4"}};

// Looks `key` up in a table whose entries have a `name`. The result points into the table itself,
// which lives as long as the program, so it may be kept; it is null when the name is unknown.
template <typename Table>
auto Find(const Table& table, std::string_view key) -> decltype(&table[0]) {
  for (const auto& entry : table) {
    if (entry.name == key) return &entry;
  }
  return nullptr;
}

// The same search for containers, whose key is `format` instead of `name`.
const Container* FindContainer(const auto& table, std::string_view format) {
  for (const Container& c : table) {
    if (c.format == format) return &c;
  }
  return nullptr;
}

// A whole decimal integer (an optional minus, then digits), nothing else.
std::optional<long> ParseInteger(std::string_view text) {
  // The length limit counts the minus too. Ten characters are more than the ranges below need, the
  // largest bound being 1000000.
  if (text.empty() || text.size() > 10 || text[0] == '+') return std::nullopt;
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and still reports success, so the end
  // has to be checked as well: "25x" reads as 25 but leaves the x, and is refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A plain decimal number such as 25, 29.97 or 25.000000.
std::optional<double> ParseDecimal(std::string_view text) {
  // Asking for a leading digit keeps out a minus, ".5", and the words "inf" and "nan", which
  // from_chars would otherwise accept.
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) return std::nullopt;
  double value = 0;
  // The fixed format knows no exponent: "1e2" stops at the e and is refused by the check on the
  // end.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads `text` as an integer within [low, high] or says why not.
bool IntegerIn(std::string_view what, std::string_view text, long low, long high, long& value,
               std::string& error) {
  // Both bounds are allowed values. `value` is written on success alone, so a caller's default
  // survives a refusal.
  const auto parsed = ParseInteger(text);
  if (!parsed) {
    error = std::string(what) + " must be a whole number, not \"" + std::string(text) + "\"";
    return false;
  }
  if (*parsed < low || *parsed > high) {
    error = std::string(what) + " " + std::string(text) + " is out of range (" +
            std::to_string(low) + " to " + std::to_string(high) + ")";
    return false;
  }
  value = *parsed;
  return true;
}

// Rounds a size down to an even number: 271 gives 270. The marker -3 would come out as -2, so
// callers sort that case out first.
long Even(long n) { return n - n % 2; }

// `-ofps`: N/M or a decimal number, above 0 and at most 120.
bool ValidFrameRate(std::string_view text) {
  double rate = 0;
  const std::size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    // Splits at the first slash: 30000/1001 gives about 29.97. A second slash stays in the
    // divisor's text and makes it fail to parse. Both parts must be above zero, which also rules
    // out dividing by zero.
    const auto num = ParseInteger(text.substr(0, slash));
    const auto den = ParseInteger(text.substr(slash + 1));
    if (!num || !den || *num <= 0 || *den <= 0) return false;
    rate = static_cast<double>(*num) / static_cast<double>(*den);
  } else {
    const auto value = ParseDecimal(text);
    if (!value) return false;
    rate = *value;
  }
  // The lower bound matters for the decimal form, where "0" parses without complaint.
  return rate > 0.0 && rate <= 120.0;
}

// One side of a scale size: 16 to 4096, or -3 for "keep the display shape".
bool ScaleSide(std::string_view what, std::string_view text, long& value, std::string& error) {
  // Tested before the range check, which would refuse -3 as below 16.
  if (text == "-3") {
    value = -3;
    return true;
  }
  return IntegerIn(what, text, 16, 4096, value, error);
}

// `-vf scale=W:H` or `-vf scale=W:H,expand=W2:H2`.
bool TranslateFilters(std::string_view text, std::vector<std::string>& filters,
                      std::string& error) {
  const std::string whole(text);
  // For text of the wrong shape. Sizes out of range and impossible combinations get messages of
  // their own below.
  auto refuse = [&] {
    error = "-vf " + whole + " is not supported (only scale=W:H and scale=W:H,expand=W:H)";
    return false;
  };
  std::string_view scale = text;
  std::string_view expand;
  // Only the first comma splits. With "scale=640:360,expand=640:480,x" the rest stays in the
  // expand height as "480,x", which then fails as a number.
  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    scale = text.substr(0, comma);
    expand = text.substr(comma + 1);
    if (expand.substr(0, 7) != "expand=") return refuse();
    expand.remove_prefix(7);
  }
  if (scale.substr(0, 6) != "scale=") return refuse();
  scale.remove_prefix(6);
  // Wants exactly one colon. Either side may still be empty here; the number check refuses that
  // afterwards.
  auto pair = [&](std::string_view sizes, std::string_view& first, std::string_view& second) {
    const std::size_t colon = sizes.find(':');
    if (colon == std::string_view::npos || sizes.find(':', colon + 1) != std::string_view::npos)
      return false;
    first = sizes.substr(0, colon);
    second = sizes.substr(colon + 1);
    return true;
  };
  std::string_view wText, hText;
  if (!pair(scale, wText, hText)) return refuse();
  long w = 0, h = 0;
  if (!ScaleSide("scale width", wText, w, error) || !ScaleSide("scale height", hText, h, error))
    return false;
  // Each free side is worked out from the other, so one of them has to be a real number.
  if (w == -3 && h == -3) {
    error = "-vf scale=-3:-3 leaves no size to keep the shape of";
    return false;
  }
  long padW = 0, padH = 0;
  // A view that was never assigned has a null pointer, which tells "no expand part" from "expand="
  // with nothing behind it. The latter has a pointer, goes in here and is refused for its missing
  // colon.
  if (expand.data() != nullptr) {
    std::string_view pwText, phText;
    if (!pair(expand, pwText, phText)) return refuse();
    if (!IntegerIn("expand width", pwText, 16, 4096, padW, error) ||
        !IntegerIn("expand height", phText, 16, 4096, padH, error))
      return false;
    // A free side cannot be compared, as its size depends on the source; the min() in the scale
    // expression holds it within the box instead.
    if ((w != -3 && padW < w) || (h != -3 && padH < h)) {
      error = "-vf " + whole + ": expand must not be smaller than the scaled picture";
      return false;
    }
    // Rounding after the comparison keeps the picture inside the box, since both are rounded down
    // alike: 641 in 641 becomes 640 in 640.
    padW = Even(padW);
    padH = Even(padH);
  }
  // 4:2:0 pictures need even sides; the free side follows the source's display shape and may
  // not outgrow the letter box (a source with non-square pixels could otherwise push it over).
  std::string filter;
  // Dividing by 2, truncating and doubling gives an even width: at height 240 a 16:9 source works
  // out at 426.67 and gets 426. The quotes go to ffmpeg with the text, because the comma in min()
  // would otherwise end the filter. `padW` is even by now, so the smaller of the two is even as
  // well.
  if (w == -3) {
    const std::string shaped = "trunc(oh*dar/2)*2";
    filter = "scale=w='" + (padW ? "min(" + std::to_string(padW) + "," + shaped + ")" : shaped) +
             "':h=" + std::to_string(Even(h));
  } else if (h == -3) {
    // The mirror case: width 640 with a 16:9 source gives height 360.
    const std::string shaped = "trunc(ow/dar/2)*2";
    filter = "scale=w=" + std::to_string(Even(w)) + ":h='" +
             (padH ? "min(" + std::to_string(padH) + "," + shaped + ")" : shaped) + "'";
  } else {
    filter = "scale=" + std::to_string(Even(w)) + ":" + std::to_string(Even(h));
  }
  filters.push_back(filter);
  // Zero means no expand was given, as an accepted one is at least 16. The offsets centre the
  // picture: 480x270 in a 480x320 box starts at 0:25.
  if (padW) {
    filters.push_back("pad=" + std::to_string(padW) + ":" + std::to_string(padH) +
                      ":(ow-iw)/2:(oh-ih)/2");
    // The free side was computed from the display shape, so the scaled picture has to be shown
    // with square pixels. OutputArguments looks for this exact text at the end of the list before
    // adding its own.
    filters.push_back("setsar=1");
  }
  return true;
}

// `-lavcopts`: key=value pairs separated by ':', each key once.
bool SplitSubOptions(std::string_view text, std::map<std::string, std::string>& subs,
                     std::string& error) {
  std::size_t begin = 0;
  // The `<=` lets a trailing colon be seen: "a=1:" leaves begin at 4, equal to the size, so one
  // more, empty item is read and refused. After the last item begin is one past the size and the
  // loop ends.
  while (begin <= text.size()) {
    std::size_t end = text.find(':', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(begin, end - begin);
    // Splits at the first equals sign; a further one becomes part of the value.
    const std::size_t equals = item.find('=');
    if (item.empty() || equals == std::string_view::npos || equals == 0 ||
        equals + 1 == item.size()) {
      error = "-lavcopts sub-option \"" + std::string(item) + "\" is not of the form name=value";
      return false;
    }
    const std::string key(item.substr(0, equals));
    // emplace leaves an existing entry alone and reports it, which is how a repeated key is
    // noticed.
    if (!subs.emplace(key, std::string(item.substr(equals + 1))).second) {
      error = "-lavcopts sub-option " + key + " is given twice";
      return false;
    }
    begin = end + 1;
  }
  return true;
}

// These two lists decide whether a key is known at all and which of -ovc copy and -oac copy rules
// it out. A new key needs an entry here and code that reads it, or it is accepted without effect.
constexpr std::string_view kVideoSubOptions[] = {
    "vcodec",      "vbitrate", "vqmin",  "keyint", "vrc_minrate", "vrc_maxrate",
    "vrc_buf_size", "vprofile", "vlevel", "aspect", "vcrf",        "vpreset"};
constexpr std::string_view kAudioSubOptions[] = {"acodec", "abitrate"};

bool IsOneOf(std::string_view key, const auto& names) {
  for (std::string_view n : names) {
    if (n == key) return true;
  }
  return false;
}

// Rate-control sub-options with their ranges and ffmpeg options; kbit/s become "Nk".
struct NumericSub {
  std::string_view key;
  long low;
  long high;
  std::string_view ffmpegOption;
  bool kilo;
};
// vbitrate=1500 becomes "-b:v 1500k" and keyint=250 becomes "-g 250". The options come out in this
// table's order, whatever order the template used.
constexpr NumericSub kVideoNumbers[] = {
    {"vbitrate", 16, 20000, "-b:v", true},       {"vqmin", 1, 31, "-qmin", false},
    {"keyint", 1, 600, "-g", false},             {"vrc_minrate", 16, 20000, "-minrate", true},
    {"vrc_maxrate", 16, 20000, "-maxrate", true}, {"vrc_buf_size", 16, 2000, "-bufsize", true},
};

// For h264 and hevc. The other two codecs that take vpreset, av1 and vp9, want a number.
constexpr std::string_view kNamedPresets[] = {"ultrafast", "superfast", "veryfast", "faster",
                                              "fast",      "medium",    "slow",     "slower",
                                              "veryslow"};

// `vcrf` (constant quality) and `vpreset` (speed), whose values depend on the encoder.
bool TranslateQualitySubs(const std::map<std::string, std::string>& subs,
                          const std::string& vcodec, std::vector<std::string>& out,
                          std::string& error) {
  // The two codecs that share the named presets and a vcrf scale ending at 51.
  const bool x26x = vcodec == "h264" || vcodec == "hevc";
  const bool modern = x26x || vcodec == "av1" || vcodec == "vp9";
  if (const auto it = subs.find("vcrf"); it != subs.end()) {
    if (!modern) {
      error = "vcrf applies to vcodec=h264, hevc, av1 and vp9 only";
      return false;
    }
    // TranslateVideoSubs has already put a given vbitrate into `out`, and for vp9 the "-b:v 0"
    // below would override it.
    if (subs.count("vbitrate")) {
      error = "vcrf and vbitrate cannot be used together";
      return false;
    }
    // The scales end at different values, so vcrf=55 passes for vp9 and is refused for h264.
    long crf = 0;
    if (!IntegerIn("vcrf", it->second, 0, x26x ? 51 : 63, crf, error)) return false;
    out.insert(out.end(), {"-crf", std::to_string(crf)});
    // libvpx reads -crf as a cap unless the bit rate is left open.
    if (vcodec == "vp9") out.insert(out.end(), {"-b:v", "0"});
  }
  if (const auto it = subs.find("vpreset"); it != subs.end()) {
    if (x26x) {
      if (!IsOneOf(it->second, kNamedPresets)) {
        error = "vpreset=" + it->second + " is not an x264/x265 preset (ultrafast ... veryslow)";
        return false;
      }
      out.insert(out.end(), {"-preset", it->second});
    } else if (vcodec == "av1") {
      // A number here, where a higher value means a faster encode; the same holds for vp9's speed
      // below.
      long preset = 0;
      if (!IntegerIn("vpreset", it->second, 0, 13, preset, error)) return false;
      out.insert(out.end(), {"-preset", std::to_string(preset)});
    } else if (vcodec == "vp9") {
      long speed = 0;
      if (!IntegerIn("vpreset", it->second, 0, 8, speed, error)) return false;
      out.insert(out.end(), {"-deadline", "good", "-cpu-used", std::to_string(speed)});
    } else {
      error = "vpreset applies to vcodec=h264, hevc, av1 and vp9 only";
      return false;
    }
  }
  return true;
}

// Reads the codec first, since the other sub-options are judged by it. The codec's name is also
// handed back in `vcodec`, which TranslateTemplate needs later for the -ffourcc and SVCD steps.
bool TranslateVideoSubs(const std::map<std::string, std::string>& subs, EncodePlan& plan,
                        std::string& vcodec, std::string& error) {
  const auto codecIt = subs.find("vcodec");
  if (codecIt == subs.end()) {
    error = "-ovc lavc needs a video codec (-lavcopts vcodec=...)";
    return false;
  }
  const Codec* codec = Find(kVideoCodecs, codecIt->second);
  if (!codec) {
    error = "unknown video codec vcodec=" + codecIt->second;
    return false;
  }
  vcodec = codecIt->second;
  plan.videoCodec = vcodec;
  auto& out = plan.videoOptions;
  // Without a fixed pixel format an encoder could take over the source's, such as 4:4:4 or ten
  // bits, which many players cannot show. This 4:2:0 format is also why the scale sizes are made
  // even.
  out.insert(out.end(), {"-c:v", std::string(codec->encoder), "-pix_fmt", "yuv420p"});
  // The encoders' own chatter would fill the log; their errors still come through.
  if (vcodec == "hevc") out.insert(out.end(), {"-x265-params", "log-level=error"});
  // VP9 spreads one picture over the cores only when asked to.
  if (vcodec == "vp9") out.insert(out.end(), {"-row-mt", "1"});
  for (const NumericSub& n : kVideoNumbers) {
    const auto it = subs.find(std::string(n.key));
    if (it == subs.end()) continue;
    long value = 0;
    if (!IntegerIn(n.key, it->second, n.low, n.high, value, error)) return false;
    out.insert(out.end(), {std::string(n.ffmpegOption),
                           std::to_string(value) + (n.kilo ? "k" : "")});
  }
  const bool h264 = vcodec == "h264";
  if (const auto it = subs.find("vprofile"); it != subs.end()) {
    if (!h264) {
      error = "vprofile applies to vcodec=h264 only";
      return false;
    }
    if (it->second != "baseline" && it->second != "main" && it->second != "high") {
      error = "vprofile=" + it->second + " is not supported (baseline, main, high)";
      return false;
    }
    out.insert(out.end(), {"-profile:v", it->second});
  }
  if (const auto it = subs.find("vlevel"); it != subs.end()) {
    if (!h264) {
      error = "vlevel applies to vcodec=h264 only";
      return false;
    }
    if (it->second != "30" && it->second != "31" && it->second != "41") {
      error = "vlevel=" + it->second + " is not supported (30, 31, 41)";
      return false;
    }
    // Puts the dot back: "41" becomes "4.1". This relies on the accepted levels being two digits
    // long.
    out.insert(out.end(), {"-level:v", it->second.substr(0, 1) + "." + it->second.substr(1)});
  }
  if (!TranslateQualitySubs(subs, vcodec, out, error)) return false;
  if (const auto it = subs.find("aspect"); it != subs.end()) {
    if (it->second != "4/3" && it->second != "16/9") {
      error = "aspect=" + it->second + " is not supported (4/3, 16/9)";
      return false;
    }
    // Templates write the shape with a slash because a colon separates sub-options; ffmpeg gets
    // the colon form. The word -aspect among the options also keeps OutputArguments from adding
    // setsar=1.
    out.insert(out.end(), {"-aspect", it->second == "4/3" ? "4:3" : "16:9"});
  }
  return true;
}

// Works like the video side. abitrate may be left out, and the encoder then uses its own default
// rate.
bool TranslateAudioSubs(const std::map<std::string, std::string>& subs, EncodePlan& plan,
                        std::string& error) {
  const auto codecIt = subs.find("acodec");
  if (codecIt == subs.end()) {
    error = "-oac lavc needs an audio codec (-lavcopts acodec=...)";
    return false;
  }
  const Codec* codec = Find(kAudioCodecs, codecIt->second);
  if (!codec) {
    error = "unknown audio codec acodec=" + codecIt->second;
    return false;
  }
  plan.audioCodec = codecIt->second;
  plan.audioOptions.insert(plan.audioOptions.end(), {"-c:a", std::string(codec->encoder)});
  if (const auto it = subs.find("abitrate"); it != subs.end()) {
    long value = 0;
    if (!IntegerIn("abitrate", it->second, 8, 640, value, error)) return false;
    plan.audioOptions.insert(plan.audioOptions.end(), {"-b:a", std::to_string(value) + "k"});
  }
  return true;
}

// `format=F` after -lavfopts or -mpegopts.
const Container* FormatOption(std::string_view option, std::string_view value,
                              const auto& table, std::string& error) {
  // A null result comes with `error` set on both ways out: a value not starting with "format=" and
  // a name the table does not have. "format=" with nothing behind it counts as an unknown name.
  if (value.substr(0, 7) != "format=") {
    error = std::string(option) + " " + std::string(value) + " is not supported (format=...)";
    return nullptr;
  }
  const Container* c = FindContainer(table, value.substr(7));
  if (!c) error = std::string(option) + " " + std::string(value) + ": unknown format";
  return c;
}

// What the newer codecs and containers accept together; ffmpeg would otherwise fail late, or
// write files that players refuse.
bool CheckModernPairs(EncodePlan& plan, bool channelsGiven, std::string& error) {
  // A copied stream is not checked against the container, since the template does not say what
  // codec the source holds.
  const bool encodeVideo = !plan.videoCopy;
  const bool encodeAudio = !plan.audioCopy;
  if (plan.muxer == "webm") {
    if (encodeVideo && plan.videoCodec != "vp9" && plan.videoCodec != "av1") {
      error = "format=webm carries vcodec=vp9 or av1 only, not " + plan.videoCodec;
      return false;
    }
    if (encodeAudio && plan.audioCodec != "opus") {
      error = "format=webm carries acodec=opus only, not " + plan.audioCodec;
      return false;
    }
  }
  // hevc belongs to this group despite the variable's name; an encode to hevc in webm has already
  // been refused above.
  const bool webmCodec = plan.videoCodec == "vp9" || plan.videoCodec == "av1" ||
                         plan.videoCodec == "hevc";
  // With -of lavf and no format= the muxer is still empty here, so these codecs need the container
  // named, even if the output's extension would tell it.
  if (encodeVideo && webmCodec && plan.muxer != "webm" && plan.muxer != "matroska" &&
      plan.muxer != "mp4" && plan.muxer != "mov") {
    error = "vcodec=" + plan.videoCodec + " needs format=matroska, webm, mp4 or mov";
    return false;
  }
  if (encodeAudio && plan.audioCodec == "opus") {
    // Needs the rate that TranslateTemplate took from -srate, so this function has to run after
    // that step. The common 44100 is among the rates refused.
    if (plan.sampleRate != 48000 && plan.sampleRate != 24000 && plan.sampleRate != 16000) {
      error = "acodec=opus needs -srate 48000, 24000 or 16000";
      return false;
    }
    if (!channelsGiven) {
      // libopus takes only some surround layouts; a stated channel count always works.
      error = "acodec=opus needs -channels";
      return false;
    }
  }
  // Apple's players open HEVC in MP4 or MOV only under the hvc1 tag.
  if (encodeVideo && plan.videoCodec == "hevc" && (plan.muxer == "mp4" || plan.muxer == "mov")) {
    // The other source of a -tag:v, -ffourcc, is accepted for AVI alone, so the two cannot meet.
    plan.videoOptions.insert(plan.videoOptions.end(), {"-tag:v", "hvc1"});
  }
  return true;
}

}  // namespace

// Unknown is -1 because 0 is a real answer: a known option that stands alone.
int TemplateOptionValues(std::string_view option) {
  for (const TemplateOption& known : kOptions) {
    if (known.name == option) return known.values;
  }
  return -1;
}

// Takes the template already split into words.
bool TranslateTemplate(const std::vector<std::string>& words, EncodePlan& plan,
                       std::string& error) {
  // Clears whatever an earlier translation left in the plan.
  plan = EncodePlan{};
  // Each option once, with where it stood (-lavfopts and -mpegopts must follow their -of).
  std::map<std::string, std::pair<std::string, std::size_t>> given;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const int values = TemplateOptionValues(word);
    if (values < 0) {
      error = word.rfind('-', 0) == 0 ? "unknown option " + word
                                      : "unexpected word \"" + word + "\" in the template";
      return false;
    }
    if (given.count(word)) {
      error = "option " + word + " is given twice";
      return false;
    }
    std::string value;
    if (values == 1) {
      // The next word is taken as the value whatever it looks like, even if it starts with a
      // minus, which "-af" and friends may need to report properly. An empty word counts as
      // missing.
      if (i + 1 >= words.size() || words[i + 1].empty()) {
        error = "option " + word + " needs a value";
        return false;
      }
      value = words[++i];
    }
    // For an option with a value, `i` already stands on that value. In "-of lavf -lavfopts
    // format=mp4" the places are 1 and 3, which still shows which came first.
    given[word] = {value, i};
  }
  auto has = [&](const char* option) { return given.count(option) != 0; };
  // Looking up an absent option would insert it with an empty value, and has() would then say it
  // was given. Ask has() first.
  auto valueOf = [&](const char* option) -> const std::string& { return given[option].first; };

  // Both modes must be stated; there is no default for either.
  for (const char* mode : {"-ovc", "-oac"}) {
    if (!has(mode)) {
      error = std::string("the template gives no ") + mode + " (lavc or copy)";
      return false;
    }
    if (valueOf(mode) != "lavc" && valueOf(mode) != "copy") {
      error = std::string(mode) + " " + valueOf(mode) + " is not supported (lavc or copy)";
      return false;
    }
  }
  plan.videoCopy = valueOf("-ovc") == "copy";
  plan.audioCopy = valueOf("-oac") == "copy";

  std::map<std::string, std::string> subs;
  if (has("-lavcopts") && !SplitSubOptions(valueOf("-lavcopts"), subs, error)) return false;
  bool anyVideoSub = false;
  bool anyAudioSub = false;
  // An unknown key is refused even when both streams are copied. The two flags let the copy
  // branches below refuse keys that would have no effect.
  for (const auto& [key, value] : subs) {
    if (IsOneOf(key, kVideoSubOptions)) {
      anyVideoSub = true;
    } else if (IsOneOf(key, kAudioSubOptions)) {
      anyAudioSub = true;
    } else {
      error = "unknown -lavcopts sub-option " + key;
      return false;
    }
  }

  // Stays empty with -ovc copy.
  std::string vcodec;
  if (plan.videoCopy) {
    if (anyVideoSub) {
      error = "-ovc copy does not encode, so -lavcopts must not set video sub-options";
      return false;
    }
    for (const char* option : {"-vf", "-ofps", "-ffourcc"}) {
      if (has(option)) {
        error = std::string(option) + " needs an encode; it cannot go with -ovc copy";
        return false;
      }
    }
    plan.videoOptions = {"-c:v", "copy"};
  } else if (!TranslateVideoSubs(subs, plan, vcodec, error)) {
    return false;
  }

  if (plan.audioCopy) {
    if (anyAudioSub) {
      error = "-oac copy does not encode, so -lavcopts must not set audio sub-options";
      return false;
    }
    for (const char* option : {"-srate", "-channels", "-af"}) {
      if (has(option)) {
        error = std::string(option) + " needs an encode; it cannot go with -oac copy";
        return false;
      }
    }
    plan.audioOptions = {"-c:a", "copy"};
  } else if (!TranslateAudioSubs(subs, plan, error)) {
    return false;
  }

  if (has("-vf") && !TranslateFilters(valueOf("-vf"), plan.videoFilters, error)) return false;
  if (has("-ofps")) {
    if (!ValidFrameRate(valueOf("-ofps"))) {
      error = "-ofps " + valueOf("-ofps") +
              " is not a frame rate (N/M or a number above 0 and at most 120)";
      return false;
    }
    // Kept as text, so that 30000/1001 reaches ffmpeg as the exact fraction.
    plan.frameRate = valueOf("-ofps");
  }
  if (has("-srate")) {
    long rate = 0;
    // The wide range is a first screen that yields a number; the list of rates decides.
    if (!IntegerIn("-srate", valueOf("-srate"), 1, 1000000, rate, error)) return false;
    bool known = false;
    for (int r : kSampleRates) known = known || r == rate;
    if (!known) {
      error = "-srate " + valueOf("-srate") +
              " is not supported (11025, 16000, 22050, 24000, 32000, 44100, 48000)";
      return false;
    }
    plan.audioOptions.insert(plan.audioOptions.end(), {"-ar", std::to_string(rate)});
    // Stored a second time as a number for the opus check in CheckModernPairs.
    plan.sampleRate = static_cast<int>(rate);
  }
  if (has("-channels")) {
    long channels = 0;
    if (!IntegerIn("-channels", valueOf("-channels"), 1, 2, channels, error)) return false;
    plan.audioOptions.insert(plan.audioOptions.end(), {"-ac", std::to_string(channels)});
  }
  if (has("-af")) {
    const std::string& af = valueOf("-af");
    if (af.rfind("volume=", 0) != 0) {
      error = "-af " + af + " is not supported (only volume=DB)";
      return false;
    }
    long db = 0;
    if (!IntegerIn("-af volume", std::string_view(af).substr(7), -16, 16, db, error)) return false;
    // volume=0 is valid but changes nothing, so no filter is added for it.
    if (db != 0) {
      plan.audioOptions.insert(plan.audioOptions.end(),
                               {"-af", "volume=" + std::to_string(db) + "dB"});
    }
  }

  // The container.
  const Container* container = nullptr;
  if (has("-lavfopts") || has("-mpegopts")) {
    const char* option = has("-lavfopts") ? "-lavfopts" : "-mpegopts";
    const char* wanted = has("-lavfopts") ? "lavf" : "mpeg";
    if (has("-lavfopts") && has("-mpegopts")) {
      error = "-lavfopts and -mpegopts cannot be used together";
      return false;
    }
    // has("-of") stands first so that the lookups behind it do not insert an empty -of. The
    // comparison of places refuses "-lavfopts format=mp4 -of lavf".
    if (!has("-of") || valueOf("-of") != wanted || given["-of"].second > given[option].second) {
      error = std::string(option) + " is only accepted after -of " + wanted;
      return false;
    }
    container = has("-lavfopts") ? FormatOption(option, valueOf(option), kLavfFormats, error)
                                 : FormatOption(option, valueOf(option), kMpegFormats, error);
    if (!container) return false;
  }
  // A template without -of makes an AVI.
  const std::string of = has("-of") ? valueOf("-of") : "avi";
  if (of == "avi") {
    plan.muxer = "avi";
  } else if (of == "lavf") {
    if (container) plan.muxer = container->muxer;  // else: by the output's extension
  } else if (of == "mpeg") {
    plan.muxer = container ? container->muxer : "vob";
  } else {
    error = "-of " + of + " is not a supported container (avi, lavf, mpeg)";
    return false;
  }
  if (container) {
    for (std::string_view o : container->options) {
      if (o.empty()) break;
      plan.muxerOptions.emplace_back(o);
    }
    // The SVCD standard wants the picture offset for the players' pan-scan.
    if (container->format == "xsvcd" && !plan.videoCopy && vcodec == "mpeg2video") {
      plan.videoOptions.insert(plan.videoOptions.end(), {"-scan_offset:v", "1"});
    }
  }
  // No entry in the container tables names the avi muxer, so muxerOptions is still empty and the
  // assignment drops nothing.
  if (plan.muxer == "avi") {
    // AVI has no timestamps, only frame slots. Shifting everything by the audio encoder's
    // priming (MP3 starts slightly before zero) would leave an empty slot after the first
    // picture: one frame too long, and the pictures one frame late.
    plan.muxerOptions = {"-avoid_negative_ts", "disabled"};
  }
  if (plan.muxer == "rm") {
    if (!plan.videoCopy) {
      error = "format=rm can only carry RealVideo copied from the source (-ovc copy)";
      return false;
    }
    // The template cannot tell what the source holds, so the demand is recorded in the plan.
    plan.needsRealVideoSource = true;
  }

  if (plan.videoCopy && plan.audioCopy) plan.keepAllStreams = true;
  // Has to follow the codec, -srate and container steps, whose results it compares.
  if (!CheckModernPairs(plan, has("-channels"), error)) return false;

  if (has("-ffourcc")) {
    const std::string& tag = valueOf("-ffourcc");
    const FourccTag* named = nullptr;
    // The tag must match in upper and lower case as well: "xvid" is not found.
    for (const FourccTag& f : kFourccs) {
      if (f.tag == tag) named = &f;
    }
    if (!named) {
      error = "-ffourcc " + tag + " is not supported (XVID, DX50, DIV3)";
      return false;
    }
    if (plan.muxer != "avi") {
      error = "-ffourcc only applies to AVI output";
      return false;
    }
    // -ffourcc with -ovc copy was refused earlier, so `vcodec` holds a name here.
    if (named->vcodec != vcodec) {
      error = "-ffourcc " + tag + " does not name the " + vcodec + " video being made";
      return false;
    }
    plan.videoOptions.insert(plan.videoOptions.end(), {"-tag:v", tag});
  }
  if (has("-idx")) {
    // The AVI's index may be missing: make up timestamps from the stream order.
    plan.inputOptions = {"-fflags", "+genpts"};
  }
  return true;
}

// Builds the words that belong before the output's name, since ffmpeg applies such options to the
// output that follows them. A `scriptRate` above 0 fixes the rate of an encoded picture ahead of
// the other filters. Input options are not included.
std::vector<std::string> EncodePlan::OutputArguments(double scriptRate) const {
  std::vector<std::string> args;
  // The question marks let a source lack a kind of stream without failing. The general "-c copy"
  // covers subtitles and attachments, which have no codec option of their own in the plan.
  if (keepAllStreams) {
    // Data streams (time codes, camera telemetry) are left out: muxers often cannot write
    // them back, and no player needs them.
    args = {"-map", "0:v?", "-map", "0:a?", "-map", "0:s?", "-map", "0:t?",
            "-map_metadata", "0", "-map_chapters", "0", "-c", "copy"};
  } else {
    // TranslateTemplate does not fill these. With none set, ffmpeg chooses the streams itself.
    args = streamMaps;
  }
  args.insert(args.end(), videoOptions.begin(), videoOptions.end());
  // A copy, so that the additions below do not pile up in the plan when this is called again.
  std::vector<std::string> filters = videoFilters;
  if (scriptRate > 0.0 && !videoCopy) {
    char rate[32];
    // Six significant digits: 23.976024 becomes "fps=23.976" and 25 becomes "fps=25".
    std::snprintf(rate, sizeof rate, "fps=%.6g", scriptRate);
    filters.insert(filters.begin(), rate);
  }
  // A new rate by the filter: each output frame shows the source frame nearest its time, so
  // the picture stays within half a frame of the sound (-r alone keeps the first frames and
  // drifts by more than a frame).
  if (!frameRate.empty() && !videoCopy) filters.push_back("fps=" + frameRate);
  // Square pixels unless the template set a display aspect of its own (-aspect): a scale
  // keeps the source's shape by changing the pixels' shape, which players then stretch.
  bool aspectGiven = false;
  for (const std::string& o : videoOptions) aspectGiven = aspectGiven || o == "-aspect";
  // Applies without any -vf too, giving "-vf setsar=1". If a rate filter was added after an
  // expand, the last entry is no longer setsar=1 and it is set again, which changes nothing.
  if (!videoCopy && !aspectGiven && (filters.empty() || filters.back() != "setsar=1")) {
    filters.push_back("setsar=1");
  }
  if (!filters.empty()) {
    std::string chain;
    // ffmpeg runs the chain from left to right. scale=640:360 with -ofps 25 gives
    // "scale=640:360,fps=25,setsar=1".
    for (const std::string& f : filters) chain += (chain.empty() ? "" : ",") + f;
    args.insert(args.end(), {"-vf", chain});
  }
  // A stated rate is kept to the frame: containers with timestamps of their own (Matroska,
  // WebM) would otherwise drop repeated pictures and keep a variable rate.
  if (!frameRate.empty()) args.insert(args.end(), {"-r", frameRate, "-fps_mode", "cfr"});
  args.insert(args.end(), audioOptions.begin(), audioOptions.end());
  // Subtitle and data streams have no place in an encoded clip, and some containers refuse
  // them.
  if (!keepAllStreams) args.insert(args.end(), {"-sn", "-dn"});
  // A silent track made up for a source without sound would never end by itself.
  if (!extraInputs.empty()) args.push_back("-shortest");
  // An empty muxer leaves the choice to ffmpeg, which goes by the output's extension.
  if (!muxer.empty()) args.insert(args.end(), {"-f", muxer});
  args.insert(args.end(), muxerOptions.begin(), muxerOptions.end());
  return args;
}

// Gives the muxer for a file's extension, or an empty string when there is no extension or an
// unknown one. It names the muxer alone: m2ts yields mpegts without the extra option that
// format=m2ts adds.
std::string MuxerForFileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/clip" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot + 1));
  // Lowers ASCII letters by hand, so the result does not depend on the locale: "MP4" is found as
  // "mp4".
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  static const std::map<std::string, std::string, std::less<>> kByExtension = {
      {"avi", "avi"}, {"mp4", "mp4"}, {"m4v", "mp4"}, {"mov", "mov"}, {"qt", "mov"},
      {"3gp", "3gp"}, {"3g2", "3g2"}, {"flv", "flv"}, {"asf", "asf"}, {"wmv", "asf"},
      {"mpg", "mpeg"}, {"mpeg", "mpeg"}, {"vob", "vob"}, {"rm", "rm"}, {"mkv", "matroska"},
      {"webm", "webm"}, {"ts", "mpegts"}, {"m2ts", "mpegts"}, {"mts", "mpegts"},
      {"ogg", "ogg"}, {"ogv", "ogg"},
  };
  const auto it = kByExtension.find(ext);
  return it == kByExtension.end() ? std::string() : it->second;
}

}  // namespace quillet::tools
