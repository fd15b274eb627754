// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A profile section that carries every key the program requires, for tests that build their
// own small profile databases.
#include <string>

namespace quillet::testing {

inline std::string ProfileSection(const std::string& name, const std::string& shortname,
                                  const std::string& extension = ".mp4") {
  // Lists of one group match by position: 320x240 is second in video_size, as 320 and 240 are in
  // width and height, and 0 stands beside "Same as source". The closing line break lets sections
  // be joined one after another.
  return "[" + name + "]\n"
         "profile_shortname=" + shortname + "\n"
         "file_extname=" + extension + "\n"
         "video_codec={MPEG-4}\n"
         "video_quality={High,Low}\n"
         "video_bitrate={1500,800}\n"
         "video_qscale={2,4}\n"
         "video_size={Same as source,320x240}\n"
         "video_width={0,320}\n"
         "video_height={0,240}\n"
         "video_frame={Same as source,25}\n"
         "video_aspect={Same as source,4:3 (Standard),16:9 (Widescreen)}\n"
         "video_tvtype=\n"
         "audio_codec={MP3}\n"
         "audio_quality={128 kbps}\n"
         "audio_bitrate={128}\n"
         "audio_sample={44100 Hz}\n"
         "flag_onlyaudio=no\n"
         "flag_psp=no\n"
         "command1=-ovc copy -oac copy\n"
         "command2=\n"
         "joincmd=\n";
}

}  // namespace quillet::testing
