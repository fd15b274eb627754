// SPDX-License-Identifier: GPL-3.0-or-later
// Xvid and DivX write B-frames "packed" in AVI, and their index flags the empty picture after
// an I picture as a key frame. Read unpacked, only I pictures may keep the flag: a B picture
// in that place taken for a key frame would start a copy that does not decode.
#include "packed_pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "clip_check.h"
#include "copy_cut.h"
#include "media_probe.h"
#include "temp_folder.h"

namespace quillet::tools {
namespace {

using testing::RunCapture;
using testing::TempFolder;

// The coding type of the packet's first picture: 0 I, 1 P, 2 B, 3 S; -1 for none.
int PictureType(const AVPacket* p) {
  for (int i = 0; i + 4 < p->size; ++i) {
    if (p->data[i] == 0 && p->data[i + 1] == 0 && p->data[i + 2] == 1 && p->data[i + 3] == 0xb6)
      return p->data[i + 4] >> 6;
  }
  return -1;
}

TEST(PackedPictures, OnlyIPicturesAreKeyFramesAndCopiesStartOnThem) {
  if (!testing::HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed (Debian package ffmpeg)";
  TempFolder folder;
  const std::string source = folder.File("packed.avi");
  const auto made =
      RunCapture({"ffmpeg", "-v",         "error",    "-y",
                  "-f",     "lavfi",      "-i",       "testsrc2=size=160x120:rate=25",
                  "-f",     "lavfi",      "-i",       "sine=frequency=440:sample_rate=48000",
                  "-t",     "6",          "-c:v",     "libxvid",
                  "-g",     "30",         "-bf",      "2",
                  "-q:v",   "4",          "-pix_fmt", "yuv420p",
                  "-c:a",   "libmp3lame", "-b:a",     "96k",
                  source});
  if (made.exitStatus != 0) GTEST_SKIP() << "this ffmpeg cannot encode Xvid: " << made.err;

  AVFormatContext* raw = nullptr;
  ASSERT_EQ(avformat_open_input(&raw, source.c_str(), nullptr, nullptr), 0);
  InputPtr input(raw);
  ASSERT_GE(avformat_find_stream_info(raw, nullptr), 0);
  const int video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  ASSERT_TRUE(UnpackedReader::Needed(raw, video));
  UnpackedReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(raw, video, error)) << error;
  PacketPtr pkt = NewPacket();
  int iPictures = 0, keys = 0;
  while (reader.Read(pkt.get()) >= 0) {
    if (pkt->stream_index == video) {
      const bool key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
      const int type = PictureType(pkt.get());
      EXPECT_TRUE(!key || type == 0) << "a picture of type " << type << " flagged at " << pkt->dts;
      iPictures += type == 0;
      keys += key;
    }
    av_packet_unref(pkt.get());
  }
  EXPECT_GT(iPictures, 2);
  EXPECT_EQ(keys, iPictures);

  // Its I pictures open groups, so a key-frame copy from inside the file is refused before
  // anything is written; an exact copy is made and reads back whole.
  CopyCutRequest request;
  request.input = source;
  request.output = folder.File("clip.avi");
  request.startSeconds = 1.3;
  request.lengthSeconds = 2.2;
  request.mode = CopyCut::kKeyFrame;
  CopyCutResult result = CutByCopy(
      request, [](double) {}, [] { return false; });
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("open groups"), std::string::npos) << result.error;
  request.mode = CopyCut::kExact;
  result = CutByCopy(
      request, [](double) {}, [] { return false; });
  ASSERT_TRUE(result.ok) << result.error;
  ClipPlan plan;
  plan.pictures = result.frames;
  const ClipCheck check = CheckWrittenClip(request.output, plan, [] { return false; });
  EXPECT_TRUE(check.ok) << check.reason;
}

}  // namespace
}  // namespace quillet::tools
