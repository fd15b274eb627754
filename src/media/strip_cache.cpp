// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/strip_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace quillet::media {
namespace {

// Stores strips as one binary file per request, finds them again and evicts old ones. FileFor
// stats the source and hashes its path and head into a file name; Find and Store both go by that
// name, and Find compares the stored head and path as well, so a hash collision reads as a miss.
// Records are raw memory in the machine's byte order: head, path, each picture's head and pixels,
// then the peaks. Trim works from the folder's listing alone.
constexpr char kMagic[8] = {'Q', 'S', 'T', 'R', 'I', 'P', '\r', '\n'};
constexpr std::uint32_t kVersion = 1;
constexpr char kExtension[] = ".strip";
// Bounds that no strip of ours passes; a header beyond them is damage.
constexpr std::uint32_t kMostPictures = 4096;
// With this bound one picture allocates at most 4096 x 4096 x 3 bytes, 48 MiB, before its pixels
// are read.
constexpr std::uint32_t kMostPictureSide = 4096;
constexpr std::uint32_t kMostPeaks = 1u << 20;

// The head of a cache file; the source's path, the pictures and the peaks follow it.
struct StripFileHead {
  char magic[8];
  std::uint32_t version;
  std::uint32_t pictureCount;
  std::uint32_t peakCount;
  std::uint32_t pathBytes;
  std::uint32_t askedPictures;
  std::uint32_t askedHeight;
  std::uint32_t askedBuckets;
  // Makes the 32-bit fields eight in number, so `device` falls on offset 40 with no hidden padding
  // before it.
  std::uint32_t reserved;
  std::uint64_t device;
  std::uint64_t inode;
  std::int64_t size;
  std::int64_t modifiedNs;
  double durationSeconds;
};
// 8 bytes of magic, eight 32-bit fields and five 64-bit ones: 8 + 32 + 40 = 80. Without padding,
// equal fields mean equal bytes, which the hash in FileFor relies on.
static_assert(sizeof(StripFileHead) == 80, "the cache file's head is a fixed record");

struct PictureHead {
  double seconds;
  std::uint32_t width;
  std::uint32_t height;
};
static_assert(sizeof(PictureHead) == 16, "a picture's head is a fixed record");

// What a cache file must match: the source as it is now and the sizes asked for.
bool HeadFor(const StripRequest& request, StripFileHead& head) {
  struct stat info {};
  if (::stat(request.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // The counts, the duration and `reserved` stay zero here. FileFor hashes the whole head, so a
  // value left over in them would change the file's name.
  head = {};
  std::memcpy(head.magic, kMagic, sizeof kMagic);
  head.version = kVersion;
  head.pathBytes = static_cast<std::uint32_t>(request.path.size());
  head.askedPictures = static_cast<std::uint32_t>(std::max(0, request.pictures));
  head.askedHeight = static_cast<std::uint32_t>(std::max(0, request.pictureHeight));
  head.askedBuckets = static_cast<std::uint32_t>(std::max(0, request.soundBuckets));
  head.device = info.st_dev;
  head.inode = info.st_ino;
  head.size = info.st_size;
  head.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                    info.st_mtim.tv_nsec;
  return true;
}

// The picture and peak counts and the duration are left out: they describe the stored strip, and a
// head fresh from HeadFor has them as zero.
bool SameSource(const StripFileHead& a, const StripFileHead& b) {
  return std::memcmp(a.magic, b.magic, sizeof a.magic) == 0 && a.version == b.version &&
         a.pathBytes == b.pathBytes && a.askedPictures == b.askedPictures &&
         a.askedHeight == b.askedHeight && a.askedBuckets == b.askedBuckets &&
         a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modifiedNs == b.modifiedNs;
}

// FNV-1a: a name that stays the same from run to run and build to build.
std::uint64_t Fnv1a(const void* data, std::size_t bytes, std::uint64_t hash) {
  // Bytes are taken as unsigned, since a negative char would spread its sign over the upper bits
  // of the hash. Passing one call's result as the next call's `hash` chains several pieces into
  // one value.
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

template <typename T>
bool ReadValue(std::istream& in, T& value) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

// Makes each leading part of the path in turn: for "/a/b" first "/a", then "/a/b". Parts that
// exist already are passed over, and 0700 applies only to folders made here.
bool MakePrivateFolder(const std::string& folder) {
  std::string built;
  std::size_t at = 0;
  while (at != std::string::npos) {
    at = folder.find('/', at + 1);
    built = folder.substr(0, at);
    if (built.empty()) continue;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // lstat does not follow a link, so a symbolic link in the folder's place is refused, as is a
  // folder owned by another user.
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid();
}

}  // namespace

// A relative value counts as unset, so strips do not depend on the current directory. With an
// empty result FileFor names no file: Find then misses and Store returns false.
std::string StripCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return std::string(cache) + "/quillet/strips";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/quillet/strips";
  return {};
}

std::string StripCache::FileFor(const StripRequest& request) const {
  StripFileHead head{};
  if (folder_.empty() || !HeadFor(request, head)) return {};
  std::uint64_t hash = 14695981039346656037ull;
  hash = Fnv1a(request.path.data(), request.path.size(), hash);
  hash = Fnv1a(&head, sizeof head, hash);
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return folder_ + "/" + name + kExtension;
}

std::optional<TimelineStrip> StripCache::Find(const StripRequest& request) const {
  StripFileHead wanted{};
  const std::string file = FileFor(request);
  // The source is looked at a second time here. If it changed since FileFor named the file, the
  // heads differ and the strip counts as not found.
  if (file.empty() || !HeadFor(request, wanted)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  StripFileHead head{};
  if (!in || !ReadValue(in, head) || !SameSource(head, wanted) ||
      head.pictureCount > kMostPictures || head.peakCount > kMostPeaks) {
    return std::nullopt;
  }
  // SameSource has already matched `pathBytes` to the request's own path, so a damaged length
  // cannot ask for a huge buffer.
  std::string path(head.pathBytes, '\0');
  if (!in.read(path.data(), static_cast<std::streamsize>(path.size())) || path != request.path) {
    return std::nullopt;
  }
  TimelineStrip strip;
  strip.durationSeconds = head.durationSeconds;
  for (std::uint32_t k = 0; k < head.pictureCount; ++k) {
    PictureHead picture{};
    if (!ReadValue(in, picture) || picture.width == 0 || picture.height == 0 ||
        picture.width > kMostPictureSide || picture.height > kMostPictureSide) {
      return std::nullopt;
    }
    StripPicture made;
    made.seconds = picture.seconds;
    made.width = static_cast<int>(picture.width);
    made.height = static_cast<int>(picture.height);
    made.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    if (!in.read(reinterpret_cast<char*>(made.rgb.data()),
                 static_cast<std::streamsize>(made.rgb.size()))) {
      return std::nullopt;
    }
    strip.pictures.push_back(std::move(made));
  }
  strip.soundPeaks.resize(head.peakCount);
  if (head.peakCount > 0 &&
      !in.read(reinterpret_cast<char*>(strip.soundPeaks.data()),
               static_cast<std::streamsize>(head.peakCount * sizeof(float)))) {
    return std::nullopt;
  }
  // Anything after the peaks is not of a file this program wrote.
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return strip;
}

bool StripCache::Store(const StripRequest& request, const TimelineStrip& strip) const {
  StripFileHead head{};
  const std::string file = FileFor(request);
  if (file.empty() || !HeadFor(request, head) || !MakePrivateFolder(folder_)) return false;
  head.pictureCount = static_cast<std::uint32_t>(strip.pictures.size());
  head.peakCount = static_cast<std::uint32_t>(strip.soundPeaks.size());
  head.durationSeconds = strip.durationSeconds;
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  bytes += request.path;
  for (const StripPicture& picture : strip.pictures) {
    const PictureHead ph{picture.seconds, static_cast<std::uint32_t>(picture.width),
                         static_cast<std::uint32_t>(picture.height)};
    bytes.append(reinterpret_cast<const char*>(&ph), sizeof ph);
    // Find works out the pixel count from width x height x 3, so `rgb` must hold exactly that many
    // bytes, or everything after it would be read from the wrong place.
    bytes.append(reinterpret_cast<const char*>(picture.rgb.data()), picture.rgb.size());
  }
  bytes.append(reinterpret_cast<const char*>(strip.soundPeaks.data()),
               strip.soundPeaks.size() * sizeof(float));

  // In the same folder, so the rename stays within one file system. The name does not end in
  // kExtension, which makes Trim pass over files still being written.
  std::string temporary = folder_ + "/.strip-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // close runs here only when all bytes were written, and in the failure branch only when they
  // were not, so the descriptor is closed once. A failing close counts as a failed write, since
  // some file systems report a full disk only then.
  const bool whole = written == bytes.size() && ::close(fd) == 0;
  if (!whole || ::rename(temporary.c_str(), file.c_str()) != 0) {
    if (written != bytes.size()) ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Age counts from when a strip was stored, as Find does not touch the modification time.
void StripCache::Trim(std::uint64_t bytes) const {
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return;
  struct Entry {
    std::string path;
    std::int64_t used;  // last modified, in ns
    std::uint64_t size;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= std::strlen(kExtension) ||
        name.compare(name.size() - std::strlen(kExtension), std::string::npos, kExtension) != 0) {
      continue;
    }
    const std::string path = folder_ + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    entries.push_back({path,
                       static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                           info.st_mtim.tv_nsec,
                       static_cast<std::uint64_t>(info.st_size)});
    total += static_cast<std::uint64_t>(info.st_size);
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.used < b.used; });
  // With sizes 30, 40 and 50 from oldest to newest and a limit of 60, the total goes 120, 90, 50
  // and the newest stays. A file that cannot be removed still counts, so newer ones go in its
  // place.
  for (const Entry& entry : entries) {
    if (total <= bytes) break;
    if (::unlink(entry.path.c_str()) == 0) total -= entry.size;
  }
}

}  // namespace quillet::media
