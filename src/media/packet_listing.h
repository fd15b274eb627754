// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stretch of a file's packets read by libav in this process, as ffprobe lists them with
// -read_intervals +FROM%+SPAN: from a seek to FROM after the file's start, until a packet's
// time passes the first one's by SPAN.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet::media {

struct ListedPacket {
  int stream = 0;
  // Seconds as stated (not from the file's start), to six decimals as ffprobe writes them.
  std::optional<double> pts;
  std::optional<double> dts;
  std::optional<double> duration;
  std::int64_t bytes = 0;
  bool key = false;
};

struct PacketListing {
  std::optional<double> startTime;  // the file's; nothing when it states none
  int videoStream = -1;             // the first video stream that is no cover picture
  std::vector<ListedPacket> packets;
};

enum class ListingEnd {
  kRead,
  kCannotReadHere,  // not a regular file, or the library cannot open or seek it here
  kCutShort,        // stopped, or past the time limit
};

// The packets of every stream, or of the video stream alone.
ListingEnd ListPacketsHere(const std::string& path, double from, double span, bool videoOnly,
                           PacketListing& listing, std::string& error,
                           std::chrono::milliseconds limit, const std::function<bool()>& stop);

}  // namespace quillet::media
