// SPDX-License-Identifier: GPL-3.0-or-later
// The disc image tools run as the window runs them: a real status record and message pipe,
// the argument text the disc image step builds, and MPEG clips made here with ffmpeg.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../engine/fake_reporter.h"
#include "child_process.h"
#include "disc_tool_common.h"
#include "engine/command_line.h"
#include "engine/message_pump.h"
#include "protocol/shared_map.h"
#include "engine/tool_runner.h"
#include "engine/videocd_description.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using testing::FakeReporter;
using testing::ReadWholeFile;
using testing::RoundPump;
using testing::TempFolder;
using tools::ProgressReport;
namespace fs = std::filesystem;

// The polling slices of the disc image step: 10 ms on the VCD path, 50 ms on the DVD path.
constexpr int kVcdSlice = 10;
constexpr int kDvdSlice = 50;

// Walks PATH entry by entry, as a shell does to find a program. An unset PATH counts as an empty
// one and gives false. Empty entries are skipped, so the current folder is not searched through
// them.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    // Stepping past the colon also ends the loop: for the last entry end is the text's length, so
    // start becomes one more than that.
    start = end + 1;
  }
  return false;
}

// The first program of the list that is not installed, with its Debian package; empty when
// all are there.
std::string Missing(std::initializer_list<std::pair<const char*, const char*>> programs) {
  for (const auto& [program, package] : programs) {
    if (!OnPath(program)) return std::string(program) + " is not installed (Debian package " + package + ")";
  }
  return {};
}

// The status stays -1 when the program could not be started, so a check for 0 fails then too.
struct ProgramRun {
  int status = -1;
  std::string output;  // standard output and error, line by line
};

// Runs a program to its end and gathers what it prints. Both streams go into one text because the
// callback ignores which stream a line came from, so callers can search the output without knowing
// where a program writes its messages.
ProgramRun RunProgram(const std::vector<std::string>& argv) {
  ProgramRun run;
  tools::ChildProcess child;
  if (!child.Start(argv, {}, run.output)) return run;
  // The body is empty because the callback does the work; Wait is called only once Poll has
  // nothing more to deliver.
  while (child.Poll(1000, [&](tools::ChildProcess::Stream, std::string_view line) {
    run.output.append(line).append("\n");
  })) {
  }
  run.status = child.Wait();
  return run;
}

// A 2-second MPEG clip of the given ffmpeg target (ntsc-vcd, pal-svcd, ntsc-dvd, pal-dvd).
std::string MakeClip(const TempFolder& temp, const std::string& target,
                     const std::vector<std::string>& extra = {}) {
  // The clip is named after its target, so a second clip of the same target in the same folder
  // replaces the first, which -y allows without a question.
  const std::string clip = temp.File(target + ".mpg");
  std::vector<std::string> argv{"ffmpeg", "-v", "error", "-nostdin", "-y",
                                "-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25",
                                "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                                "-target", target};
  // ffmpeg applies options to the next file named, so the extra ones have to stand before the
  // output path.
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(clip);
  const ProgramRun run = RunProgram(argv);
  // A fatal ASSERT cannot be used in a function that returns a value. A failed ffmpeg run is
  // therefore recorded here, with its output, and the caller goes on with the path.
  EXPECT_EQ(run.status, 0) << run.output;
  return clip;
}

// The tools get their arguments as one text, so a path needs quotes to stay one argument if it has
// spaces, and escaping for characters that would end the quotes early.
std::string Quoted(const std::string& path) { return "\"" + EscapeQuoted(path) + "\""; }

// The argument texts of the disc image step, built as it builds them.
std::string VcdArguments(const std::string& region, const std::string& description,
                         const std::string& cue, const std::string& bin) {
  return " -sfm " + region + " -x " + Quoted(description) + " -c " + Quoted(cue) + " -b " +
         Quoted(bin) + " -p";
}
std::string DvdTitleArguments(const std::string& region, const std::string& folder,
                              const std::string& videoOptions, const std::string& audioCodec,
                              const std::string& clip) {
  // The audio codec and its language form one word, such as ac3+en. Trailing spaces in the video
  // options only widen the gap before -a.
  return " -sfm " + region + " -o " + Quoted(folder) + " -v " + videoOptions + " -a " +
         audioCodec + "+en" + " -f " + Quoted(clip);
}
std::string DvdContentsArguments(const std::string& region, const std::string& folder) {
  return " -sfm " + region + " -T -o " + Quoted(folder);
}

// Writes the XML that vcdxbuild works from and returns its path. The clip does not have to exist:
// the failure cases pass paths to files that were never made. The volume label is the one
// VcdImageTest later looks for in the output of vcd-info.
std::string WriteDescription(const TempFolder& temp, const std::string& clip, bool svcd) {
  VideoCdDescription description;
  description.DiscKind = svcd ? 4 : 3;
  description.volumeLabel = "MyDisc";
  description.sequenceFiles.push_back(clip);
  const std::string path = temp.File("vcd.xml");
  EXPECT_EQ(description.WriteDescription(path, "Quillet", "Quillet makers"), 0);
  return path;
}

// The image folder as the disc image step prepares it.
std::string ImageFolder(const TempFolder& temp, bool dvd) {
  // A DVD folder starts with an empty VIDEO_TS; the stop and failure tests rely on this when they
  // expect that folder to be empty again after the run.
  const std::string folder = temp.File("MyDisc");
  fs::create_directories(folder);
  if (dvd) {
    fs::create_directories(folder + "/VIDEO_TS");
    fs::create_directories(folder + "/AUDIO_TS");
  }
  return folder;
}

// The window's side of a disc step: its status record, its message pipe with a handler that
// records every progress report, and the tool runner.
class WindowSide {
 public:
  // The process id keeps test programs running side by side from opening each other's record, and
  // the counter does the same for several objects within one program. The tool gets the record's
  // name through -sfm and finds the handle of the message pipe inside the record, so both must be
  // set up before the first Run.
  explicit WindowSide(const TempFolder& temp)
      : region_("quillet-disc-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count_)),
        runner_(window, pump_, temp.path()) {
    EXPECT_TRUE(pipe_.IsOpen());
    EXPECT_TRUE(map_.Open(region_));
    StatusBlock& block = Block();
    block.hwndNotify = pipe_.ToolHandle();
    block.jobFlag = 1;
    StoreShared(block.cancelRequest, 0);
    // The handler captures this object, so a WindowSide has to stay where it was built for as long
    // as its pump may deliver messages.
    pump_.SetHandler(WM_TOOL_PROGRESS, [this](std::uint32_t kind, std::int64_t value) {
      progress.push_back({kind, value});
    });
  }

  const std::string& Region() const { return region_; }
  StatusBlock& Block() { return *map_.Block(); }
  // What a process's descriptor shows for the window's message pipe.
  std::string PipeLink() const {
    // Both ends of a pipe share one inode, and /proc shows an open pipe as pipe:[inode]. The read
    // end's number therefore also identifies the write end held by another process.
    struct stat info {};
    ::fstat(pipe_.ReadFd(), &info);
    return "pipe:[" + std::to_string(info.st_ino) + "]";
  }

  // Runs the tool and returns the result code it left. The code is set to 1 before every run
  // (not only at job start), so a run that writes none cannot pass on an earlier run's 0.
  int Run(const std::string& tool, const std::string& arguments, int slice) {
    StoreShared(Block().resultCode, 1);
    // A tool that could not be launched gives -1, which differs from the results the tests expect:
    // 0 for done, 1 for failed and 2 for stopped.
    if (!runner_.LaunchTool(tool, arguments)) return -1;
    runner_.WaitForTool(slice);
    return LoadShared(Block().resultCode);
  }
  std::string Log() const { return ReadWholeFile(runner_.LastLogPath()); }
  const ToolEnd& End() const { return runner_.LastEnd(); }

  // Reports pile up over all runs of this object and are not cleared between them, so a check
  // meant for one run has to come before the next one starts.
  bool Received(std::uint32_t kind) const {
    for (const ProgressReport& report : progress) {
      if (report.kind == kind) return true;
    }
    return false;
  }
  // Sets the cancel flag from the window's event round once the tool has reported, as the
  // Stop button would while the tool runs.
  void StopOnFirstReport() {
    // This takes the window's only event hook, so a test that needs its own hook sets the flag
    // itself. The flag is cleared only in the constructor; a later run on the same object would
    // start with the stop already requested.
    window.onEvents = [this] {
      if (!progress.empty()) StoreShared(Block().cancelRequest, 1);
    };
  }

  // Declared ahead of the private members because pump_ and runner_ are built with it; members are
  // constructed in order of declaration and destroyed in reverse.
  FakeReporter window;
  std::vector<ProgressReport> progress;

 private:
  static inline int count_ = 0;
  MessagePipe pipe_;
  // Needs pipe_ to exist already. Its callback gives the window an event round, which is how a
  // test's onEvents hook gets to act while Run is still waiting for the tool.
  RoundPump pump_{pipe_, [this] { window.EventRound(); }};
  SharedMap map_;
  std::string region_;
  ToolRunner runner_;
};

TEST(DiscToolProgress, HelperLinesBecomeProgressKinds) {
  struct Case {
    const char* line;
    bool dvdauthor;
    std::optional<ProgressReport> expected;
  };
  // Percentages come from the two counts and not from the printed figure: 33/50 gives 66 although
  // the line says 64%, and 898/748 would be 120 but is held to 100. Kind 1 is no percentage; it
  // carries the megabytes written, so 1207 is a valid value there.
  const Case cases[] = {
      {"#scan[seq_0_movie]: 6972/518252 ( 1%)          ", false, ProgressReport{3, 1}},
      {"#scan[seq_0_movie]: 518252/518252 (100%)", false, ProgressReport{3, 100}},
      {"#write[1/2]: 75/748 (10%)          ", false, ProgressReport{4, 10}},
      // The write total is an estimate that the last lines overrun.
      {"#write[2/2]: 898/748 (120%)", false, ProgressReport{4, 100}},
      // An empty stream: no division by its size of 0.
      {"#scan[seq_0_movie]: 0/0 (-nan%)", false, std::nullopt},
      {"++ WARN: mpeg stream shorter than 75 sectors", false, std::nullopt},
      {"                                        ", false, std::nullopt},
      {"STAT: VOBU 16 at 1MB, 1 PGCs", true, ProgressReport{1, 1}},
      {"STAT: VOBU 5123 at 1207MB, 1 PGCs", true, ProgressReport{1, 1207}},
      {"STAT: fixing VOBU at 2MB (33/50, 64%)", true, ProgressReport{2, 66}},
      {"STAT: fixed 50 VOBUs                         ", true, ProgressReport{2, 100}},
      {"STAT: Processing /tmp/clip.mpg...", true, std::nullopt},
      {"INFO: Video pts = 0.540 .. 30.540", true, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = c.dvdauthor ? tools::ParseDvdauthorProgress(c.line) : tools::ParseVcdxbuildProgress(c.line);
    EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.line;
    // Reading an empty optional is undefined, so the values are compared only when both exist; a
    // mismatch in presence has already been reported above.
    if (got && c.expected) {
      EXPECT_EQ(*got, *c.expected) << c.line;
    }
  }
}

TEST(DiscToolOptions, VideoOptionsLoseTheFrameSizeAndKeepTheStandard) {
  using tools::TvStandard;
  struct Case {
    const char* given;
    const char* options;
    std::optional<TvStandard> standard;
  };
  // Besides the frame size, stray spaces disappear and the standard comes out in lower case, so
  // "PAL+352xfull+ 4:3" gives pal+4:3. With no standard in the text the aspect ratio survives and
  // the standard stays unset instead of falling back to a default.
  const Case cases[] = {
      {"ntsc+720x480+4:3 ", "ntsc+4:3", TvStandard::kNtsc},
      {"pal+720x576+16:9 ", "pal+16:9", TvStandard::kPal},
      {"PAL+352xfull+ 4:3", "pal+4:3", TvStandard::kPal},
      {"16:9", "16:9", std::nullopt},
  };
  for (const Case& c : cases) {
    const tools::DvdVideoOptions got = tools::TranslateVideoOptions(c.given);
    EXPECT_EQ(got.options, c.options) << c.given;
    EXPECT_EQ(got.standard, c.standard) << c.given;
  }
}

struct VcdCase {
  const char* name;
  const char* target;
  bool svcd;
  const char* detected;  // what vcd-info says of the image
};

// GoogleTest finds this through the type's namespace and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const VcdCase& c, std::ostream* os) { *os << c.name; }

class VcdImageTest : public ::testing::TestWithParam<VcdCase> {};

// Takes one clip through the whole path: description, tool, image files, and then an independent
// reader. The tool's own result code is not enough, because it would not show whether the image
// can be read back.
TEST_P(VcdImageTest, MakesAnImageThatVcdInfoReads) {
  if (auto missing = Missing({{"ffmpeg", "ffmpeg"}, {"vcdxbuild", "vcdimager"}, {"vcd-info", "vcdimager"}});
      !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const VcdCase& c = GetParam();
  TempFolder temp;
  WindowSide side(temp);
  const std::string clip = MakeClip(temp, c.target);
  const std::string description = WriteDescription(temp, clip, c.svcd);
  const std::string folder = ImageFolder(temp, false);
  const std::string cue = folder + "/VideoCD.cue";
  const std::string bin = folder + "/VideoCD.bin";

  // Fatal on purpose: without the image, file_size below would throw and hide the tool's log.
  ASSERT_EQ(side.Run(QUILLET_vcdimage_PATH, VcdArguments(side.Region(), description, cue, bin), kVcdSlice), 0)
      << side.Log();

  EXPECT_GT(fs::file_size(bin), 0u);
  // The cue names the bin by its bare name, so the folder still works once moved.
  EXPECT_NE(ReadWholeFile(cue).find("FILE \"VideoCD.bin\" BINARY"), std::string::npos) << ReadWholeFile(cue);
  const ProgramRun info = RunProgram({"vcd-info", "--cue-file=" + cue});
  EXPECT_EQ(info.status, 0) << info.output;
  EXPECT_NE(info.output.find(c.detected), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("volume id: `MyDisc'"), std::string::npos) << info.output;

  EXPECT_TRUE(side.Received(kProgressScanningMpeg));
  EXPECT_TRUE(side.Received(kProgressCreatingBinCue));
  // Kinds are compared as plain numbers here, so a change to the constants that the window's side
  // also depends on shows up. Both kinds carry percentages, hence the range.
  for (const ProgressReport& report : side.progress) {
    EXPECT_TRUE(report.kind == 3 || report.kind == 4) << report.kind;
    EXPECT_TRUE(report.value >= 0 && report.value <= 100) << report.value;
  }
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Discs, VcdImageTest,
                         ::testing::Values(VcdCase{"Vcd", "ntsc-vcd", false, "VCD 2.0 detected"},
                                           VcdCase{"Svcd", "pal-svcd", true, "SVCD detected"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DvdCase {
  const char* name;
  const char* target;
  const char* videoOptions;  // -v as the disc image step builds it
  const char* audioCodec;
  std::vector<std::string> clipOptions;
  int frameRateBits;  // 3: 30 fps (NTSC), 1: 25 fps (PAL)
};

void PrintTo(const DvdCase& c, std::ostream* os) { *os << c.name; }

class DvdImageTest : public ::testing::TestWithParam<DvdCase> {};

// The table of contents' first-play program chain carries a playback time whose top two
// frame bits name the frame rate of the standard dvdauthor was told.
int FirstPlayFrameRateBits(const std::string& videoTsIfo) {
  // Four bytes at 0x84 give the chain's position, highest byte first, so the file needs at least
  // 0x88 bytes. The playback time takes bytes 4 to 7 of the chain, and the last of them holds the
  // rate bits: 0xC0 >> 6 is 3 and 0x40 >> 6 is 1. A file too short for either read gives -1, which
  // matches no case.
  const std::string ifo = ReadWholeFile(videoTsIfo);
  if (ifo.size() < 0x88) return -1;
  std::size_t start = 0;
  // The cast to unsigned char matters: a plain char of 0x80 or more may be negative and would set
  // all the higher bits of the sum.
  for (int i = 0; i < 4; ++i) start = start << 8 | static_cast<unsigned char>(ifo[0x84 + i]);
  if (start + 8 > ifo.size()) return -1;
  return static_cast<unsigned char>(ifo[start + 7]) >> 6;
}

TEST_P(DvdImageTest, BothRunsMakeAFolderADvdReaderReads) {
  if (auto missing = Missing({{"ffmpeg", "ffmpeg"}, {"dvdauthor", "dvdauthor"}, {"lsdvd", "lsdvd"}});
      !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const DvdCase& c = GetParam();
  TempFolder temp;
  WindowSide side(temp);
  const std::string clip = MakeClip(temp, c.target, c.clipOptions);
  const std::string folder = ImageFolder(temp, true);

  // The title run has to come first, since the contents run fails on a folder without a title set.
  // Its progress is checked before the second run so that the second run's reports cannot satisfy
  // the check.
  ASSERT_EQ(side.Run(QUILLET_dvdimage_PATH,
                     DvdTitleArguments(side.Region(), folder, c.videoOptions, c.audioCodec, clip), kDvdSlice),
            0)
      << side.Log();
  EXPECT_TRUE(side.Received(kProgressCheckingVob));
  EXPECT_TRUE(side.Received(kProgressCreatingDvd));
  ASSERT_EQ(side.Run(QUILLET_dvdimage_PATH, DvdContentsArguments(side.Region(), folder), kDvdSlice), 0)
      << side.Log();

  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB"}) {
    EXPECT_TRUE(fs::exists(folder + "/VIDEO_TS/" + name)) << name;
  }
  // The contents run is given no standard in its arguments. As one case expects 3 and the other 1,
  // a fixed default could satisfy only one of them.
  EXPECT_EQ(FirstPlayFrameRateBits(folder + "/VIDEO_TS/VIDEO_TS.IFO"), c.frameRateBits);
  const ProgramRun reader = RunProgram({"lsdvd", folder});
  EXPECT_EQ(reader.status, 0) << reader.output;
  EXPECT_NE(reader.output.find("Title: 01"), std::string::npos) << reader.output;
}

// The PAL case asks ffmpeg for MP2 sound and a 16:9 picture so that the clip agrees with the codec
// and aspect ratio named in the tool's arguments.
INSTANTIATE_TEST_SUITE_P(
    Standards, DvdImageTest,
    ::testing::Values(DvdCase{"Ntsc", "ntsc-dvd", "ntsc+720x480+4:3  ", "ac3", {}, 3},
                      DvdCase{"Pal", "pal-dvd", "pal+720x576+16:9  ", "mp2", {"-acodec", "mp2", "-b:a", "224k", "-aspect", "16:9"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A descriptor that holds a FIFO open for reading and writing: a helper writing to it blocks
// once the pipe is full, and one reading from it waits for data that never comes. Either way
// the helper is still at work when the Stop arrives.
class HeldFifo {
 public:
  explicit HeldFifo(const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // On Linux, opening a FIFO for both directions does not wait for a partner. As this process
    // keeps both ends, the helper's own open succeeds at once, and it sees neither end of file nor
    // a broken pipe. O_CLOEXEC keeps the descriptor out of the programs started later.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
  }
  // Only the descriptor is closed. The FIFO's name stays in the folder unless the tool removes it,
  // which is what the stop test for vcdxbuild looks for.
  ~HeldFifo() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
};

TEST(DiscToolCancel, StopDuringVcdxbuildRemovesThePartialImage) {
  if (auto missing = Missing({{"ffmpeg", "ffmpeg"}, {"vcdxbuild", "vcdimager"}}); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  TempFolder temp;
  WindowSide side(temp);
  const std::string description = WriteDescription(temp, MakeClip(temp, "ntsc-vcd"), false);
  const std::string folder = ImageFolder(temp, false);
  const std::string cue = folder + "/VideoCD.cue";
  const std::string bin = folder + "/VideoCD.bin";
  // Created at the path of the image itself, so it needs the folder to exist and must be there
  // before the tool starts.
  HeldFifo stuckBin(bin);
  side.StopOnFirstReport();

  EXPECT_EQ(side.Run(QUILLET_vcdimage_PATH, VcdArguments(side.Region(), description, cue, bin), kVcdSlice), 2)
      << side.Log();
  // symlink_status does not follow links, so even a dangling link left under this name would count
  // as present.
  EXPECT_FALSE(fs::exists(fs::symlink_status(bin)));
  EXPECT_FALSE(fs::exists(cue));
}

// The processes whose parent is `parent` and whose name is `name`.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    // Process folders in /proc have purely numeric names; the other entries are skipped.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadWholeFile("/proc/" + pid + "/stat");
    // The name stands in parentheses and may itself contain spaces or parentheses, so it runs from
    // the first opening one to the last closing one. In "812 (a) b) S 700" the name is "a) b", the
    // state S and the parent 700. The kernel keeps only 15 characters of a name, so a longer one
    // could not match.
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid == parent && stat.substr(open + 1, close - open - 1) == name) {
      found.push_back(std::stoi(pid));
    }
  }
  return found;
}

// Descriptor number to what it is open on ("pipe:[123]", a path).
std::map<int, std::string> Descriptors(pid_t pid) {
  std::map<int, std::string> fds;
  std::error_code ignored;
  // The process may end while it is being looked at. With the error code given, a folder that can
  // no longer be opened yields an empty map instead of an exception.
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    fds[std::stoi(entry.path().filename().string())] = fs::read_symlink(entry.path(), ignored).string();
  }
  return fds;
}

TEST(DiscToolDescriptors, TheToolHasThePipeAndItsHelperHasNot) {
  if (auto missing = Missing({{"ffmpeg", "ffmpeg"}, {"vcdxbuild", "vcdimager"}}); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  TempFolder temp;
  WindowSide side(temp);
  const std::string description = WriteDescription(temp, MakeClip(temp, "ntsc-vcd"), false);
  const std::string folder = ImageFolder(temp, false);
  HeldFifo stuckBin(folder + "/VideoCD.bin");  // keeps vcdxbuild running until stopped
  std::map<int, std::string> toolFds;
  std::map<int, std::string> helperFds;
  // Looks for the helper in each event round until it is found. A process shows the name vcdxbuild
  // only after its exec, when close-on-exec descriptors are already gone, so the list holds what
  // the helper really kept. The stop is requested only after both lists are taken, since it ends
  // both processes.
  side.window.onEvents = [&] {
    if (!helperFds.empty()) return;
    for (pid_t tool : ChildrenNamed(::getpid(), "vcdimage")) {
      for (pid_t helper : ChildrenNamed(tool, "vcdxbuild")) {
        toolFds = Descriptors(tool);
        helperFds = Descriptors(helper);
      }
    }
    if (!helperFds.empty()) StoreShared(side.Block().cancelRequest, 1);
  };
  side.Run(QUILLET_vcdimage_PATH,
           VcdArguments(side.Region(), description, folder + "/VideoCD.cue", folder + "/VideoCD.bin"),
           kVcdSlice);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(helperFds.empty()) << "vcdxbuild was never seen running";
  // If descriptor 3 was not open, the lookup adds an empty text, which does not match the pipe's
  // name.
  EXPECT_EQ(toolFds[3], side.PipeLink());
  for (const auto& [fd, target] : helperFds) {
    EXPECT_NE(target, side.PipeLink()) << "vcdxbuild holds the message pipe as " << fd;
  }
}

TEST(DiscToolCancel, StopDuringDvdauthorLeavesNoPartialTitleSet) {
  if (auto missing = Missing({{"dvdauthor", "dvdauthor"}}); !missing.empty()) GTEST_SKIP() << missing;
  TempFolder temp;
  WindowSide side(temp);
  const std::string folder = ImageFolder(temp, true);
  const std::string clip = temp.File("clip.mpg");
  // The clip needs no ffmpeg because its contents never arrive: dvdauthor waits on the FIFO. The
  // report that triggers the stop therefore cannot depend on data read from the clip.
  HeldFifo endlessClip(clip);
  side.StopOnFirstReport();

  EXPECT_EQ(side.Run(QUILLET_dvdimage_PATH,
                     DvdTitleArguments(side.Region(), folder, "ntsc+720x480+4:3  ", "ac3", clip), kDvdSlice),
            2)
      << side.Log();
  EXPECT_TRUE(fs::is_empty(folder + "/VIDEO_TS"));
}

struct FailureCase {
  const char* name;
  const char* program;  // what must be installed for the case
  const char* package;
  bool dvd;
  // Prepares the files and returns the argument text.
  std::function<std::string(const TempFolder&, const std::string& region, const std::string& folder)> arguments;
  const char* logMentions;
};

// The file names must match those the failure test looks for afterwards, or its check that no
// image is left would pass without meaning.
std::string VcdArgumentsFor(const std::string& region, const std::string& folder, const std::string& description) {
  return VcdArguments(region, description, folder + "/VideoCD.cue", folder + "/VideoCD.bin");
}

// Each case prepares its files through a function because the temporary folder and the record's
// name exist only once the test runs.
const FailureCase kFailureCases[] = {
    {"DamagedDescription", "vcdxbuild", "vcdimager", false,
     [](const TempFolder& temp, const std::string& region, const std::string& folder) {
       // The text breaks off with both elements still open, so it is not well-formed XML.
       return VcdArgumentsFor(region, folder, temp.Write("vcd.xml", "<?xml version=\"1.0\"?>\n<videocd><info>"));
     },
     "vcdxbuild: "},
    {"DescriptionNamesAMissingClip", "vcdxbuild", "vcdimager", false,
     [](const TempFolder& temp, const std::string& region, const std::string& folder) {
       return VcdArgumentsFor(region, folder, WriteDescription(temp, temp.File("missing.mpg"), false));
     },
     "missing.mpg"},
    {"UnknownVcdOption", "vcdxbuild", "vcdimager", false,
     [](const TempFolder& temp, const std::string& region, const std::string& folder) {
       // The clip is missing here as well, but the log has to name '-q', so the case passes only
       // if the option itself is reported.
       return VcdArgumentsFor(region, folder, WriteDescription(temp, temp.File("a.mpg"), false)) + " -q";
     },
     "'-q'"},
    {"MissingDvdClip", "dvdauthor", "dvdauthor", true,
     [](const TempFolder& temp, const std::string& region, const std::string& folder) {
       return DvdTitleArguments(region, folder, "ntsc+720x480+4:3  ", "ac3", temp.File("missing.mpg"));
     },
     "missing.mpg"},
    {"DamagedDvdClip", "dvdauthor", "dvdauthor", true,
     [](const TempFolder& temp, const std::string& region, const std::string& folder) {
       std::string noise(300000, '\0');
       // A fixed formula gives the same noise in every run. Only the low eight bits of each
       // shifted product are kept: for i = 1, 2654435761 >> 13 is 324027, which leaves 187.
       for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
       return DvdTitleArguments(region, folder, "pal+720x576+4:3  ", "mp2", temp.Write("noise.mpg", noise));
     },
     "dvdauthor: ERR"},
    {"ContentsWithoutTitleSet", "dvdauthor", "dvdauthor", true,
     [](const TempFolder&, const std::string& region, const std::string& folder) {
       return DvdContentsArguments(region, folder);
     },
     "no title set"},
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DiscToolFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DiscToolFailureTest, FailsWithTheReasonInTheLogAndNoPartialImage) {
  const FailureCase& c = GetParam();
  if (auto missing = Missing({{c.program, c.package}}); !missing.empty()) GTEST_SKIP() << missing;
  TempFolder temp;
  WindowSide side(temp);
  const std::string folder = ImageFolder(temp, c.dvd);

  // Run puts 1 into the record beforehand, so this value alone does not prove that the tool
  // reported a failure. The log and the result line checked below do.
  EXPECT_EQ(side.Run(c.dvd ? QUILLET_dvdimage_PATH : QUILLET_vcdimage_PATH,
                     c.arguments(temp, side.Region(), folder), c.dvd ? kDvdSlice : kVcdSlice),
            1);
  EXPECT_NE(side.Log().find(c.logMentions), std::string::npos) << side.Log();
  // The result line says so too, with the tool's last word of the log as its reason.
  EXPECT_TRUE(side.End().wroteLine);
  EXPECT_EQ(side.End().line.result, kToolFailed);
  // Checked before the search below, because an empty reason would reduce that search to a bare
  // line break, which nearly every log contains.
  EXPECT_FALSE(side.End().line.reason.empty());
  EXPECT_NE(side.Log().find(side.End().line.reason + "\n"), std::string::npos)
      << side.End().line.reason;
  if (c.dvd) {
    EXPECT_TRUE(fs::is_empty(folder + "/VIDEO_TS"));
  } else {
    EXPECT_FALSE(fs::exists(folder + "/VideoCD.bin"));
    EXPECT_FALSE(fs::exists(folder + "/VideoCD.cue"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscToolFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts the tools directly, without a WindowSide, under a record name that nobody created. With
// no record to hold a result code, the exit status and the printed text are the only ways to tell
// the caller, and the text has to name the record.
TEST(DiscToolRecord, WithoutItsRecordAToolSaysWhyAndExitsNonZero) {
  TempFolder temp;
  const std::string absent = "quillet-disc-test-absent-" + std::to_string(::getpid());
  const std::vector<std::vector<std::string>> runs = {
      {QUILLET_vcdimage_PATH, "-sfm", absent, "-x", temp.File("vcd.xml"), "-c", temp.File("VideoCD.cue"), "-b",
       temp.File("VideoCD.bin"), "-p"},
      {QUILLET_dvdimage_PATH, "-sfm", absent, "-T", "-o", temp.path()},
  };
  for (const auto& argv : runs) {
    const ProgramRun run = RunProgram(argv);
    EXPECT_NE(run.status, 0) << argv[0];
    EXPECT_NE(run.output.find(absent), std::string::npos) << run.output;
  }
  EXPECT_FALSE(fs::exists(temp.File("VideoCD.bin")));
  EXPECT_FALSE(fs::exists(temp.File("VIDEO_TS/VIDEO_TS.IFO")));
}

}  // namespace
}  // namespace quillet
