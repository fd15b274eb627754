#include "engine/disc_image_builder.h"

#include <unistd.h>

#include "core/ascii_case.h"
#include "core/format_text.h"
#include "core/paths.h"
#include "engine/command_line.h"
#include "engine/videocd_description.h"

namespace quillet {
namespace {

constexpr char kForbiddenLabelCharacters[] = "\"*/:<>?\\|'&;#";

std::string Quoted(const std::string& path) { return EscapeQuoted(path); }

}  // namespace

void DiscImageBuilder::ShowError(const char* text) {
  ctx_.reporter.ShowMessage(text, ctx_.displayName, MessageButtons::kOk);
}

bool DiscImageBuilder::IsCancelled() const { return ctx_.record.CancelRequested(); }

bool DiscImageBuilder::RunTool(const std::string& program, const std::string& arguments,
                               int sliceMs) {
  JobRecord::Run* run = ctx_.record.BeginRun();
  if (!run) {
    ShowError("Error!");
    return false;
  }
  const bool started = ctx_.runner.LaunchTool(program, " -sfm " + run->Name() + arguments);
  if (started) ctx_.runner.WaitForTool(sliceMs);
  ctx_.record.EndRun(run, started);
  return started;
}

int DiscImageBuilder::CheckDiscLabel() {
  const OutputProfile* profile = job_.Profile();
  if (!profile || !IsDiscImageProfile(*profile)) return 1;
  const std::string& label = job_.discLabel;
  // Plain application boxes: the executable's title as caption.
  if (label.empty()) {
    ctx_.reporter.ShowMessage(kDiscLabelEmptyText, ctx_.executableTitle, MessageButtons::kOk);
    return 0;
  }
  if (label.find_first_of(kForbiddenLabelCharacters) != std::string::npos) {
    ctx_.reporter.ShowMessage(kDiscLabelCharactersText, ctx_.executableTitle, MessageButtons::kOk);
    return 0;
  }
  return 1;
}

int DiscImageBuilder::BuildDiscImage() {
  const OutputProfile* profile = job_.Profile();
  if (!profile) return 1;
  if (HasKindMarker(*profile, kind::kVcdImage)) return MakeVcdImage();
  if (HasKindMarker(*profile, kind::kDvdImage)) return MakeDvdImage();
  return 1;
}

int DiscImageBuilder::PrepareImageFolder() {
  const std::string base = job_.outputFolder + job_.discLabel;
  imageBase_ = base;
  for (int counter = 1; FolderExists(imageBase_); ++counter) {
    imageBase_ = FormatText("%s_%d", base.c_str(), counter);
  }

  const OutputProfile* profile = job_.Profile();
  if (profile && HasKindMarker(*profile, kind::kVcdImage)) {
    if (!CreateFolderPath(imageBase_)) {
      ShowError("Create VCD image directory failed!\nPlease change the output directory to try "
                "again!");
      return 0;
    }
  } else if (profile && HasKindMarker(*profile, kind::kDvdImage)) {
    if (!CreateFolderPath(imageBase_ + "/VIDEO_TS") ||
        !CreateFolderPath(imageBase_ + "/AUDIO_TS")) {
      ShowError("Create DVD image directory failed!\nPlease change the output directory to try "
                "again!");
      return 0;
    }
  }
  return 1;
}

int DiscImageBuilder::MakeVcdImage() {
  if (!PrepareImageFolder()) return 0;
  const bool svcd = HasKindMarker(*job_.Profile(), kind::kSvcdImage);

  VideoCdDescription description;
  description.DiscKind = svcd ? 4 : 3;
  description.volumeLabel = job_.discLabel;
  const char* phase = svcd ? "Creating SVCD Image" : "Creating VCD Image";
  if (!PathExists(ClipName())) return 0;
  description.sequenceFiles.push_back(ClipName());

  const std::string descriptionPath = ctx_.workFolder + "vcd.xml";
  if (description.WriteDescription(descriptionPath, ctx_.productName, ctx_.makerName) != 0 ||
      !PathExists(descriptionPath)) {
    ShowError("Failed to make VideoCD XML file.");
    return 0;
  }
  const std::string cuePath = imageBase_ + "/VideoCD.cue";
  const std::string binPath = imageBase_ + "/VideoCD.bin";
  ctx_.progress.ShowPhase(phase);

  const std::string arguments =
      FormatText(" -x \"%s\" -c \"%s\" -b \"%s\" -p", Quoted(descriptionPath).c_str(),
                 Quoted(cuePath).c_str(), Quoted(binPath).c_str());
  if (!RunTool(ctx_.moduleFolder + kVcdToolName, arguments, 10)) return 0;

  if (IsCancelled()) return 0;
  ::unlink(ClipName().c_str());
  return 1;
}

int DiscImageBuilder::MakeDvdImage() {
  if (!PrepareImageFolder()) return 0;
  ctx_.progress.SetDiscStepTotal(0);
  if (!PathExists(ClipName())) return 0;
  ctx_.progress.SetDiscStepTotal(GetFileSize32(ClipName()) >> 20);

  const OutputProfile& profile = *job_.Profile();
  const ProfileChoice& c = job_.choice;
  const std::string program = ctx_.moduleFolder + kDvdToolName;

  std::string aspect(ListEntry(profile.video_aspect, c.video_aspect));
  aspect = aspect.substr(0, aspect.find('('));
  std::string arguments = FormatText(" -o \"%s\"", Quoted(imageBase_).c_str());
  arguments += FormatText(" -v %s+%dx%d+%s", c.video_tvtype == 0 ? "ntsc" : "pal",
                          NumberAt(profile.video_width, c.video_size),
                          NumberAt(profile.video_height, c.video_size), aspect.c_str());
  arguments += FormatText(" -a %s+en", LowerAscii(ListEntry(profile.audio_codec, c.audio_codec)).c_str());
  arguments += FormatText(" -f \"%s\"", Quoted(ClipName()).c_str());
  if (!RunTool(program, arguments, 50)) return 0;
  if (IsCancelled()) return 0;

  const std::string tableOfContents = FormatText(" -T -o \"%s\"", Quoted(imageBase_).c_str());
  if (!RunTool(program, tableOfContents, 50)) return 0;
  if (IsCancelled()) return 0;
  ::unlink(ClipName().c_str());
  return 1;
}

}  // namespace quillet
