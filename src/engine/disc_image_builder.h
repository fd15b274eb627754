// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns each encoded clip of a disc image profile into an image of its own: a BIN/CUE pair
// for VCD and SVCD, a VIDEO_TS folder for DVD, each in a folder named after the disc label.
#include <string>

#include "engine/job.h"
#include "engine/job_context.h"

namespace quillet {

inline constexpr char kDiscLabelEmptyText[] = "The Disc Label can't be enmpty.    ";
inline constexpr char kDiscLabelCharactersText[] =
    "The following special characters are NOT allowed in Disc Label:\n\" * / : < > ? \\ | ' & ; #";

// The image folder is named after the label, with room left for a counter ("_9999") when the
// name is taken: a longer label could never name a folder.
inline constexpr std::size_t kMaxDiscLabelBytes = 250;
inline constexpr char kDiscLabelTooLongText[] =
    "The Disc Label is too long: the image folder is named after it, and a folder name holds "
    "at most %zu bytes (this label has %zu).";

// The disc's volume name as ISO 9660 allows it: A-Z, 0-9 and '_', at most 32 characters.
// Lower-case letters are raised, anything else becomes '_'; an empty result is "DISC".
std::string IsoVolumeId(const std::string& label);
inline constexpr char kVolumeIdChangedText[] =
    "The disc label \"%s\" is written on the disc as %s.\nA disc's volume name may only hold "
    "the letters A to Z, the digits 0 to 9 and '_', at most 32 of them.";

inline constexpr char kImageFailedText[] =
    "The disc image %s could not be made:\n%s\nThe clip %s is kept.";

class DiscImageBuilder {
 public:
  DiscImageBuilder(JobContext& context, const Job& job) : ctx_(context), job_(job) {}

  int CheckDiscLabel();
  // The clip is the progress display's current one.
  int BuildDiscImage();
  int PrepareImageFolder();
  int MakeVcdImage();
  int MakeDvdImage();
  // The folder chosen for the current clip's image.
  const std::string& ImageBase() const { return imageBase_; }

 private:
  void ShowError(const char* text);
  bool IsCancelled() const;
  // Runs `program` with " -sfm NAME" and `arguments` on a record of its own, waiting in
  // slices of `sliceMs`. False when it could not be started (a message has been shown).
  // A run that ends without an outcome of its own (killed, crashed) counts as failed.
  bool RunTool(const std::string& program, const std::string& arguments, int sliceMs);
  // Says which image failed and why (the tool's last error line, its log); keeps the clip.
  void TellImageFailed(const std::string& why);
  const std::string& ClipName() const { return ctx_.progress.ClipName(); }

  JobContext& ctx_;
  const Job& job_;
  std::string imageBase_;
};

}  // namespace quillet
