// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The containers a lossless copy keeps as they are, by the source's file extension, and the
// list of video file extensions the window offers and accepts.
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct CopyContainer {
  std::string option;         // the encoder option that names the container (with a blank)
  std::string clipExtension;  // ".mkv", or the source's own extension as written
  bool intoMatroska = false;  // the source's container cannot be written: clips become MKV
};

// For a copy of `sourcePath`: the same container when ffmpeg can write it, else Matroska,
// which carries every codec the others do.
CopyContainer CopyContainerFor(const std::string& sourcePath);

// Whether ffmpeg's Matroska writer takes a stream of this codec (ffprobe's name; an empty
// name, no stream, is taken).
bool MatroskaCarries(std::string_view codec);

// Extensions (lower case, no dot) of the video files the window offers to open, the same
// ones the copy keeps.
const std::vector<std::string_view>& VideoFileExtensions();

// "Video files (*.avi *.mkv ...);;All files (*)" for a file dialog.
std::string VideoFileFilter();

// Whether a path ends in one of VideoFileExtensions (any case).
bool HasVideoFileExtension(const std::string& path);

}  // namespace quillet
