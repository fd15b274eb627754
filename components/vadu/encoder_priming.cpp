// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder_priming.h"

#include "av_owners.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace quillet::tools {
namespace {

// The encoder's first sample format (FFmpeg 7.1 moved the list behind a function).
AVSampleFormat FirstSampleFormat(const AVCodec* codec) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
  const void* formats = nullptr;
  int count = 0;
  // The query succeeds with a null list when the codec states no restriction; there is no first
  // entry to take then, and the caller answers 0.
  if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_SAMPLE_FORMAT, 0, &formats,
                                   &count) < 0 ||
      formats == nullptr || count == 0) {
    return AV_SAMPLE_FMT_NONE;
  }
  return static_cast<const AVSampleFormat*>(formats)[0];
#else
  return codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_NONE;
#endif
}

}  // namespace

int EncoderPrimingSamples(const std::string& encoder, int sampleRate) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
  if (codec == nullptr || codec->type != AVMEDIA_TYPE_AUDIO || sampleRate <= 0) return 0;
  CodecPtr context(avcodec_alloc_context3(codec));
  if (!context) return 0;
  context->sample_rate = sampleRate;
  context->sample_fmt = FirstSampleFormat(codec);
  // Bit rate and stereo layout only complete the parameters for opening; no sound is encoded.
  context->bit_rate = 128000;
  av_channel_layout_default(&context->ch_layout, 2);
  // Tested before opening, since an audio encoder cannot be opened without a sample format.
  if (context->sample_fmt == AV_SAMPLE_FMT_NONE) return 0;
  AVDictionary* quiet = nullptr;
  const int opened = avcodec_open2(context.get(), codec, &quiet);
  av_dict_free(&quiet);
  // The encoder fills in initial_padding while it opens, so the field is read only after success.
  // A result of 0 can thus mean no priming or no answer.
  return opened < 0 ? 0 : context->initial_padding;
}

}  // namespace quillet::tools
