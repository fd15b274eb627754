// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/disc_image_builder.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ascii_case.h"
#include "core/format_text.h"
#include "core/paths.h"
#include "engine/command_line.h"
#include "engine/videocd_description.h"

namespace quillet {
namespace {

// Checks a job's disc label and turns its finished clip into a VCD, SVCD or DVD image by running
// separate tools. BuildDiscImage picks the maker from the profile's markers; the maker has
// PrepareImageFolder claim a new folder in imageBase_, then passes that path and the clip to
// RunTool. The tool's outcome comes back through the result code in the shared status block, read
// only after the cancel check. Zero means refused, failed or cancelled, 1 means go on, and the
// clip is deleted only once its image has been checked.
constexpr char kForbiddenLabelCharacters[] = "\"*/:<>?\\|'&;#";

// The surrounding quotes come from the callers' format strings.
std::string Quoted(const std::string& path) { return EscapeQuoted(path); }

// stat follows links, so a link to a non-empty regular file passes; a folder, an empty file or a
// path that cannot be examined does not.
bool IsNonEmptyFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// A DVD folder that players take: the video manager and at least one title's video.
std::string MissingFromDvdFolder(const std::string& imageBase) {
  // An empty return means nothing is missing; anything else is the reason put before the user.
  const std::string folder = imageBase + "/VIDEO_TS/";
  if (!IsNonEmptyFile(folder + "VIDEO_TS.IFO")) return "VIDEO_TS/VIDEO_TS.IFO is missing or empty";
  DIR* dir = ::opendir(folder.c_str());
  bool video = false;
  // Stops at the first match. A folder that cannot be opened skips the loop and is reported like
  // one without title video.
  while (dir && !video) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string name = entry->d_name;
    // VTS_01_1.VOB counts if it holds data, VTS_01_0.IFO does not; the case of the letters has to
    // match.
    video = name.rfind("VTS_", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".VOB") == 0 && IsNonEmptyFile(folder + name);
  }
  if (dir) ::closedir(dir);
  return video ? std::string() : "VIDEO_TS holds no title video (VTS_*.VOB)";
}

}  // namespace

// Works byte by byte: "My Disc-1" gives MY_DISC_1, and a letter that UTF-8 stores in two bytes
// gives two underscores. Only an empty label yields DISC, since each byte read adds a character.
std::string IsoVolumeId(const std::string& label) {
  constexpr std::size_t kLongest = 32;
  std::string id;
  for (char c : label) {
    if (id.size() == kLongest) break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    id += allowed ? c : '_';
  }
  return id.empty() ? "DISC" : id;
}

void DiscImageBuilder::ShowError(const char* text) {
  ctx_.reporter.ShowMessage(text, ctx_.displayName, MessageButtons::kOk);
}

bool DiscImageBuilder::IsCancelled() const { return ctx_.record.CancelRequested(); }

// True says only that the tool was started and waited for. Whether it succeeded is left in the
// result code, which the callers compare with kToolDone.
bool DiscImageBuilder::RunTool(const std::string& program, const std::string& arguments,
                               int sliceMs) {
  // Not the encoder's success carried over: the tool must say so itself.
  StoreShared(ctx_.Block().resultCode, kToolFailed);
  JobRecord::Run* run = ctx_.record.BeginRun();
  if (!run) {
    ShowError((std::string("Error! No status record can be made for the image tool: ") +
               std::strerror(errno)).c_str());
    return false;
  }
  const bool started = ctx_.runner.LaunchTool(program, " -sfm " + run->Name() + arguments);
  if (started) ctx_.runner.WaitForTool(sliceMs);
  // A record obtained from BeginRun is ended after a failed launch too, with `started` telling the
  // two cases apart.
  ctx_.record.EndRun(run, started);
  return started;
}

// Belongs after a RunTool, because the log path and the error line are those of the runner's last
// tool.
void DiscImageBuilder::TellImageFailed(const std::string& why) {
  const std::string& log = ctx_.runner.LastLogPath();
  std::string reason = why;
  if (const std::string& said = ctx_.runner.LastEnd().line.reason; !said.empty()) {
    reason += "\n" + said;
  }
  if (!log.empty()) reason += "\nDetails: " + log;
  ctx_.reporter.ShowMessage(
      FormatText(kImageFailedText, imageBase_.c_str(), reason.c_str(), ClipName().c_str()),
      ctx_.displayName, MessageButtons::kOk);
}

int DiscImageBuilder::CheckDiscLabel() {
  const OutputProfile* profile = job_.Profile();
  // Other profiles pass with the label unchecked, even an empty one.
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
  if (label.size() > kMaxDiscLabelBytes) {
    ctx_.reporter.ShowMessage(FormatText(kDiscLabelTooLongText, kMaxDiscLabelBytes, label.size()),
                              ctx_.executableTitle, MessageButtons::kOk);
    return 0;
  }
  // Said before the job, so nothing waits on the box while tools run. Raised letters are
  // not worth a word; replaced or dropped characters are.
  if (HasKindMarker(*profile, kind::kVcdImage) && IsoVolumeId(label) != UpperAscii(label)) {
    // "Holiday" becomes HOLIDAY and shows nothing; "My Disc" becomes MY_DISC, which differs from
    // MY DISC, so the box appears. It only informs: the check still returns 1.
    ctx_.reporter.ShowMessage(
        FormatText(kVolumeIdChangedText, label.c_str(), IsoVolumeId(label).c_str()),
        ctx_.displayName, MessageButtons::kOk);
  }
  return 1;
}

int DiscImageBuilder::BuildDiscImage() {
  const OutputProfile* profile = job_.Profile();
  if (!profile) return 1;
  // SVCD has no branch of its own, so its profile must carry the VCD marker as well; MakeVcdImage
  // tells the two apart.
  if (HasKindMarker(*profile, kind::kVcdImage)) return MakeVcdImage();
  if (HasKindMarker(*profile, kind::kDvdImage)) return MakeDvdImage();
  return 1;
}

int DiscImageBuilder::PrepareImageFolder() {
  const std::string base = job_.outputFolder + job_.discLabel;
  imageBase_ = base;
  // Made here, never taken over: another job into the same folder (or anything else that
  // holds the name, a link included) moves this image to the next free name.
  bool made = CreateFolderPath(job_.outputFolder) && ::mkdir(imageBase_.c_str(), 0777) == 0;
  // Only a taken name is worth another try; any other error ends the loop at once. With Trip and
  // Trip_1 present, the image goes to Trip_2.
  for (int counter = 1; !made && errno == EEXIST && counter < 10000; ++counter) {
    imageBase_ = FormatText("%s_%d", base.c_str(), counter);
    made = ::mkdir(imageBase_.c_str(), 0777) == 0;
  }
  // The box names the folder and the system's reason below its own words.
  const std::string why = made ? "" : "\n" + imageBase_ + ": " + std::strerror(errno);

  const OutputProfile* profile = job_.Profile();
  if (profile && HasKindMarker(*profile, kind::kVcdImage)) {
    // `made` is judged inside the disc branches, so a profile of another kind gets 1 whatever
    // mkdir said.
    if (!made) {
      ShowError(("Create VCD image directory failed!\nPlease change the output directory to try "
                 "again!" + why).c_str());
      return 0;
    }
  } else if (profile && HasKindMarker(*profile, kind::kDvdImage)) {
    if (!made || !CreateFolderPath(imageBase_ + "/VIDEO_TS") ||
        !CreateFolderPath(imageBase_ + "/AUDIO_TS")) {
      // If the image folder itself was made, a subfolder failed and errno is read anew; otherwise
      // `why` already holds the reason.
      const std::string reason = made ? "\n" + imageBase_ + ": " + std::strerror(errno) : why;
      ShowError(("Create DVD image directory failed!\nPlease change the output directory to try "
                 "again!" + reason).c_str());
      return 0;
    }
  }
  return 1;
}

int DiscImageBuilder::MakeVcdImage() {
  if (!PrepareImageFolder()) return 0;
  // Needs a profile; BuildDiscImage has ruled out null before it calls this.
  const bool svcd = HasKindMarker(*job_.Profile(), kind::kSvcdImage);

  VideoCdDescription description;
  description.DiscKind = svcd ? 4 : 3;
  // The image folder keeps the label as typed; the disc's volume name must follow ISO 9660.
  description.volumeLabel = IsoVolumeId(job_.discLabel);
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
  // Asked before the result code, so that a cancelled run does not bring up a failure box.
  if (IsCancelled()) return 0;

  // The clip goes only once its image is there: made, reported so, and not empty.
  if (LoadShared(ctx_.Block().resultCode) != kToolDone) {
    TellImageFailed("The image tool reported a failure.");
    return 0;
  }
  if (!IsNonEmptyFile(binPath) || !IsNonEmptyFile(cuePath)) {
    TellImageFailed("VideoCD.bin or VideoCD.cue is missing or empty.");
    return 0;
  }
  ::unlink(ClipName().c_str());
  return 1;
}

int DiscImageBuilder::MakeDvdImage() {
  if (!PrepareImageFolder()) return 0;
  ctx_.progress.SetDiscStepTotal(0);
  if (!PathExists(ClipName())) return 0;
  // The step total is the clip's size in whole MiB: 734003200 bytes give 700. It stays 0 when the
  // clip is missing.
  ctx_.progress.SetDiscStepTotal(GetFileSize32(ClipName()) >> 20);

  const OutputProfile& profile = *job_.Profile();
  const ProfileChoice& c = job_.choice;
  const std::string program = ctx_.moduleFolder + kDvdToolName;

  // Drops a remark in brackets: "16:9(Wide)" becomes "16:9". Without a bracket, find returns npos
  // and substr keeps the whole entry.
  std::string aspect(ListEntry(profile.video_aspect, c.video_aspect));
  aspect = aspect.substr(0, aspect.find('('));
  std::string arguments = FormatText(" -o \"%s\"", Quoted(imageBase_).c_str());
  // Width and height are read with the same index, so the profile's two lists must stay in step.
  // Entries 720 and 480 with type 0 and 4:3 give "ntsc+720x480+4:3".
  arguments += FormatText(" -v %s+%dx%d+%s", c.video_tvtype == 0 ? "ntsc" : "pal",
                          NumberAt(profile.video_width, c.video_size),
                          NumberAt(profile.video_height, c.video_size), aspect.c_str());
  arguments += FormatText(" -a %s+en", LowerAscii(ListEntry(profile.audio_codec, c.audio_codec)).c_str());
  arguments += FormatText(" -f \"%s\"", Quoted(ClipName()).c_str());
  if (!RunTool(program, arguments, 50)) return 0;
  if (IsCancelled()) return 0;
  if (LoadShared(ctx_.Block().resultCode) != kToolDone) {
    TellImageFailed("The DVD tool could not add the clip to the image.");
    return 0;
  }

  // A second run on the same folder, made only after the clip was added. RunTool resets the result
  // code, so the first run's success cannot pass for this one's.
  const std::string tableOfContents = FormatText(" -T -o \"%s\"", Quoted(imageBase_).c_str());
  if (!RunTool(program, tableOfContents, 50)) return 0;
  if (IsCancelled()) return 0;
  if (LoadShared(ctx_.Block().resultCode) != kToolDone) {
    TellImageFailed("The DVD tool could not write the image's table of contents.");
    return 0;
  }
  // The tool's word is not enough: the folder is inspected too, while the clip still exists to be
  // kept.
  if (const std::string missing = MissingFromDvdFolder(imageBase_); !missing.empty()) {
    TellImageFailed(missing + ".");
    return 0;
  }
  ::unlink(ClipName().c_str());
  return 1;
}

}  // namespace quillet
