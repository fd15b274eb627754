// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/copy_containers.h"

#include <cctype>

namespace quillet {
namespace {

struct Row {
  std::string_view extension;  // lower case
  std::string_view option;
};

// Matroska takes what ffmpeg cannot write back (RealMedia: its writer cannot label RealVideo 3
// and 4, and its copies of the older ones do not decode).
constexpr std::string_view kMatroska = " -of lavf -lavfopts format=matroska";

constexpr Row kRows[] = {
    {"avi", " -idx"},
    {"div", " -idx"},
    {"divx", " -idx"},
    {"xvid", " -idx"},
    {"mpeg", " -of mpeg"},
    {"mpg", " -of mpeg"},
    {"dat", " -of mpeg"},
    {"vob", " -of mpeg"},
    {"mod", " -of mpeg"},
    {"tod", " -of mpeg"},
    {"wmv", " -of lavf -lavfopts format=wmv"},
    {"asf", " -of lavf -lavfopts format=asf"},
    {"asx", " -of lavf -lavfopts format=asf"},
    {"mp4", " -of lavf -lavfopts format=mp4"},
    {"m4v", " -of lavf -lavfopts format=mp4"},
    {"mov", " -of lavf -lavfopts format=mov"},
    {"qt", " -of lavf -lavfopts format=mov"},
    {"3gp", " -of lavf -lavfopts format=3gp"},
    {"3g2", " -of lavf -lavfopts format=3gp"},
    {"flv", " -of lavf"},  // the muxer follows the clip's .flv extension
    {"mkv", kMatroska},
    {"webm", " -of lavf -lavfopts format=webm"},
    {"ts", " -of lavf -lavfopts format=mpegts"},
    {"m2t", " -of lavf -lavfopts format=mpegts"},
    {"trp", " -of lavf -lavfopts format=mpegts"},
    // Blu-ray and camcorder streams: 192-byte packets with a time code each.
    {"m2ts", " -of lavf -lavfopts format=m2ts"},
    {"mts", " -of lavf -lavfopts format=m2ts"},
    {"ogg", " -of lavf -lavfopts format=ogg"},
    {"ogv", " -of lavf -lavfopts format=ogg"},
};

// Sound-only files (they open too, and only the copy cuts them): kept as they are, though
// not offered as videos.
constexpr Row kSoundRows[] = {
    {"m4a", " -of lavf -lavfopts format=mp4"},
    {"mka", kMatroska},
    {"oga", " -of lavf -lavfopts format=ogg"},
    {"opus", " -of lavf -lavfopts format=ogg"},
};

// Offered to open, but copied into Matroska.
constexpr std::string_view kOpenOnly[] = {"rm", "rmvb"};

std::string LowerExtension(const std::string& path, std::string* asWritten) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot inside a folder name is not an extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  if (asWritten) *asWritten = path.substr(dot);
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

CopyContainer CopyContainerFor(const std::string& sourcePath) {
  std::string written;
  const std::string ext = LowerExtension(sourcePath, &written);
  for (const Row& row : kRows) {
    if (ext == row.extension) return {std::string(row.option), written, false};
  }
  for (const Row& row : kSoundRows) {
    if (ext == row.extension) return {std::string(row.option), written, false};
  }
  return {std::string(kMatroska), ".mkv", true};
}

bool MatroskaCarries(std::string_view codec) {
  // ffmpeg's Matroska writer refuses these outright.
  constexpr std::string_view kRefused[] = {"rv10", "rv20", "cook", "atrac3", "ra_288", "sipr"};
  for (std::string_view refused : kRefused) {
    if (codec == refused) return false;
  }
  return true;
}

const std::vector<std::string_view>& VideoFileExtensions() {
  static const std::vector<std::string_view> list = [] {
    std::vector<std::string_view> all;
    for (const Row& row : kRows) all.push_back(row.extension);
    for (std::string_view e : kOpenOnly) all.push_back(e);
    return all;
  }();
  return list;
}

std::string VideoFileFilter() {
  std::string filter = "Video files (";
  bool first = true;
  for (std::string_view e : VideoFileExtensions()) {
    filter += (first ? "*." : " *.") + std::string(e);
    first = false;
  }
  return filter + ");;All files (*)";
}

bool HasVideoFileExtension(const std::string& path) {
  const std::string ext = LowerExtension(path, nullptr);
  for (std::string_view e : VideoFileExtensions()) {
    if (ext == e) return true;
  }
  return false;
}

}  // namespace quillet
