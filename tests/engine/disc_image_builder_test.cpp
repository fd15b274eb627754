// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/disc_image_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/format_text.h"
#include "core/output_profile.h"
#include "job_fixture.h"

namespace quillet {
namespace {

using quillet::testing::JobFixture;
using quillet::testing::ReadWholeFile;

// Compared exactly, so the blanks and the line end are part of the expected message.
constexpr char kComplete[] = "   Mission complete!    \n";

// Each run of a fake tool appends its argv (entries NUL-terminated, one more NUL after the
// run) to the log named in FAKE_TOOL_OPTIONS_<tool>.
std::vector<std::vector<std::string>> ReadRuns(const std::string& path) {
  // Begins with one empty run to fill; every run's end then opens the next.
  std::vector<std::vector<std::string>> runs(1);
  const std::string text = ReadWholeFile(path);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    // Nothing between two NULs means that the run is over. An empty argument would look the same,
    // so the logged command lines must not contain one.
    if (end == start) {
      runs.emplace_back();
    } else {
      runs.back().push_back(text.substr(start, end - start));
    }
  }
  // The last run's closing NUL has opened one run too many. For example, "a", NUL, "b", NUL, NUL
  // reads as {a, b} and an empty run, which is dropped here; an empty log gives no runs.
  runs.pop_back();
  return runs;
}

// Runs jobs against fake disc tools, whose command lines the tests cannot change. Their behaviour
// therefore comes from environment variables, and each run is logged to a file that ReadRuns takes
// apart.
class DiscImageTest : public JobFixture {
 protected:
  void SetUp() override {
    JobFixture::SetUp();
    // Even with no extra options this call matters, because it turns on the log of each tool.
    for (const char* tool : {kVcdToolName, kDvdToolName}) SetToolOptions(tool, "");
    ctx.keepWorkFolder = true;  // to read the description the VCD tool was given
  }
  // The variables belong to the whole process and would otherwise steer the tools of the next
  // test.
  void TearDown() override {
    for (const char* tool : {kEncoderToolName, kVcdToolName, kDvdToolName}) {
      ::unsetenv(("FAKE_TOOL_OPTIONS_" + std::string(tool)).c_str());
    }
  }
  // Replaces the options set earlier for this tool but always keeps the log option, so a test can
  // give a behaviour and still read the runs.
  void SetToolOptions(const std::string& tool, const std::string& options) {
    const std::string all = "-fake-argv-log \"" + Log(tool) + "\" " + options;
    ::setenv(("FAKE_TOOL_OPTIONS_" + tool).c_str(), all.c_str(), 1);
  }
  // One file per tool. The fake tool appends to it, so runs add up until a test removes the file.
  std::string Log(const std::string& tool) { return temp.File(tool + ".runs"); }

  // Fills the lists from which the DVD tool's -v and -a values are picked by index. The clip size
  // of 1500000 bytes is what the disc step's progress total is computed from.
  OutputProfile& UseDvdProfile() {
    OutputProfile& p = UseProfile(0, "disc-dvdimg", ".mpg", "-fake-bytes 1500000");
    std::snprintf(p.command2, sizeof p.command2, "%s", p.command1);  // the PAL template
    ParseTextList("{720x480 (NTSC),720x576 (PAL)}", p.video_size);
    ParseNumberList("{720,720}", p.video_width);
    ParseNumberList("{480,576}", p.video_height);
    ParseTextList("{4:3 (Standard),16:9 (Widescreen)}", p.video_aspect);
    ParseTextList("{AC3,MP2}", p.audio_codec);
    ParseTextList("{NTSC,PAL}", p.video_tvtype);
    return p;
  }
  // A builder for the job the window's state describes now.
  DiscImageBuilder Builder() {
    job = CurrentJob();
    return DiscImageBuilder(ctx, job);
  }
};

// A result of 1 accepts the label and 0 refuses it. An accepted label may still bring a message
// when the volume name on the disc will differ.
TEST_F(DiscImageTest, DiscLabelRules) {
  // No folder could hold its name.
  const std::string tooLong(300, 'A'), longest(kMaxDiscLabelBytes, 'B');
  const std::string tooLongText = FormatText(kDiscLabelTooLongText, kMaxDiscLabelBytes, 300ul);
  struct Case {
    const char* shortname;
    const char* label;
    int result;
    // For a refused label this is the whole message; for an accepted one it is the volume name
    // quoted in the message; null means that nothing is shown. In the accented label each É or é
    // is two UTF-8 bytes, and each byte becomes an underscore, hence __T__.
    const char* message;
  } cases[] = {
      {"generic-avi", "", 1, nullptr},  // only image profiles have a label
      {"disc-vcdimg", "", 0, kDiscLabelEmptyText},
      {"disc-dvdimg", "a:b", 0, kDiscLabelCharactersText},
      {"disc-vcdimg", "it's", 0, kDiscLabelCharactersText},
      {"disc-vcdimg", "#1", 0, kDiscLabelCharactersText},
      {"disc-dvdimg", tooLong.c_str(), 0, tooLongText.c_str()},
      {"disc-dvdimg", longest.c_str(), 1, nullptr},
      {"disc-vcdimg", "MyDisc", 1, nullptr},  // only raised to MYDISC on the disc: no word
      // Accepted; the disc's ISO 9660 volume name differs, and the window says so.
      {"disc-vcdimg", "My Holiday Disc", 1, "MY_HOLIDAY_DISC"},
      {"disc-svcdimg", "\xC3\x89t\xC3\xA9", 1, "__T__"},
      {"disc-dvdimg", "My Holiday Disc", 1, nullptr},  // a DVD folder has no volume name
  };
  for (const auto& c : cases) {
    reporter.messages.clear();
    UseProfile(0, c.shortname, ".mpg", "");
    state.m_strDiscLabel = c.label;
    EXPECT_EQ(Builder().CheckDiscLabel(), c.result) << c.label;
    // This test has to come first: an accepted label with a message also satisfies the next
    // branch, which expects other text and another caption.
    if (c.result == 1 && c.message) {
      ASSERT_EQ(reporter.messages.size(), 1u) << c.label;
      EXPECT_EQ(reporter.messages[0].text, FormatText(kVolumeIdChangedText, c.label, c.message));
      EXPECT_EQ(reporter.messages[0].caption, "Test Splitter");
    } else if (c.message) {
      ASSERT_EQ(reporter.messages.size(), 1u) << c.label;
      EXPECT_EQ(reporter.messages[0].text, c.message);
      EXPECT_EQ(reporter.messages[0].caption, "quillet");
    } else {
      EXPECT_TRUE(reporter.messages.empty()) << c.label;
    }
  }
}

// The label itself is tried first, then _1, _2 and so on, until nothing is in the way.
TEST_F(DiscImageTest, ImageFolderTakesTheFirstFreeName) {
  UseProfile(0, "disc-vcdimg", ".mpg", "");
  std::filesystem::create_directory(out.File("MyDisc"));
  std::filesystem::create_directory(out.File("MyDisc_1"));
  DiscImageBuilder builder = Builder();
  EXPECT_EQ(builder.PrepareImageFolder(), 1);
  EXPECT_EQ(builder.ImageBase(), out.File("MyDisc_2"));
  EXPECT_TRUE(std::filesystem::is_directory(out.File("MyDisc_2")));

  // Anything at the name, a file or a link, is never taken over.
  state.m_strDiscLabel = "Taken";
  // The label is set in the window's state and in the job's choices, so both agree when Builder
  // takes the current job.
  choices.discLabel = "Taken";
  out.Write("Taken", "a file, not a folder");
  // The link points to nothing. A check that follows links would call Taken_1 free, so the name
  // must be tested without following it.
  std::filesystem::create_symlink(out.File("elsewhere"), out.File("Taken_1"));
  DiscImageBuilder taken = Builder();
  EXPECT_EQ(taken.PrepareImageFolder(), 1);
  EXPECT_EQ(taken.ImageBase(), out.File("Taken_2"));
  EXPECT_EQ(quillet::testing::ReadWholeFile(out.File("Taken")), "a file, not a folder");
  // Had the builder created its folder through the link, it would have appeared here.
  EXPECT_FALSE(std::filesystem::exists(out.File("elsewhere")));
  EXPECT_TRUE(reporter.messages.empty());
}

// The default split makes three clips, so three tool runs and three folders are expected for each
// kind of disc.
TEST_F(DiscImageTest, EveryVcdClipGetsItsOwnImageFolder) {
  for (const char* shortname : {"disc-vcdimg", "disc-svcdimg"}) {
    // Both kinds share the fixture. Without a fresh output folder the second pass would start at
    // MyDisc_3, and without removing the log it would find six runs.
    std::filesystem::remove_all(out.path());
    std::filesystem::create_directory(out.path());
    std::filesystem::remove(Log(kVcdToolName));
    reporter.messages.clear();
    UseProfile(0, shortname, ".mpg", "-fake-bytes 4096");
    StartSplitting();

    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kComplete}) << shortname;
    const auto runs = ReadRuns(Log(kVcdToolName));
    ASSERT_EQ(runs.size(), 3u);
    const char* folders[] = {"MyDisc", "MyDisc_1", "MyDisc_2"};
    for (int i = 0; i < 3; ++i) {
      const std::string base = out.File(folders[i]);
      EXPECT_TRUE(std::filesystem::is_directory(base)) << base;
      // The first entry is argv[0], the name the tool was started by, and is skipped. WithRunName
      // lets the expected list say RUN for the value of -sfm.
      EXPECT_EQ(WithRunName(std::vector<std::string>(runs[i].begin() + 1, runs[i].end())),
                (std::vector<std::string>{"-sfm", "RUN", "-x", driver.KeptWorkFolder() + "vcd.xml", "-c",
                                          base + "/VideoCD.cue", "-b", base + "/VideoCD.bin",
                                          "-p"}));
      EXPECT_FALSE(std::filesystem::exists(driver.ClipList()[i])) << "clip removed once imaged";
    }
    // Readable after the job only because SetUp keeps the work folder.
    const std::string description = ReadWholeFile(driver.KeptWorkFolder() + "vcd.xml");
    EXPECT_NE(description.find("<volume-id>MYDISC</volume-id>"), std::string::npos);
    const bool svcd = std::string(shortname) == "disc-svcdimg";
    EXPECT_NE(description.find(svcd ? "class=\"svcd\"" : "class=\"vcd\""), std::string::npos);
  }
}

// The first run adds the clip as a title and the second, with -T, writes the table of contents, so
// the order matters. A single block gives a single clip and therefore exactly two runs.
TEST_F(DiscImageTest, DvdImageRunsTheToolTwice) {
  UseDvdProfile();
  choices.tvType = 2;  // any index but 0 is PAL
  state.m_split.mode = kSplitOneBlock;
  choices.split.mode = kSplitOneBlock;
  StartSplitting();

  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
  const std::string base = out.File("MyDisc");
  const auto runs = ReadRuns(Log(kDvdToolName));
  ASSERT_EQ(runs.size(), 2u);
  // Only the TV type was changed. The size still comes from the first entry of its list, which is
  // why 720x480 stands next to pal.
  EXPECT_EQ(WithRunName(std::vector<std::string>(runs[0].begin() + 1, runs[0].end())),
            (std::vector<std::string>{"-sfm", "RUN", "-o", base, "-v", "pal+720x480+4:3",
                                      "-a", "ac3+en", "-f", driver.ClipList()[0]}));
  EXPECT_EQ(WithRunName(std::vector<std::string>(runs[1].begin() + 1, runs[1].end())),
            (std::vector<std::string>{"-sfm", "RUN", "-T", "-o", base}));
  EXPECT_TRUE(std::filesystem::is_directory(base + "/VIDEO_TS"));
  // The fake tool creates VIDEO_TS but never AUDIO_TS, so this folder has to come from the engine.
  EXPECT_TRUE(std::filesystem::is_directory(base + "/AUDIO_TS"));
  EXPECT_EQ(progress.DiscStepTotal(), 1u);  // 1500000 bytes: one whole megabyte
  EXPECT_FALSE(std::filesystem::exists(driver.ClipList()[0]));
}

// The tool posts its progress and then waits for a cancel request, which holds the job in the disc
// step until the hook below stops it.
TEST_F(DiscImageTest, StopDuringTheDiscStepKeepsTheClip) {
  UseProfile(0, "disc-vcdimg", ".mpg", "-fake-bytes 4096");
  SetToolOptions(kVcdToolName, "-fake-wait-cancel");
  state.m_split.mode = kSplitOneBlock;
  choices.split.mode = kSplitOneBlock;
  bool asked = false;
  reporter.onEvents = [&] {
    // The log appears once the image tool has started, so the stop cannot fall in the encoding
    // step. The flag is set before the call, so a round run from inside it cannot ask a second
    // time.
    if (!asked && std::filesystem::exists(Log(kVcdToolName))) {
      asked = true;
      driver.OnStopSplitting();
    }
  };
  StartSplitting();
  // The question is the only message: a stopped job reports neither success nor a failed image.
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"\n   Do you really want to cancel the splitting.  \n\n"});
  ASSERT_EQ(driver.ClipList().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(driver.ClipList()[0]));
  EXPECT_FALSE(reporter.busy);
}

// The options go to the image tool alone; the encoder succeeds in each case, so there are clips to
// lose. With -fake-result 1 the fake VCD tool still writes its cue and bin files, so their
// presence must not count as success. With -fake-bytes -1 the result is 0 but no file is written,
// and the DVD tool leaves an empty VIDEO_TS.
TEST_F(DiscImageTest, AClipStaysUnlessItsImageWasMadeAndTheFailureSaysWhy) {
  struct Case {
    const char* what;
    bool dvd;
    std::string toolOptions;  // "missing": no tool in the program folder
    const char* why;          // a piece of the message; empty: the runner's start failure
  };
  const Case cases[] = {
      {"image tool missing", false, "missing", ""},
      {"tool fails (disk full)", false, "-fake-result 1 -fake-say \"No space left on device\"",
       "No space left on device"},
      {"tool says done but leaves no image", false, "-fake-bytes -1", "VideoCD.bin or VideoCD.cue"},
      {"tool says done but leaves an empty image", false, "-fake-bytes 0", "missing or empty"},
      {"DVD tool fails", true, "-fake-result 1 -fake-say \"dvdauthor: ERR: no video\"",
       "dvdauthor: ERR: no video"},
      {"DVD tool says done but writes no folder", true, "-fake-bytes -1", "VIDEO_TS.IFO"},
      {"DVD tool killed before its result", true, "-fake-silent-from 0", "could not add the clip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptying the folder makes MyDisc free again, which the expected message relies on.
    std::filesystem::remove_all(out.path());
    std::filesystem::create_directory(out.path());
    ResetState();
    reporter.messages.clear();
    const char* tool = c.dvd ? kDvdToolName : kVcdToolName;
    // Removed in every case and installed again unless the case wants it missing, so no case
    // depends on the one before.
    std::filesystem::remove(module.File(tool));
    if (c.toolOptions != "missing") {
      InstallTool(tool);
      SetToolOptions(tool, c.toolOptions);
    }
    if (c.dvd) {
      UseDvdProfile();
    } else {
      UseProfile(0, "disc-vcdimg", ".mpg", "-fake-bytes 4096");
    }
    StartSplitting();

    ASSERT_EQ(reporter.messages.size(), 1u);
    const std::string& text = reporter.messages[0].text;
    // A tool that cannot be started is reported with the runner's own text, which does not name
    // the image.
    if (*c.why == '\0') {
      EXPECT_EQ(text, kToolStartFailedText);
    } else {
      // The message must open with the folder of the image, then give the reason and say that
      // something is kept.
      EXPECT_EQ(text.rfind("The disc image " + out.File("MyDisc") + " could not be made:\n", 0),
                0u) << text;
      EXPECT_NE(text.find(c.why), std::string::npos) << text;
      EXPECT_NE(text.find("is kept."), std::string::npos) << text;
    }
    // Every clip is still there, the first one included, and no success was claimed.
    ASSERT_FALSE(driver.ClipList().empty());
    for (const auto& clip : driver.ClipList()) EXPECT_TRUE(std::filesystem::exists(clip)) << clip;
    EXPECT_FALSE(driver.LastJobCompleted());
    EXPECT_FALSE(reporter.busy);
  }
}

// The job finishes as a plain split: no image tool is logged, no folder is made, and the clips
// stay because nothing has replaced them.
TEST_F(DiscImageTest, ImageProfileOfNoKnownKindMakesNoImage) {
  UseProfile(0, "disc-img", ".mpg", "-fake-bytes 4096");
  StartSplitting();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
  EXPECT_FALSE(std::filesystem::exists(Log(kVcdToolName)));
  EXPECT_FALSE(std::filesystem::exists(out.File("MyDisc")));
  for (const auto& clip : driver.ClipList()) EXPECT_TRUE(std::filesystem::exists(clip));
}

}  // namespace
}  // namespace quillet
