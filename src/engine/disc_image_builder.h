#pragma once
// Turns each encoded clip of a disc image profile into an image of its own: a BIN/CUE pair
// for VCD and SVCD, a VIDEO_TS folder for DVD, each in a folder named after the disc label.
#include "engine/job_context.h"

namespace quillet {

inline constexpr char kDiscLabelEmptyText[] = "The Disc Label can't be enmpty.    ";
inline constexpr char kDiscLabelCharactersText[] =
    "The following special characters are NOT allowed in Disc Label:\n\" * / : < > ? \\ | ' & ; #";

class DiscImageBuilder {
 public:
  explicit DiscImageBuilder(JobContext& context) : ctx_(context) {}

  int CheckDiscLabel();
  int BuildDiscImage();
  int PrepareImageFolder();
  int MakeVcdImage();
  int MakeDvdImage();

 private:
  void ShowError(const char* text);
  bool IsCancelled() const;
  JobContext& ctx_;
};

}  // namespace quillet
