// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/probe_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string_view>

namespace quillet::media {
namespace {

using Fields = std::map<std::string, std::string>;

// ffprobe's flat writer quotes strings and escapes '"', '\\', '`' and '$' with a backslash.
std::string Unquote(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    // The step past a backslash is taken only while the next character lies before the closing
    // quote. The six characters "a\"b" give a"b.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    text.push_back(value[i]);
  }
  return text;
}

// The fallback stands for a key that is absent, empty, N/A, without a leading number or not
// finite, so callers need no check of their own and no NaN reaches their casts to int.
double Number(const Fields& f, const std::string& key, double fallback = 0.0) {
  const auto it = f.find(key);
  if (it == f.end() || it->second.empty() || it->second == "N/A") return fallback;
  char* end = nullptr;
  const double value = std::strtod(it->second.c_str(), &end);
  return end == it->second.c_str() || !std::isfinite(value) ? fallback : value;
}

std::string Text(const Fields& f, const std::string& key) {
  const auto it = f.find(key);
  return it == f.end() || it->second == "N/A" ? std::string() : it->second;
}

StreamFields StreamFrom(const Fields& f) {
  StreamFields s;
  s.type = Text(f, "codec_type");
  s.codec = Text(f, "codec_name");
  s.profile = Text(f, "profile");
  s.pixelFormat = Text(f, "pix_fmt");
  s.fieldOrder = Text(f, "field_order");
  s.width = static_cast<int>(Number(f, "width"));
  s.height = static_cast<int>(Number(f, "height"));
  s.sampleAspect = Text(f, "sample_aspect_ratio");
  s.frameRate = Text(f, "r_frame_rate");
  s.averageRate = Text(f, "avg_frame_rate");
  s.channels = static_cast<int>(Number(f, "channels"));
  s.sampleRate = static_cast<int>(Number(f, "sample_rate"));
  s.duration = std::max(0.0, Number(f, "duration"));
  s.isDefault = Text(f, "disposition.default") == "1";
  s.attachedPicture = Text(f, "disposition.attached_pic") == "1";
  for (const auto& [key, value] : f) {
    // The key carries a list position in its middle, as in side_data_list.side_data.0.rotation, so
    // only its two ends are compared; the first match in key order counts.
    if (key.rfind("side_data_list.", 0) == 0 && key.size() > 9 &&
        key.compare(key.size() - 9, 9, ".rotation") == 0) {
      // Setting the optional matters even for a turn of 0: TakeVideo then goes by it and leaves
      // the rotate tag aside.
      s.displayTurn = std::strtod(value.c_str(), nullptr);
      break;
    }
  }
  s.rotateTag = Text(f, "tags.rotate");
  return s;
}

// "30000/1001" or "64:45"; false when either part is missing or not positive.
bool Fraction(const std::string& text, int& num, int& den) {
  const auto cut = text.find_first_of("/:");
  if (cut == std::string::npos) return false;
  const long n = std::strtol(text.c_str(), nullptr, 10);
  const long d = std::strtol(text.c_str() + cut + 1, nullptr, 10);
  // The upper limit keeps both casts within int. The outputs are written only past this line, so
  // "0:1" and "0/0" leave them alone and the caller sets its own default.
  if (n <= 0 || d <= 0 || n > 1000000000L || d > 1000000000L) return false;
  num = static_cast<int>(n);
  den = static_cast<int>(d);
  return true;
}

// The depth is looked for right behind a p or gray, so yuv420p10le gives 10, while nv12 has no
// such mark and gives 8. In p010 and p016 a zero stands between, so they have their own tests.
int BitDepth(const std::string& pixelFormat) {
  // yuv420p10le, p010le, yuv422p12be, gray16le...
  for (const int bits : {16, 14, 12, 10, 9}) {
    const std::string mark = std::to_string(bits);
    if (pixelFormat.find("p" + mark) != std::string::npos ||
        pixelFormat.find("gray" + mark) != std::string::npos) {
      return bits;
    }
  }
  if (pixelFormat.rfind("p010", 0) == 0) return 10;
  if (pixelFormat.rfind("p016", 0) == 0) return 16;
  return 8;
}

int EvenAtLeastTwo(double value) {
  // Halving, rounding and doubling gives the nearest even number: 853.33 becomes 426.67, 427, then
  // 854. Values below 1 would give 0, hence the floor of 2.
  const int rounded = static_cast<int>(std::lround(value / 2.0)) * 2;
  return std::max(2, rounded);
}

void TakeVideo(const StreamFields& v, MediaFacts& facts) {
  facts.hasVideo = true;
  facts.videoCodec = v.codec;
  facts.videoProfile = v.profile;
  facts.pixelFormat = v.pixelFormat;
  facts.videoBitDepth = BitDepth(facts.pixelFormat);
  facts.codedWidth = v.width;
  facts.codedHeight = v.height;
  if (!Fraction(v.sampleAspect, facts.sarNum, facts.sarDen)) facts.sarNum = facts.sarDen = 1;
  if (!Fraction(v.frameRate, facts.frameRateNum, facts.frameRateDen)) {
    facts.frameRateNum = 0;
    facts.frameRateDen = 1;
  }
  int avgNum = 0;
  int avgDen = 1;
  if (Fraction(v.averageRate, avgNum, avgDen)) {
    facts.avgFrameRate = static_cast<double>(avgNum) / avgDen;
  }
  // A gap of more than half a percent counts as variable. Nominal 30000/1001 is about 29.970 and
  // allows 0.150: an average of 30 passes as constant, 29.5 does not. With either rate unknown the
  // flag keeps its default.
  if (facts.frameRateNum > 0 && facts.avgFrameRate > 0.0) {
    const double nominal = static_cast<double>(facts.frameRateNum) / facts.frameRateDen;
    facts.variableFrameRate = std::fabs(nominal - facts.avgFrameRate) > nominal * 0.005;
  }
  const std::string& field = v.fieldOrder;
  facts.interlaced = field == "tt" || field == "bb" || field == "tb" || field == "bt";

  // The display matrix states the counter-clockwise turn; an old "rotate" tag the clockwise one.
  const double turn = v.displayTurn ? -*v.displayTurn : std::strtod(v.rotateTag.c_str(), nullptr);
  // The turn goes to the nearest quarter; a value that is not finite counts as none, because
  // lround has no defined result for it.
  const int quarter = std::isfinite(turn) ? static_cast<int>(std::lround(turn / 90.0)) : 0;
  // C++ keeps the sign in a remainder, so 4 is added before the second one. A matrix turn of 90
  // makes quarter -1, then 3, and so 270 degrees clockwise.
  facts.rotationDegrees = ((quarter % 4) + 4) % 4 * 90;

  if (facts.codedWidth > 0 && facts.codedHeight > 0) {
    // The pixel shape stretches the coded width, so it is applied before a quarter turn swaps the
    // sides: 720x576 at 64:45 shows as 1024x576, or as 576x1024 when turned.
    int w = EvenAtLeastTwo(static_cast<double>(facts.codedWidth) * facts.sarNum / facts.sarDen);
    int h = EvenAtLeastTwo(facts.codedHeight);
    if (facts.rotationDegrees == 90 || facts.rotationDegrees == 270) std::swap(w, h);
    facts.displayWidth = w;
    facts.displayHeight = h;
  }
}

}  // namespace

// Going through text, not arithmetic, ends in the same strtod that Number applies to ffprobe's
// digits: 1.23456789 becomes 1.234568.
double AsFfprobeWrites(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", seconds);
  return std::strtod(text, nullptr);
}

int ChosenVideoStream(const FileFields& fields) {
  for (std::size_t i = 0; i < fields.streams.size(); ++i) {
    const StreamFields& s = fields.streams[i];
    if (s.type == "video" && !s.attachedPicture) return static_cast<int>(i);
  }
  return -1;
}

int ChosenAudioStream(const FileFields& fields) {
  int chosen = -1;
  for (std::size_t i = 0; i < fields.streams.size(); ++i) {
    const StreamFields& s = fields.streams[i];
    if (s.type != "audio") continue;
    // A default track replaces only a choice that is not default: with sounds at 1, 2 and 3, of
    // which 2 and 3 are default, 2 is kept.
    if (chosen < 0 || (!fields.streams[chosen].isDefault && s.isDefault)) {
      chosen = static_cast<int>(i);
    }
  }
  return chosen;
}

MediaFacts FactsFromFields(const FileFields& fields) {
  MediaFacts facts;
  facts.containerName = fields.formatName;
  facts.startTime = fields.startTime;
  facts.durationSeconds = std::max(0.0, fields.duration);
  facts.chapterCount = fields.chapters;

  const int video = ChosenVideoStream(fields);
  const int audioStream = ChosenAudioStream(fields);
  const StreamFields* audio = audioStream >= 0 ? &fields.streams[audioStream] : nullptr;
  int videoStreams = 0;
  for (int i = 0; i < static_cast<int>(fields.streams.size()); ++i) {
    const StreamFields& s = fields.streams[i];
    if (s.type == "video") {
      ++videoStreams;
      // These indexes count within one kind of stream, and cover pictures count too: a cover
      // followed by the film gives the film index 1.
      if (i == video) facts.videoStreamIndex = videoStreams - 1;
    } else if (s.type == "audio") {
      ++facts.audioStreamCount;
      if (i == audioStream) facts.audioStreamIndex = facts.audioStreamCount - 1;
    } else if (s.type == "subtitle") {
      ++facts.subtitleStreamCount;
    }
  }
  if (video >= 0) TakeVideo(fields.streams[video], facts);
  if (audio) {
    facts.hasAudio = true;
    facts.audioCodec = audio->codec;
    facts.audioChannels = audio->channels;
    facts.audioSampleRate = audio->sampleRate;
  }
  if (facts.durationSeconds <= 0.0) {
    // Some containers only know their streams' durations.
    for (const StreamFields& s : fields.streams) {
      facts.durationSeconds = std::max(facts.durationSeconds, s.duration);
    }
  }
  return facts;
}

bool ParseFlatFields(const std::string& flatText, FileFields& fields) {
  Fields format;
  std::map<int, Fields> streams;
  int chapters = 0;
  std::size_t start = 0;
  while (start < flatText.size()) {
    std::size_t end = flatText.find('\n', start);
    if (end == std::string::npos) end = flatText.size();
    const std::string_view line(flatText.data() + start, end - start);
    start = end + 1;
    // Only the first equals sign parts key from value, so one inside a title stays in the value.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string value = Unquote(line.substr(eq + 1));
    static constexpr std::string_view kFormat = "format.";
    static constexpr std::string_view kStream = "streams.stream.";
    static constexpr std::string_view kChapter = "chapters.chapter.";
    if (key.substr(0, kFormat.size()) == kFormat) {
      format[std::string(key.substr(kFormat.size()))] = value;
    } else if (key.substr(0, kStream.size()) == kStream) {
      const std::string_view rest = key.substr(kStream.size());
      const auto dot = rest.find('.');
      if (dot == std::string_view::npos) continue;
      const int index = std::atoi(std::string(rest.substr(0, dot)).c_str());
      if (index < 0 || index > 100000) continue;
      // streams.stream.0.tags.rotate lands in stream 0 under tags.rotate, the form StreamFrom
      // looks up.
      streams[index][std::string(rest.substr(dot + 1))] = value;
    } else if (key.substr(0, kChapter.size()) == kChapter) {
      const std::string_view rest = key.substr(kChapter.size());
      const auto dot = rest.find('.');
      if (dot != std::string_view::npos) {
        chapters = std::max(chapters, std::atoi(std::string(rest.substr(0, dot)).c_str()) + 1);
      }
    }
  }
  // Until here `fields` is untouched, so a false return leaves the caller's values as they were;
  // chapters alone are not enough.
  if (format.empty() && streams.empty()) return false;
  fields = FileFields{};
  fields.formatName = Text(format, "format_name");
  fields.startTime = Number(format, "start_time");
  fields.duration = Number(format, "duration");
  fields.chapters = chapters;
  // The map walks the indexes upwards, whatever the order of the lines, and gaps close: streams 0
  // and 2 end up at positions 0 and 1.
  for (const auto& [index, f] : streams) fields.streams.push_back(StreamFrom(f));
  return true;
}

}  // namespace quillet::media
