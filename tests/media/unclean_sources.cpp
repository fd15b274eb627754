// SPDX-License-Identifier: GPL-3.0-or-later
#include "unclean_sources.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <memory>

#include "pipe_run.h"

namespace quillet::testing {
namespace {

std::string FileArgument(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : "./" + path;
}

std::string AvText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};

// Noise makes the pictures expensive, so that clips of one megabyte hold about a second; the
// frame code's cells are large enough to read through it.
std::vector<std::string> Noisy(std::vector<std::string> video) {
  video.insert(video.begin(), {"-vf", "noise=alls=40:allf=t"});
  video.insert(video.end(), {"-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k"});
  return video;
}

UncleanSource Made(const char* name, std::vector<std::string> video, int flagEvery = 0,
                   double hideBefore = 0.0) {
  UncleanSource s;
  s.source.name = name;
  s.source.codecArgs = Noisy(std::move(video));
  s.source.seconds = 6.0;
  s.flagEvery = flagEvery;
  s.hideBefore = hideBefore;
  return s;
}

// A source as it comes, without noise: its small pictures share the container's packets, as
// in everyday MPEG files, where most pictures carry no time of their own.
UncleanSource Plain(const char* name, std::vector<std::string> codecs, bool exactCut = true) {
  UncleanSource s;
  s.source.name = name;
  s.source.codecArgs = std::move(codecs);
  s.source.seconds = 6.0;
  s.exactCut = exactCut;
  return s;
}

}  // namespace

std::vector<UncleanSource> UncleanSources() {
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "8",
                                         "-bf", "2", "-x264-params",
                                         "keyint=50:min-keyint=50:scenecut=0"};
  return {
      // IDR pictures every 2 s; P and B pictures between them flagged as well.
      Made("h264 flagged p.mp4", h264, 12),
      Made("hevc flagged p.mp4",
           {"-c:v", "libx265", "-preset", "ultrafast", "-crf", "10", "-tag:v", "hvc1",
            "-x265-params", "keyint=50:min-keyint=50:scenecut=0:bframes=2:open-gop=0:log-level=error"},
           12),
      // I pictures with a recovery point every second, their leading B pictures referring to
      // the group before; the only IDR is the first picture.
      Made("h264 recovery points.mp4",
           {"-c:v", "libx264", "-preset", "veryfast", "-crf", "8", "-bf", "3", "-x264-params",
            "open-gop=1:keyint=25:min-keyint=25:scenecut=0"}),
      // I pictures that are no IDR, flagged as sync samples, each opening a group that no
      // picture shown before it belongs to (x264's open groups without B-frame references).
      Made("h264 non-idr i.mp4",
           {"-c:v", "libx264", "-preset", "veryfast", "-crf", "8", "-bf", "2", "-x264-params",
            "open-gop=1:keyint=25:min-keyint=25:scenecut=0:b-pyramid=none"}),
      // CRA pictures whose leading pictures are skipped when decoding starts there.
      Made("hevc cra.mp4",
           {"-c:v", "libx265", "-preset", "ultrafast", "-crf", "10", "-tag:v", "hvc1",
            "-x265-params", "keyint=25:min-keyint=25:scenecut=0:bframes=3:log-level=error"}),
      // A phone's trimmed video: its first shown picture lies 1.3 s after its first key frame.
      Made("h264 edit list.mp4", h264, 0, 1.3),
      // Open groups: the B pictures shown before each I picture lean on the group before.
      Plain("mpeg2 open groups.mpg", {"-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-q:v", "4",
                                      "-pix_fmt", "yuv420p", "-c:a", "mp2", "-b:a", "128k", "-ar",
                                      "48000", "-f", "vob"}),
      Plain("mpeg4 open groups.avi", {"-c:v", "mpeg4", "-g", "30", "-bf", "2", "-q:v", "4",
                                      "-tag:v", "XVID", "-pix_fmt", "yuv420p", "-c:a",
                                      "libmp3lame", "-b:a", "96k"}),
      // Xvid in AVI packs each P picture and the B picture shown before it into one packet.
      Plain("xvid packed b-frames.avi", {"-c:v", "libxvid", "-g", "30", "-bf", "2", "-q:v", "4",
                                         "-pix_fmt", "yuv420p", "-c:a", "libmp3lame", "-b:a",
                                         "96k"}),
      // Clean key frames, but cut only at them.
      Plain("mpeg1 closed groups.mpg",
            {"-c:v", "mpeg1video", "-g", "15", "-bf", "2", "-flags", "+cgop", "-sc_threshold",
             "1000000000", "-q:v", "4", "-c:a", "mp2", "-b:a", "128k", "-ar", "48000"},
            false),
  };
}

bool MakeUncleanSource(const UncleanSource& source, const std::string& path,
                       const std::string& scratch, std::string& error) {
  if (source.flagEvery == 0 && source.hideBefore <= 0.0)
    return MakeNumberedSource(source.source, path, error);
  const std::string made = scratch + "/made " + source.source.name;
  if (!MakeNumberedSource(source.source, made, error)) return false;
  if (source.flagEvery > 0) return FlagVideoPackets(made, path, source.flagEvery, error);
  char from[32];
  std::snprintf(from, sizeof from, "%.3f", source.hideBefore);
  const PipeRun run = RunPiped({"ffmpeg", "-hide_banner", "-v", "error", "-y", "-ss", from, "-i",
                                FileArgument(made), "-map", "0", "-c", "copy",
                                FileArgument(path)});
  if (run.exitStatus != 0) {
    error = "ffmpeg could not cut " + made + ": " + run.err;
    return false;
  }
  return true;
}

bool FlagVideoPackets(const std::string& input, const std::string& output, int every,
                      std::string& error) {
  AVFormatContext* raw = nullptr;
  int rc = avformat_open_input(&raw, FileArgument(input).c_str(), nullptr, nullptr);
  if (rc < 0) {
    error = "cannot open " + input + ": " + AvText(rc);
    return false;
  }
  std::unique_ptr<AVFormatContext, InputCloser> in(raw);
  if ((rc = avformat_find_stream_info(raw, nullptr)) < 0) {
    error = "cannot read " + input + ": " + AvText(rc);
    return false;
  }
  AVFormatContext* rawOut = nullptr;
  avformat_alloc_output_context2(&rawOut, nullptr, nullptr, FileArgument(output).c_str());
  if (!rawOut) {
    error = "no container for " + output;
    return false;
  }
  std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    AVStream* os = avformat_new_stream(rawOut, nullptr);
    avcodec_parameters_copy(os->codecpar, in->streams[i]->codecpar);
    os->time_base = in->streams[i]->time_base;
  }
  if ((rc = avio_open(&rawOut->pb, FileArgument(output).c_str(), AVIO_FLAG_WRITE)) < 0 ||
      (rc = avformat_write_header(rawOut, nullptr)) < 0) {
    error = "cannot write " + output + ": " + AvText(rc);
    return false;
  }
  AVPacket* pkt = av_packet_alloc();
  long videoPackets = 0;
  while (av_read_frame(raw, pkt) >= 0) {
    const AVStream* is = in->streams[pkt->stream_index];
    if (is->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && videoPackets++ % every == 0)
      pkt->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(pkt, is->time_base, rawOut->streams[pkt->stream_index]->time_base);
    rc = av_interleaved_write_frame(rawOut, pkt);
    if (rc < 0) break;
  }
  av_packet_free(&pkt);
  if (rc < 0 || (rc = av_write_trailer(rawOut)) < 0) {
    error = "writing " + output + " failed: " + AvText(rc);
    return false;
  }
  return true;
}

}  // namespace quillet::testing
