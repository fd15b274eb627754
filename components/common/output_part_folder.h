// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a tool makes a clip or an image before it gets its name: a private folder (0700,
// ".quillet-part-PID-XXXXXX") inside the output folder. The writers (ffmpeg as a child,
// libav in the tool, the disc helpers) open their files by path, and a path through a name
// in a shared output folder could be swapped for a link by anyone else who may write there.
// Paths through /proc/PID/fd/N of the tool's own descriptor for the private folder reach
// that folder whatever happens to its name, and nobody else may add anything inside it. The
// finished file then moves to its name with a rename that never replaces what is there.
#include <string>

namespace quillet::tools {

class OutputPartFolder {
 public:
  OutputPartFolder() = default;
  ~OutputPartFolder();  // removes the folder and whatever is still in it
  OutputPartFolder(const OutputPartFolder&) = delete;
  OutputPartFolder& operator=(const OutputPartFolder&) = delete;

  // Makes the folder inside `outputFolder`. False with the reason in `error`.
  bool Create(const std::string& outputFolder, std::string& error);
  // The path by which the writers reach `name` inside the folder.
  std::string PathOf(const std::string& name) const;

  // `text` with the paths through the folder shown as the output folder's, where the user
  // looks for the clip.
  std::string Shown(std::string text) const;

  // Moves `name` out of the folder into the output folder as `wanted`. When something holds
  // that name already (another job's clip, a link, anything), the file takes the first free
  // one of "stem-2.ext", "stem-3.ext", ... if `otherNameAllowed`, else it fails. The name it
  // got is in `placed`. False with the reason in `error`.
  bool Place(const std::string& name, const std::string& wanted, bool otherNameAllowed,
             std::string& placed, std::string& error);

 private:
  int outputFd_ = -1;
  int fd_ = -1;
  std::string name_;  // of the folder, inside the output folder
  std::string outputFolder_;  // ends in '/'
};

// "holiday_clip1.mp4" as the n-th choice: itself for 1, "holiday_clip1-2.mp4" for 2, ...
std::string NumberedName(const std::string& name, int n);

}  // namespace quillet::tools
