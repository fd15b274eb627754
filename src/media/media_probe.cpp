// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/media_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/captured_run.h"

namespace quillet::media {
namespace {

using Fields = std::map<std::string, std::string>;

// ffprobe's flat writer quotes strings and escapes '"', '\\', '`' and '$' with a backslash.
std::string Unquote(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    text.push_back(value[i]);
  }
  return text;
}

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

// "30000/1001" or "64:45"; false when either part is missing or not positive.
bool Fraction(const std::string& text, int& num, int& den) {
  const auto cut = text.find_first_of("/:");
  if (cut == std::string::npos) return false;
  const long n = std::strtol(text.c_str(), nullptr, 10);
  const long d = std::strtol(text.c_str() + cut + 1, nullptr, 10);
  if (n <= 0 || d <= 0 || n > 1000000000L || d > 1000000000L) return false;
  num = static_cast<int>(n);
  den = static_cast<int>(d);
  return true;
}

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

constexpr std::chrono::milliseconds kFactsTimeLimit{60000};
constexpr std::chrono::milliseconds kListTimeLimit{600000};
constexpr std::size_t kMaxOutputBytes = 256u * 1024u * 1024u;

// Why a run ended before ffprobe was done; empty when it was not cut short.
std::string CutShort(const platform::CapturedRun& run, std::chrono::milliseconds limit) {
  if (run.stopped) return "stopped before ffprobe had read the file";
  if (run.timedOut) {
    return "ffprobe did not finish reading the file within " +
           std::to_string(limit.count() / 1000) + " s";
  }
  return {};
}

int EvenAtLeastTwo(double value) {
  const int rounded = static_cast<int>(std::lround(value / 2.0)) * 2;
  return std::max(2, rounded);
}

}  // namespace

bool HasUnevenSteps(const std::vector<double>& times) {
  if (times.size() < 3) return false;
  std::vector<double> steps;
  for (std::size_t i = 1; i < times.size(); ++i) steps.push_back(times[i] - times[i - 1]);
  std::vector<double> sorted = steps;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  // Millisecond time bases round a 30 fps step to 33 or 34 ms: that is not a change of rate.
  std::size_t uneven = 0;
  for (const double step : steps) uneven += std::fabs(step - median) > median * 0.3 ? 1 : 0;
  return uneven > std::max<std::size_t>(1, steps.size() / 100);
}

std::string SafeMediaPath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return "./" + path;
}

bool ParseProbeFlat(const std::string& flatText, MediaFacts& facts) {
  Fields format;
  std::map<int, Fields> streams;
  int chapters = 0;
  std::size_t start = 0;
  while (start < flatText.size()) {
    std::size_t end = flatText.find('\n', start);
    if (end == std::string::npos) end = flatText.size();
    const std::string_view line(flatText.data() + start, end - start);
    start = end + 1;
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
      streams[index][std::string(rest.substr(dot + 1))] = value;
    } else if (key.substr(0, kChapter.size()) == kChapter) {
      const std::string_view rest = key.substr(kChapter.size());
      const auto dot = rest.find('.');
      if (dot != std::string_view::npos) {
        chapters = std::max(chapters, std::atoi(std::string(rest.substr(0, dot)).c_str()) + 1);
      }
    }
  }
  if (format.empty() && streams.empty()) return false;

  facts = MediaFacts{};
  facts.containerName = Text(format, "format_name");
  facts.startTime = Number(format, "start_time");
  facts.durationSeconds = std::max(0.0, Number(format, "duration"));
  facts.chapterCount = chapters;

  const Fields* video = nullptr;
  const Fields* audio = nullptr;
  int videoStreams = 0;
  for (const auto& [index, f] : streams) {
    const std::string type = Text(f, "codec_type");
    if (type == "video") {
      ++videoStreams;
      // Cover art is a picture, not the video.
      if (Text(f, "disposition.attached_pic") == "1") continue;
      if (!video) {
        video = &f;
        facts.videoStreamIndex = videoStreams - 1;
      }
    } else if (type == "audio") {
      ++facts.audioStreamCount;
      if (!audio || (Text(*audio, "disposition.default") != "1" &&
                     Text(f, "disposition.default") == "1")) {
        audio = &f;
        facts.audioStreamIndex = facts.audioStreamCount - 1;
      }
    } else if (type == "subtitle") {
      ++facts.subtitleStreamCount;
    }
  }

  if (video) {
    const Fields& v = *video;
    facts.hasVideo = true;
    facts.videoCodec = Text(v, "codec_name");
    facts.videoProfile = Text(v, "profile");
    facts.pixelFormat = Text(v, "pix_fmt");
    facts.videoBitDepth = BitDepth(facts.pixelFormat);
    facts.codedWidth = static_cast<int>(Number(v, "width"));
    facts.codedHeight = static_cast<int>(Number(v, "height"));
    if (!Fraction(Text(v, "sample_aspect_ratio"), facts.sarNum, facts.sarDen)) {
      facts.sarNum = facts.sarDen = 1;
    }
    if (!Fraction(Text(v, "r_frame_rate"), facts.frameRateNum, facts.frameRateDen)) {
      facts.frameRateNum = 0;
      facts.frameRateDen = 1;
    }
    int avgNum = 0;
    int avgDen = 1;
    if (Fraction(Text(v, "avg_frame_rate"), avgNum, avgDen)) {
      facts.avgFrameRate = static_cast<double>(avgNum) / avgDen;
    }
    if (facts.frameRateNum > 0 && facts.avgFrameRate > 0.0) {
      const double nominal = static_cast<double>(facts.frameRateNum) / facts.frameRateDen;
      facts.variableFrameRate = std::fabs(nominal - facts.avgFrameRate) > nominal * 0.005;
    }
    const std::string field = Text(v, "field_order");
    facts.interlaced = field == "tt" || field == "bb" || field == "tb" || field == "bt";

    // The display matrix states the counter-clockwise turn; an old "rotate" tag the clockwise one.
    double turn = 0.0;
    bool found = false;
    for (const auto& [key, value] : v) {
      if (key.rfind("side_data_list.", 0) == 0 && key.size() > 9 &&
          key.compare(key.size() - 9, 9, ".rotation") == 0) {
        turn = -std::strtod(value.c_str(), nullptr);
        found = true;
        break;
      }
    }
    if (!found) turn = Number(v, "tags.rotate");
    const int quarter = static_cast<int>(std::lround(turn / 90.0));
    facts.rotationDegrees = ((quarter % 4) + 4) % 4 * 90;

    if (facts.codedWidth > 0 && facts.codedHeight > 0) {
      int w = EvenAtLeastTwo(static_cast<double>(facts.codedWidth) * facts.sarNum / facts.sarDen);
      int h = EvenAtLeastTwo(facts.codedHeight);
      if (facts.rotationDegrees == 90 || facts.rotationDegrees == 270) std::swap(w, h);
      facts.displayWidth = w;
      facts.displayHeight = h;
    }
  }
  if (audio) {
    facts.hasAudio = true;
    facts.audioCodec = Text(*audio, "codec_name");
    facts.audioChannels = static_cast<int>(Number(*audio, "channels"));
    facts.audioSampleRate = static_cast<int>(Number(*audio, "sample_rate"));
  }
  if (facts.durationSeconds <= 0.0) {
    // Some containers only know their streams' durations.
    for (const auto& [index, f] : streams) {
      facts.durationSeconds = std::max(facts.durationSeconds, Number(f, "duration"));
    }
  }
  return true;
}

std::vector<double> ParseTimeList(const std::string& csvText, bool keyFramesOnly, double startTime) {
  std::vector<double> times;
  std::size_t start = 0;
  while (start < csvText.size()) {
    std::size_t end = csvText.find('\n', start);
    if (end == std::string::npos) end = csvText.size();
    std::string line = csvText.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto comma = line.find(',');
    const std::string time = line.substr(0, comma);
    if (keyFramesOnly) {
      if (comma == std::string::npos || line.find('K', comma + 1) == std::string::npos) continue;
    }
    char* stop = nullptr;
    const double value = std::strtod(time.c_str(), &stop);
    if (stop == time.c_str() || !std::isfinite(value)) continue;  // "N/A" or nothing
    times.push_back(value - startTime);
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

bool ProbeMedia(const std::string& path, unsigned detail, MediaFacts& facts, std::string& error,
                const std::function<bool()>& stop) {
  const std::string input = SafeMediaPath(path);
  const platform::RunLimits factsLimits{kFactsTimeLimit, stop};
  const platform::RunLimits listLimits{kListTimeLimit, stop};
  const platform::CapturedRun basic = platform::RunCaptured(
      {"ffprobe", "-v", "error", "-hide_banner", "-show_entries",
       "format=format_name,start_time,duration:"
       "stream=index,codec_type,codec_name,profile,pix_fmt,width,height,sample_aspect_ratio,"
       "r_frame_rate,avg_frame_rate,field_order,channels,sample_rate,duration:"
       "stream_disposition=default,attached_pic:stream_tags=rotate:"
       "stream_side_data=rotation:chapter=id",
       "-of", "flat", "-i", input},
      kMaxOutputBytes, factsLimits);
  if (!basic.started) {
    error = "cannot run ffprobe (is the ffmpeg package installed?): " + basic.startError;
    return false;
  }
  if (const std::string cut = CutShort(basic, kFactsTimeLimit); !cut.empty()) {
    error = cut;
    return false;
  }
  if (basic.exitStatus != 0 || !ParseProbeFlat(basic.out, facts)) {
    std::string reason = basic.err;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    error = reason.empty() ? "ffprobe cannot read the file" : reason;
    return false;
  }
  if (!facts.hasVideo) return true;
  if (detail & kProbeKeyFrames) {
    const platform::CapturedRun packets = platform::RunCaptured(
        {"ffprobe", "-v", "error", "-hide_banner", "-select_streams", "v:0", "-show_entries",
         "packet=pts_time,flags", "-of", "csv=p=0", "-i", input},
        kMaxOutputBytes, listLimits);
    if (packets.exitStatus != 0) {
      error = "ffprobe cannot list the key frames";
      if (const std::string cut = CutShort(packets, kListTimeLimit); !cut.empty()) error = cut;
      return false;
    }
    facts.keyFrameTimes = ParseTimeList(packets.out, true, facts.startTime);
  }
  if (detail & kProbeFrameTimes) {
    const platform::CapturedRun frames = platform::RunCaptured(
        {"ffprobe", "-v", "error", "-hide_banner", "-select_streams", "v:0", "-show_entries",
         "frame=best_effort_timestamp_time", "-of", "csv=p=0", "-i", input},
        kMaxOutputBytes, listLimits);
    if (frames.exitStatus != 0) {
      error = "ffprobe cannot list the frames";
      if (const std::string cut = CutShort(frames, kListTimeLimit); !cut.empty()) error = cut;
      return false;
    }
    facts.frameTimes = ParseTimeList(frames.out, false, facts.startTime);
    facts.variableFrameRate = facts.variableFrameRate || HasUnevenSteps(facts.frameTimes);
  }
  return true;
}

}  // namespace quillet::media
