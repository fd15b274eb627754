// SPDX-License-Identifier: GPL-3.0-or-later
#include "clean_points.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "copy_index.h"
#include "copy_planning.h"
#include "copy_source.h"

namespace quillet::tools {
namespace {

// Lists the times in a video at which a copied cut can begin, for one of three command line
// options. AsksForCleanPoints recognises the option, then RunCleanPointListing checks the
// arguments, calls ListCleanPoints and prints its two lists. The scan works in stream ticks offset
// by the source's origin, while input and output are seconds counted from that origin.
constexpr char kOption[] = "--clean-points";
constexpr char kKeyFrameOption[] = "--key-frame-points";
constexpr char kBothOption[] = "--copy-points";

void PrintTimes(const std::vector<double>& times, const char* prefix, std::ostream& out) {
  for (double seconds : times) {
    char line[48];
    std::snprintf(line, sizeof line, "%s%.6f\n", prefix, seconds);
    out << line;
  }
}

bool ReadSeconds(const std::string& text, double& seconds) {
  // The whole text must be a number, so "12s" and an empty string fail. "inf" and "nan" do parse,
  // which is why finiteness is checked too.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(seconds) &&
         seconds >= 0.0;
}

}  // namespace

CleanPoints ListCleanPoints(const std::string& path, double from, double to,
                            const CutCancelled& cancelled) {
  CleanPoints listing;
  copycut::Source source;
  if (!copycut::OpenSource(path, source, listing.error)) return listing;
  const AVRational base = source.videoBase;
  const auto toPts = [&](double seconds) {
    // Rounds up to the first tick at or after the time. The small allowance absorbs floating-point
    // noise: 9000.0000001 gives 9000, not 9001.
    return source.origin +
           static_cast<std::int64_t>(std::ceil(seconds * base.den / base.num - 1e-6));
  };
  // From a second before the range, as the cut reads, so the key frame before it is found;
  // a reading that starts past it goes back to the file's start.
  const std::int64_t fromPts = toPts(from);
  const std::int64_t stopPts = to < 0.0 ? std::numeric_limits<std::int64_t>::max() : toPts(to);
  copycut::Index index;
  // The difference cancels the origin and leaves one second in ticks, 90000 for a 1/90000 time
  // base.
  const std::int64_t margin = toPts(1.0) - toPts(0.0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::int64_t seekTs =
        attempt == 0 && from > 0.0 ? fromPts - margin : std::numeric_limits<std::int64_t>::min();
    if (!copycut::ScanVideo(source, seekTs, stopPts, index, cancelled, listing.error)) {
      // A cancelled scan also reports failure, so its text is replaced to tell the two apart.
      if (cancelled()) listing.error = "cancelled";
      return listing;
    }
    if (!index.packets.empty() && index.packets.front().pts <= fromPts) break;
  }
  const AVCodecID codec = source.input->streams[source.video]->codecpar->codec_id;
  for (const copycut::Group& group : index.groups) {
    const std::int64_t pts = index.packets[group.first].pts;
    // The scan may begin before the range, so groups outside it are dropped here; both ends are
    // included.
    if (pts < fromPts || pts > stopPts) continue;
    const double seconds = static_cast<double>(pts - source.origin) * base.num / base.den;
    // The two tests are independent, so a group may enter both lists, one or neither.
    if (copycut::CopyCanStartAt(index, group, codec)) listing.seconds.push_back(seconds);
    if (group.clean) listing.keyFrameSeconds.push_back(seconds);
  }
  listing.ok = true;
  return listing;
}

bool AsksForCleanPoints(const std::vector<std::string>& args) {
  return !args.empty() && (args.front() == kOption || args.front() == kKeyFrameOption ||
                           args.front() == kBothOption);
}

// Needs at least the option in args, which AsksForCleanPoints ensures. Times go to out and
// messages to log; an empty listing still returns 0.
int RunCleanPointListing(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& log) {
  // ReadSeconds rejects negative values, so -1 can only mean that no TO was given, and the listing
  // then runs to the end.
  double from = 0.0, to = -1.0;
  if (args.size() < 2 || args.size() > 4 || (args.size() > 2 && !ReadSeconds(args[2], from)) ||
      (args.size() > 3 && (!ReadSeconds(args[3], to) || to < from))) {
    log << "vadu: usage: vadu " << args.front() << " FILE [FROM [TO]] (seconds, FROM <= TO)\n";
    return 1;
  }
  const CleanPoints listing = ListCleanPoints(args[1], from, to, [] { return false; });
  if (!listing.ok) {
    log << "vadu: " << listing.error << '\n';
    return 1;
  }
  if (args.front() == kBothOption) {
    // The prefixes tell the lists apart when both are printed, as in "exact 2.000000"; a single
    // list has bare numbers.
    PrintTimes(listing.seconds, "exact ", out);
    PrintTimes(listing.keyFrameSeconds, "key-frame ", out);
  } else {
    PrintTimes(args.front() == kKeyFrameOption ? listing.keyFrameSeconds : listing.seconds, "",
               out);
  }
  out.flush();
  return 0;
}

}  // namespace quillet::tools
