// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Timeline strips kept between runs, one file each in the user's cache folder
// ($XDG_CACHE_HOME/quillet/strips, else ~/.cache/quillet/strips), so a file opened again
// shows its pictures and sound at once. A strip is found again only for the same file,
// unchanged (device, inode, size, modification time) and asked for in the same sizes; a cache
// file that is damaged, cut short or of another version counts as none.
#include <optional>
#include <string>

#include "media/timeline_strip.h"

namespace quillet::media {

// The folder strips are kept in; empty when neither XDG_CACHE_HOME nor HOME says where.
std::string StripCacheFolder();

class StripCache {
 public:
  // `folder` is made (private to the user) when a strip is stored.
  explicit StripCache(std::string folder) : folder_(std::move(folder)) {}

  std::optional<TimelineStrip> Find(const StripRequest& request) const;
  // Written under a temporary name and then renamed, so a reader never meets half a file.
  // False when it could not be written (a full disk, a folder that is not ours): the strip
  // is then only not kept.
  bool Store(const StripRequest& request, const TimelineStrip& strip) const;
  // Removes the oldest strips while the folder holds more than `bytes`.
  void Trim(std::uint64_t bytes) const;

  // The cache file of the request's source as it is now; empty when the source cannot be
  // looked at.
  std::string FileFor(const StripRequest& request) const;

 private:
  std::string folder_;
};

}  // namespace quillet::media
