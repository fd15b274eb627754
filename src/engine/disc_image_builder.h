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
  bool RunTool(const std::string& program, const std::string& arguments, int sliceMs);
  const std::string& ClipName() const { return ctx_.progress.ClipName(); }

  JobContext& ctx_;
  const Job& job_;
  std::string imageBase_;
};

}  // namespace quillet
