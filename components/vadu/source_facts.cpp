// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_facts.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cstdio>

#include "av_compat.h"
#include "av_log_capture.h"
#include "av_owners.h"

namespace quillet::tools {
namespace {

// ffprobe's flat writer: strings in double quotes, with '"', '\\', '`' and '$' escaped.
class FlatText {
 public:
  // Holds a reference and appends to the caller's string without clearing it, so that string must
  // outlive the writer.
  explicit FlatText(std::string& text) : text_(text) {}
  // The value is escaped but the key goes out as given, so keys must be plain. A value a"b under
  // key k gives k="a\"b".
  void Text(const std::string& key, const std::string& value) {
    text_ += key + "=\"";
    for (const char c : value) {
      if (c == '"' || c == '\\' || c == '`' || c == '$') text_ += '\\';
      text_ += c;
    }
    text_ += "\"\n";
  }
  void Integer(const std::string& key, long long value) {
    text_ += key + "=" + std::to_string(value) + "\n";
  }
  // Seconds with six decimals, "N/A" without a time.
  void Time(const std::string& key, std::int64_t ts, AVRational base) {
    if (ts == AV_NOPTS_VALUE) return Text(key, "N/A");
    char value[64];
    // The tick count times its base gives seconds: 135000 ticks at 1/90000 come out as "1.500000".
    std::snprintf(value, sizeof value, "%f", static_cast<double>(ts) * av_q2d(base));
    Text(key, value);
  }
  // Goes through Text, so the ratio is quoted, as in "16:11". Nothing is divided here, so a zero
  // denominator is written out like any other number.
  void Ratio(const std::string& key, AVRational q, char separator) {
    Text(key, std::to_string(q.num) + separator + std::to_string(q.den));
  }

 private:
  std::string& text_;
};

const char* FieldOrder(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_PROGRESSIVE: return "progressive";
    case AV_FIELD_TT: return "tt";
    case AV_FIELD_BB: return "bb";
    case AV_FIELD_TB: return "tb";
    case AV_FIELD_BT: return "bt";
    default: return "unknown";
  }
}

void WriteStream(AVFormatContext* input, unsigned index, FlatText& out) {
  AVStream* st = input->streams[index];
  const AVCodecParameters* par = st->codecpar;
  const std::string key = "streams.stream." + std::to_string(index) + ".";
  out.Integer(key + "index", st->index);
  // The descriptor comes from the codec id alone, so the name is known even when the library was
  // built without a decoder for it.
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
  out.Text(key + "codec_name", descriptor ? descriptor->name : "unknown");
  if (const char* profile = avcodec_profile_name(par->codec_id, par->profile)) {
    out.Text(key + "profile", profile);
  } else {
    // A profile number that the library has no name for is still written, as quoted digits.
    out.Text(key + "profile", par->profile != kProfileUnknown ? std::to_string(par->profile)
                                                                 : "unknown");
  }
  const char* type = av_get_media_type_string(par->codec_type);
  out.Text(key + "codec_type", type ? type : "unknown");
  if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
    out.Integer(key + "width", par->width);
    out.Integer(key + "height", par->height);
    // Weighs the container's ratio against the codec's; a zero numerator means neither gives a
    // usable one.
    const AVRational sar = av_guess_sample_aspect_ratio(input, st, nullptr);
    if (sar.num) {
      out.Ratio(key + "sample_aspect_ratio", sar, ':');
    } else {
      out.Text(key + "sample_aspect_ratio", "N/A");
    }
    const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
    out.Text(key + "pix_fmt", pixels ? pixels : "unknown");
    out.Text(key + "field_order", FieldOrder(par->field_order));
  } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
    // Written as quoted text, while the channel count below is a bare integer.
    out.Text(key + "sample_rate", std::to_string(par->sample_rate));
    out.Integer(key + "channels", par->ch_layout.nb_channels);
  }
  out.Ratio(key + "r_frame_rate", st->r_frame_rate, '/');
  out.Ratio(key + "avg_frame_rate", st->avg_frame_rate, '/');
  out.Time(key + "duration", st->duration, st->time_base);
  out.Integer(key + "disposition.default", (st->disposition & AV_DISPOSITION_DEFAULT) ? 1 : 0);
  out.Integer(key + "disposition.attached_pic",
              (st->disposition & AV_DISPOSITION_ATTACHED_PIC) ? 1 : 0);
  if (const AVDictionaryEntry* rotate = av_dict_get(st->metadata, "rotate", nullptr, 0)) {
    out.Text(key + "tags.rotate", rotate->value);
  }
  // Counts each side data entry, including those that write nothing, so the number in the key is
  // the entry's place in the list. A display matrix that comes second is written under
  // side_data.1.
  int shown = 0;
  for (const AVPacketSideData& side : StreamSideData(st)) {
    const std::string sideKey = key + "side_data_list.side_data." + std::to_string(shown++) + ".";
    // The matrix is nine 32-bit integers, 36 bytes; a shorter entry is passed over, as reading it
    // would run past its end.
    if (side.type == AV_PKT_DATA_DISPLAYMATRIX && side.size >= 9 * 4) {
      // ffprobe writes the angle as a whole number, cut towards zero.
      out.Integer(sideKey + "rotation",
                  static_cast<long long>(
                      av_display_rotation_get(reinterpret_cast<const int32_t*>(side.data))));
    }
  }
}

}  // namespace

bool ReadSourceFactsText(const std::string& path, std::string& flatText, std::string& error) {
  // The library's complaints go into `error`, as ffprobe's would, not onto the tool's output.
  AvLogCapture messages;
  // Puts the library's text for the code first, then the captured lines. Lower levels are graver
  // in FFmpeg, so <= keeps errors and worse and drops warnings. It returns false so that callers
  // can return its result directly.
  const auto fail = [&](int rc) {
    error = AvError(rc);
    for (const AvLogLine& line : messages.Lines()) {
      if (line.level <= AV_LOG_ERROR) error += "; " + line.text;
    }
    return false;
  };
  // A path that starts with '/' or "./" is never taken for a protocol.
  const std::string name = !path.empty() && path[0] == '/' ? path : "./" + path;
  AVDictionary* options = nullptr;
  // As ffprobe and ffmpeg open a transport stream: every program's streams.
  av_dict_set(&options, "scan_all_pmts", "1", 0);
  AVFormatContext* raw = nullptr;
  int rc = avformat_open_input(&raw, name.c_str(), nullptr, &options);
  // Opening leaves the options it did not use in the dictionary, so it is freed here, before the
  // result is checked, on success and failure alike.
  av_dict_free(&options);
  if (rc < 0) return fail(rc);
  // Ownership is taken after the check because a failed open has already freed the context.
  InputPtr input(raw);
  // Reads some packets to fill in what the headers leave out, such as frame rates and durations,
  // so it must run before anything is written.
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) return fail(rc);
  // Cleared only now, so a failed open or read leaves the caller's text as it was.
  flatText.clear();
  FlatText out(flatText);
  out.Text("format.format_name", raw->iformat->name);
  // Container times count in microseconds, hence AV_TIME_BASE_Q, whereas stream durations use each
  // stream's own base.
  out.Time("format.start_time", raw->start_time, AV_TIME_BASE_Q);
  out.Time("format.duration", raw->duration, AV_TIME_BASE_Q);
  for (unsigned i = 0; i < raw->nb_streams; ++i) WriteStream(raw, i, out);
  for (unsigned i = 0; i < raw->nb_chapters; ++i) {
    out.Integer("chapters.chapter." + std::to_string(i) + ".id", raw->chapters[i]->id);
  }
  return true;
}

// Passes the facts through the flat text, so the parser for ffprobe's output serves here too; a
// key changed in the writer must still match what that parser looks for.
bool ReadSourceFacts(const std::string& path, media::MediaFacts& facts, std::string& error) {
  std::string text;
  if (!ReadSourceFactsText(path, text, error)) return false;
  if (!media::ParseProbeFlat(text, facts)) {
    error = "no streams";
    return false;
  }
  return true;
}

}  // namespace quillet::tools
