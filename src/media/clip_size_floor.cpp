// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/clip_size_floor.h"

#include <algorithm>
#include <cmath>


namespace quillet {
namespace {

constexpr std::uint64_t kMegabyte = 1048576;
// Far above any limit the window or the command line takes.
constexpr int kMostMegabytes = 1 << 20;

struct NamedCost {
  const char* extensions;  // blank-separated, each with its dot
  ContainerCost cost;
};

// Header and trailer, index per second (about 100 video and sound frames a second), packet
// headers: a movie box with its tables; Matroska's block and cluster heads; AVI's chunk heads
// and its two indexes (16 + 8 bytes a chunk); MPEG program streams' pack and PES heads;
// transport streams' 188-byte packets with their stuffing; ASF's fixed-size packets with
// padding; FLV's tag heads.
constexpr NamedCost kCosts[] = {
    {".mp4 .m4v .mov .3gp .3g2 .f4v", {8 * 1024, 2 * 1024, 0.005}},
    {".mkv .webm .mka", {8 * 1024, 512, 0.01}},
    {".avi .divx", {16 * 1024, 2400, 0.01}},
    {".mpg .mpeg .vob .m2v .mpe .dat", {4 * 1024, 0, 0.04}},
    {".ts .m2ts .mts .tp .trp", {4 * 1024, 0, 0.12}},
    {".wmv .asf .wma", {16 * 1024, 256, 0.06}},
    {".flv", {2 * 1024, 0, 0.01}},
};
constexpr ContainerCost kUnknownCost{32 * 1024, 2 * 1024, 0.12};

bool ListHas(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    const std::size_t blank = list.find(' ');
    if (list.substr(0, blank) == word) return true;
    if (blank == std::string_view::npos) break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

}  // namespace

ContainerCost ContainerCostFor(std::string_view extension) {
  std::string dotted = extension.empty() || extension.front() == '.' ? "" : ".";
  for (char c : extension) dotted += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const NamedCost& named : kCosts) {
    if (ListHas(named.extensions, dotted)) return named.cost;
  }
  return kUnknownCost;
}

std::uint64_t SizeLimitAim(std::uint64_t limitBytes) { return 64 * 1024 + limitBytes / 128; }

double EncoderHoldSeconds(std::string_view videoCodec) {
  if (videoCodec.empty()) return 0.0;
  for (std::string_view far : {"h264", "hevc", "vp9", "av1"}) {
    if (videoCodec == far) return 2.0;
  }
  return 0.25;
}

int SmallestClipMegabytes(std::string_view extension, double kilobitsPerSecond,
                          double holdSeconds) {
  const ContainerCost cost = ContainerCostFor(extension);
  const double second = kilobitsPerSecond > 0 ? kilobitsPerSecond * 1000.0 / 8.0 : 0.0;
  const double needed = static_cast<double>(cost.fixedBytes + cost.indexBytesPerSecond) +
                        second * (1.0 + cost.packetShare) + second * holdSeconds;
  for (int megabytes = 1; megabytes < kMostMegabytes; ++megabytes) {
    const std::uint64_t limit = megabytes * kMegabyte;
    if (static_cast<double>(limit - SizeLimitAim(limit)) >= needed) return megabytes;
  }
  return kMostMegabytes;
}

double ProfileHoldSeconds(const OutputProfile& profile) {
  if (IsOriginalProfile(profile)) return 0.0;
  double hold = 0.0;
  for (std::string_view command : {std::string_view(profile.command1),
                                   std::string_view(profile.command2)}) {
    for (std::size_t at = command.find("vcodec="); at != std::string_view::npos;
         at = command.find("vcodec=", at + 1)) {
      const std::string_view rest = command.substr(at + 7);
      const std::size_t end = rest.find_first_of(": \t");
      hold = std::max(hold, EncoderHoldSeconds(rest.substr(0, end)));
    }
  }
  return hold;
}

bool IsConstantQualityProfile(const OutputProfile& profile) {
  for (std::string_view command :
       {std::string_view(profile.command1), std::string_view(profile.command2)}) {
    if (command.find("vcrf=") != std::string_view::npos) return true;
  }
  return false;
}

double EstimatedKilobitsPerSecond(const OutputProfile& profile, const ProfileChoice& choice,
                                  std::uint64_t sourceBytes, double sourceSeconds) {
  const double audio = NumberAt(profile.audio_bitrate, choice.audio_quality);
  if (profile.flag_onlyaudio != 0) return audio > 0 ? audio : 0.0;
  // A constant quality's rate follows the pictures, not the figure its quality entry shows
  // (several times what an everyday source needs): the source's own rate stands for it.
  const double video = IsOriginalProfile(profile) || IsConstantQualityProfile(profile)
                           ? 0.0
                           : NumberAt(profile.video_bitrate, choice.video_quality);
  if (video > 0) return video + (audio > 0 ? audio : 0.0);
  // A copy, or "same as the source": the source's own average rate.
  if (!(sourceSeconds > 0) || sourceBytes == 0) return 0.0;
  return static_cast<double>(sourceBytes) * 8.0 / 1000.0 / sourceSeconds;
}

}  // namespace quillet
