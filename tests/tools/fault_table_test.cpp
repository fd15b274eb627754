// SPDX-License-Identifier: GPL-3.0-or-later
// Faults injected into real jobs (the real tools on a tiny generated video), one table: what
// the user is told, which files are left, and that no clip left is shorter than its plan.
// The outside programs the tools run are found through a PATH of the test's own, where a
// stand-in can misbehave in their place.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "built_tools_fixture.h"
#include "core/database_key.h"
#include "core/format_text.h"
#include "core/profile_database.h"
#include "media_probe.h"

namespace quillet {
namespace {

using quillet::testing::HaveProgram;
using quillet::testing::MakeSource;
using quillet::testing::Probe;
using quillet::testing::RunCapture;
using quillet::testing::TempFolder;

// Matched as the start of the message, so its leading spaces, trailing spaces and line feed all
// count.
constexpr char kComplete[] = "   Mission complete!    \n";
// Sets both the end mark, two clips from 0.0 to 2.0 s, and the fewest frames accepted in a clip.
constexpr double kClipSeconds = 1.0;  // the plan: two clips of one second

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= folders.size()) {
    // With no further colon, min turns npos into the string's length, so the last entry is still
    // tried. For "/usr/bin:/bin" the ends are 8 and 13; begin then becomes 14, past the length,
    // and the loop stops.
    const std::size_t end = std::min(folders.find(':', begin), folders.size());
    const std::string candidate = folders.substr(begin, end - begin) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return {};
}

// The pid of a child of `parent` whose command name is `name`; -1 when there is none.
pid_t ChildNamed(pid_t parent, const std::string& name) {
  DIR* proc = ::opendir("/proc");
  pid_t found = -1;
  while (proc && found < 0) {
    const dirent* entry = ::readdir(proc);
    if (!entry) break;
    // Entries that are no process, such as "self", give 0 and are skipped.
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t open = text.find('(');
    // A command name may itself hold parentheses, so the name runs from the first "(" to the last
    // ")".
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    // In "4711 (vadu) S 4700 ..." the state and the parent's pid follow the closing parenthesis:
    // 'S' and 4700.
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    // A zombie has already ended and only waits to be reaped, so it does not count as a child at
    // work.
    if (ppid == parent && state != 'Z' && text.substr(open + 1, close - open - 1) == name) {
      found = pid;
    }
  }
  if (proc) ::closedir(proc);
  return found;
}

// False once the process is gone or is a zombie: a killed process that nobody has reaped yet keeps
// its /proc entry, with state 'Z' two characters after the closing parenthesis.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Counts by decoding the first video stream, not from what the header states, so a truncated clip
// shows its real length. Output without a number gives 0, which fails the caller's lower bound.
int CountFrames(const std::string& path) {
  const auto run = RunCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                               "-show_entries", "stream=nb_read_frames", "-of",
                               "default=noprint_wrappers=1:nokey=1", path});
  return std::atoi(run.out.c_str());
}

// Every regular file below `folder`, by its path inside it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
  }
  // Directory iteration has no fixed order, and the caller compares the list element by element
  // with the clips in plan order.
  std::sort(files.begin(), files.end());
  return files;
}

class FaultTableTest : public quillet::testing::BuiltToolsJobFixture {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    // The checks short-circuit: the source is only generated when the programs are there, and
    // ready_ stays false if making it fails.
    ready_ = HaveProgram("ffmpeg") && HaveProgram("ffprobe") && !FindOnPath("vcdxbuild").empty() &&
             MakeSource(folder_->File("tiny.avi"), 160, 120, "25", 2,
                        {"-c:v", "mpeg4", "-q:v", "5", "-c:a", "mp2"});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    JobFixture::SetUp();
    if (!ready_) GTEST_SKIP() << "ffmpeg, ffprobe and vcdxbuild are needed";
    const auto decoded = DecodeProfileDatabase(QUILLET_RUNTIME_DIR, temp.path(), kDatabaseKey,
                                               settings.ProfileNames, table);
    ASSERT_EQ(decoded.result, ScrambleResult::kDone);
    // The count comes from the names that decoding the database has just filled in, so this has to
    // follow it; each profile then gets its choice in the table.
    settings.ProfileCount = static_cast<int>(settings.ProfileNames.size());
    for (int i = 0; i < settings.ProfileCount; ++i) table.NewChoice(i);
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const char* program : {"ffmpeg", "ffprobe", "vcdxbuild"}) real_[program] = FindOnPath(program);
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    for (const char* name : {"ffmpeg", "vcdxbuild"}) {
      ::unsetenv(("FAULT_" + std::string(name)).c_str());
      ::unsetenv(("FAULT_REAL_" + std::string(name)).c_str());
    }
  }

  // A fresh PATH folder: ffprobe as it is, ffmpeg and vcdxbuild through the stand-in (which
  // runs the real one unless told otherwise), vcdxbuild left out when `withImageTool` is false.
  void MakePath(bool withImageTool) {
    // A new folder for each call, because create_symlink throws when the link's name is already
    // taken.
    bin_ = std::make_unique<TempFolder>();
    std::filesystem::create_symlink(real_["ffprobe"], bin_->File("ffprobe"));
    std::filesystem::create_symlink(FAULT_STAND_IN_PATH, bin_->File("ffmpeg"));
    if (withImageTool) std::filesystem::create_symlink(FAULT_STAND_IN_PATH, bin_->File("vcdxbuild"));
    for (const char* name : {"ffmpeg", "vcdxbuild"}) {
      ::setenv(("FAULT_REAL_" + std::string(name)).c_str(), real_[name].c_str(), 1);
    }
    ::setenv("PATH", bin_->path().c_str(), 1);
  }

  // The index is what settings.OutputFormat expects; -1 means no profile has that short name, and
  // the test asserts against it.
  int ProfileIndex(const char* shortname) const {
    for (int i = 0; i < settings.ProfileCount; ++i) {
      if (std::string(table.ProfileAt(i)->profile_shortname) == shortname) return i;
    }
    return -1;
  }

  static TempFolder* folder_;
  static bool ready_;
  std::string savedPath_;
  std::map<std::string, std::string> real_;
  std::unique_ptr<TempFolder> bin_;
};

TempFolder* FaultTableTest::folder_ = nullptr;
bool FaultTableTest::ready_ = false;

// Each case gets an emptied output folder and a fresh copy of the source, then runs one whole job
// with its fault. Afterwards the message, the retry flag, the files left and their frame counts
// are checked.
TEST_F(FaultTableTest, EachFaultSaysWhyAndLeavesNoClipShorterThanPlanned) {
  struct Case {
    const char* what;
    const char* profile;
    std::string sourceName = "tiny.avi";
    // Before the job: PATH, stand-in modes, folders.
    std::function<void()> arrange = nullptr;
    // While the job runs (every event round).
    std::function<void()> during = nullptr;
    // Once the first clip is made.
    std::function<void(const std::string& source)> afterFirstClip = nullptr;
    std::string messageStart;  // "@image": the disc image failure's first line
    std::string messageHolds;  // a piece of the message; empty: nothing more asked
    std::vector<std::string> files;  // left in the output folder ("@clipN": clip N)
    // A run again may pass (quillet-split's exit 75): the disk was full, the tool was killed.
    bool mayPassOnRetry = false;
  };
  pid_t helper = -1;  // an ffmpeg whose tool was killed under it
  const auto killTool = [&helper](bool withHelper) {
    return [&helper, withHelper]() {
      const pid_t tool = ChildNamed(::getpid(), "vadu");
      const pid_t ffmpeg = tool > 0 ? ChildNamed(tool, "ffmpeg") : -1;
      // A helper already noted means the kill was done, so later rounds leave the processes alone.
      if (ffmpeg <= 0 || helper > 0) return;
      // Noted before the kill: once the tool is dead, ffmpeg gets another parent and can no longer
      // be found through it.
      helper = ffmpeg;
      ::kill(tool, SIGKILL);
      if (withHelper) ::kill(ffmpeg, SIGKILL);
    };
  };
  const Case cases[] = {
      {"image tool missing", "disc-vcdimg", "tiny.avi",
       [this] { MakePath(false); }, nullptr, nullptr, "@image", "vcdxbuild",
       {"@clip0", "@clip1"}},
      {"image tool fails once", "disc-vcdimg", "tiny.avi",
       [this] {
         MakePath(true);
         ::setenv("FAULT_vcdxbuild", ("fail-once:" + temp.File("failed once")).c_str(), 1);
       },
       nullptr, nullptr, "@image", "it failed this once", {"@clip0", "@clip1"}},
      {"disk full while imaging", "disc-vcdimg", "tiny.avi",
       [this] {
         MakePath(true);
         ::setenv("FAULT_vcdxbuild", "nospace", 1);
       },
       nullptr, nullptr, "@image", "No space left on device", {"@clip0", "@clip1"}},
      {"disk full while encoding", "generic-avi", "tiny.avi",
       [this] {
         MakePath(true);
         ::setenv("FAULT_ffmpeg", "nospace", 1);
       },
       nullptr, nullptr, "Fail to split the video! \n", "No space left on device", {}, true},
      {"tool killed with its helper", "generic-avi", "tiny.avi",
       [this] {
         MakePath(true);
         ::setenv("FAULT_ffmpeg", "slow", 1);
       },
       killTool(true), nullptr, "Fail to split the video! \n",
       "The encoder tool was killed by signal 9 (Killed) before it finished the clip.", {}, true},
      {"tool killed, its helper left to itself", "generic-avi", "tiny.avi",
       [this] {
         // Here ffmpeg is not killed, so it has to end by itself; the check after the job gives it
         // five seconds.
         MakePath(true);
         ::setenv("FAULT_ffmpeg", "slow", 1);
       },
       killTool(false), nullptr, "Fail to split the video! \n",
       "The encoder tool was killed by signal 9 (Killed) before it finished the clip.", {}, true},
      {"source swapped for a FIFO", "generic-avi", "tiny.avi", nullptr, nullptr,
       [](const std::string& source) {
         // mkfifo fails on a name that exists, so the file goes first. A plain open of a FIFO for
         // reading waits for a writer, so a job that simply reopened its source would hang here.
         std::filesystem::remove(source);
         ::mkfifo(source.c_str(), 0600);
       },
       "The source video changed while the clips were being made:\n", "", {"@clip0"}},
      {"source changed", "generic-avi", "tiny.avi", nullptr, nullptr,
       [](const std::string& source) { std::ofstream(source, std::ios::app) << "more"; },
       "The source video changed while the clips were being made:\n", "", {"@clip0"}},
      {"source deleted", "generic-avi", "tiny.avi", nullptr, nullptr,
       [](const std::string& source) { std::filesystem::remove(source); },
       "The source video changed while the clips were being made:\n", "", {"@clip0"}},
      {"long path", "generic-avi", "tiny.avi",
       [this] {
         // Eleven names of 200 letters and a slash add 2211 characters, while each name stays
         // below the usual limit of 255 for one path component.
         std::string deep = out.path();
         for (int i = 0; i < 11; ++i) deep += std::string(200, 'a' + i) + "/";
         state.m_strOutputFolder = choices.outputFolder = deep;
       },
       nullptr, nullptr, "The command line for clip 1 would be ", "", {}},
      {"name that is not UTF-8", "generic-avi", "caf\xe9.avi", nullptr, nullptr, nullptr,
       kComplete, "", {"@clip0", "@clip1"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetState();
    reporter.messages.clear();
    reporter.clips.clear();
    helper = -1;
    std::filesystem::remove_all(out.path());
    std::filesystem::create_directory(out.path());
    const std::string source = videos.File(c.sourceName);
    // The case before may have left a FIFO, a longer file or nothing under this name, and
    // copy_file refuses an existing target.
    std::filesystem::remove(source);
    std::filesystem::copy_file(folder_->File("tiny.avi"), source);
    state.m_strSourcePath = source;
    state.m_nVideoWidth = 160;
    state.m_nVideoHeight = 120;
    state.m_dFrameRate = 25.0;
    state.m_dMarkStart = 0.0;
    state.m_dMarkEnd = 2 * kClipSeconds;
    state.m_split.mode = choices.split.mode = kSplitIntoClips;
    state.m_split.clips = choices.split.clips = 2;
    settings.OutputFormat = ProfileIndex(c.profile);
    ASSERT_GE(settings.OutputFormat, 0);
    if (c.arrange) c.arrange();
    bool changed = false;
    reporter.onEvents = [&] {
      if (c.during && reporter.busy) c.during();
      // The flag makes the hook fire once, after the first clip is reported and before the second
      // is done, which is why these cases expect only clip 0 to remain.
      if (c.afterFirstClip && !changed && !reporter.clips.empty()) {
        changed = true;
        c.afterFirstClip(source);
      }
    };
    StartSplitting();
    // The hook refers to locals of this round of the loop, so it must not outlive them.
    reporter.onEvents = nullptr;
    ::setenv("PATH", savedPath_.c_str(), 1);

    // What the user is told: one message.
    std::string all;
    for (const auto& m : reporter.messages) all += "[" + m.text + "]";
    // An assertion, not an expectation, since the checks below read the first message.
    ASSERT_EQ(reporter.messages.size(), 1u) << all;
    const std::string& text = reporter.messages[0].text;
    // The disc image's path depends on the temporary output folder, so this start can only be put
    // together here.
    const std::string start =
        c.messageStart == "@image" ? "The disc image " + out.File("MyDisc") + " could not be made:\n"
                                   : c.messageStart;
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    if (!c.messageHolds.empty()) {
      EXPECT_NE(text.find(c.messageHolds), std::string::npos) << text;
    }
    // Failures of an outside program must also point to the log; the other messages need not.
    if (c.messageStart == "@image" || c.messageStart.rfind("Fail", 0) == 0) {
      EXPECT_NE(text.find("Details: "), std::string::npos) << "the log is named: " << text;
    }
    EXPECT_FALSE(reporter.busy);
    EXPECT_EQ(driver.LastFailureMayPassOnRetry(), c.mayPassOnRetry);

    // The files left, and no clip left shorter than planned.
    std::vector<std::string> expected;
    for (const std::string& f : c.files) {
      // The digit after "@clip" is the index, so "@clip1" gives 1; only one digit is read.
      const int k = f[5] - '0';
      ASSERT_LT(static_cast<std::size_t>(k), driver.ClipList().size());
      expected.push_back(std::filesystem::relative(driver.ClipList()[k], out.path()).string());
    }
    if (std::filesystem::exists(out.path())) {
      // Equality works both ways: a missing clip fails, and so does a leftover partial file or
      // disc image.
      EXPECT_EQ(FilesBelow(out.path()), expected);
    }
    for (const std::string& f : expected) {
      const std::string clip = out.File(f);
      // The rate is read from the clip because a profile may set its own. One frame less than
      // planned is allowed: at 25 fps at least 24 frames, at 29.97 fps at least 28.
      const double fps = Probe(clip).frameRate;
      EXPECT_GE(CountFrames(clip), static_cast<int>(kClipSeconds * fps) - 1) << clip;
    }

    // A helper whose tool was killed does not run on.
    if (helper > 0) {
      // The helper ends some time after its tool, so it is polled up to a deadline instead of
      // being checked once.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (Running(helper) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      EXPECT_FALSE(Running(helper)) << "ffmpeg " << helper << " outlived its tool";
    }
    // Without this, a case whose kill never took place would skip the helper check unnoticed.
    if (c.during) {
      EXPECT_GT(helper, 0) << "the tool was never caught at work";
    }
  }
}

}  // namespace
}  // namespace quillet
