// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/command_builder.h"
#include "engine/copy_containers.h"

#include "core/app_settings.h"
#include "engine/splitter_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database_key.h"
#include "core/profile_database.h"
#include "engine/command_line.h"
#include "protocol/decode_script.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using quillet::testing::ReadWholeFile;
using quillet::testing::TempFolder;

// What the builder takes of the window's state and the settings.
CommandInputs InputsOf(const OutputProfile& profile, const ProfileChoice& choice,
                       const AppSettings& settings, const SplitterState& window,
                       const std::string& regionName, const std::string& tempFolder) {
  // The window keeps its script flag as an int; comparing it with 0 makes any nonzero value count
  // as true in the facts.
  SourceFacts facts;
  facts.videoWidth = window.m_nVideoWidth;
  facts.videoHeight = window.m_nVideoHeight;
  facts.frameRate = window.m_dFrameRate;
  facts.loadedViaScript = window.m_bLoadedViaScript != 0;
  return {profile,           choice, settings.DecodeEngine, settings.Volume,
          window.m_strSourcePath, facts, regionName,        tempFolder};
}

// One profile with short, recognisable lists, the choices on it and the opened video.
struct Scene {
  OutputProfile profile{};
  ProfileChoice choice;
  AppSettings settings;
  SplitterState window;
  std::string regionName = "R";
  // With DecodeEngine at 1 the built line names the source itself, so this folder need not exist.
  // The decode script test, which does get a script written, puts a real folder here.
  std::string tempFolder = "/nonexistent-quillet-temp/";
  // Build overwrites this on each call, so read it before building again.
  std::string scriptPath;  // of the last build

  // The lists are matched up by index, so an entry added to one has to be added to its partners as
  // well: video_quality with video_bitrate and video_qscale, video_size with video_width and
  // video_height, audio_quality with audio_bitrate. The tests below pick entries by number, so
  // inserting one in the middle shifts their expected results.
  Scene() {
    SetShortname("generic-mp4");
    ParseTextList("{XviD,DivX 3}", profile.video_codec);
    ParseTextList("{High,Low}", profile.video_quality);
    ParseNumberList("{2500,800}", profile.video_bitrate);
    ParseNumberList("{2,4}", profile.video_qscale);
    // Entry 0 stands for the source size and entry 1 for the custom fields of the choice, so their
    // 0 and 1 in the width and height lists are not taken as pixels by a generic profile. Entry 5
    // has a width of 640 but a height of 0, to test an incomplete size.
    ParseTextList("{Same as source,Custom,640x480,720x576,1280x720,No height}",
                  profile.video_size);
    ParseNumberList("{0,1,640,720,1280,640}", profile.video_width);
    ParseNumberList("{0,1,480,576,720,0}", profile.video_height);
    // 29.976 sits close to 29.97 to show that near values are not rounded to an NTSC fraction. The
    // 0 has to fall back to the source's rate, and the last entry keeps a leading blank on
    // purpose.
    ParseTextList("{Same as source,29.97,29.976,25,14.985,23.976,0, 24}", profile.video_frame);
    ParseTextList("{Same as source,4:3 (Standard),16:9 (Wide),Square 1:1}",
                  profile.video_aspect);
    ParseTextList("{AAC,MP3}", profile.audio_codec);
    ParseTextList("{192 kbps,128 kbps}", profile.audio_quality);
    ParseNumberList("{192,128}", profile.audio_bitrate);
    // The first two entries are longer than five characters and the last is shorter, so both sides
    // of the five-character cut can be tested.
    ParseTextList("{44100 Hz,48000 Hz,8000}", profile.audio_sample);
    settings.DecodeEngine = 1;
    window.m_strSourcePath = "/videos/in.avi";
    // A 16:9 picture, so a 4:3 target such as 640x480 needs bars unless letter boxing is turned
    // off.
    window.m_nVideoWidth = 1280;
    window.m_nVideoHeight = 720;
    window.m_dFrameRate = 25.0;
  }
  void SetShortname(const char* shortname) {
    // The bound is the size of the field itself, so a longer text is cut and still ends in a zero
    // byte.
    std::snprintf(profile.profile_shortname, sizeof profile.profile_shortname, "%s", shortname);
  }
  // Both templates are written each time, so leaving out the second one clears what an earlier
  // call put there.
  void SetCommands(const std::string& one, const std::string& two = "") {
    std::snprintf(profile.command1, sizeof profile.command1, "%s", one.c_str());
    std::snprintf(profile.command2, sizeof profile.command2, "%s", two.c_str());
  }
  // A new builder is made from the scene's present state on each call, so changes made to the
  // scene between two builds take effect. The script path is read after the line has been built.
  std::string Build(const ClipJob& clip, int mode = kSplitOneBlock) {
    EncoderCommandBuilder builder(
        InputsOf(profile, choice, settings, window, regionName, tempFolder));
    std::string line = builder.BuildCommandLine(clip, mode);
    scriptPath = builder.ScriptPath();
    return line;
  }
  // The filled template alone, cut out of a line whose other parts are known.
  std::string Template(const std::string& command) {
    // This replaces both templates, so a caller's own SetCommands does not last. The clip's start
    // is left at its default, which the head below expects to print as 0.000000.
    SetCommands(command);
    ClipJob clip;
    clip.lengthSeconds = 10;
    clip.outputPath = "/out/c.mp4";
    const std::string line = Build(clip);
    // Head and tail hold the blanks next to the template, so what remains is the exact filled
    // text. The source path is quoted here without escaping, which suits plain paths. For a copy
    // profile the -cut option would come back as part of the template.
    const std::string head = " -sfm R \"" + window.m_strSourcePath + "\" -ss 0.000000 -endpos 10.000000 ";
    const std::string tail = " -o \"/out/c.mp4\"";
    // The length is checked first. On a line shorter than the tail, line.size() - tail.size()
    // would wrap round to a huge position and compare would throw; the check also keeps head and
    // tail from matching overlapping text.
    if (line.size() < head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
      // FAIL and the ASSERT macros return without a value and so cannot be used in a function that
      // returns a string. This one records the failure and carries on; the whole line goes back to
      // the caller for its own comparison.
      ADD_FAILURE() << "unexpected frame: " << line;
      return line;
    }
    return line.substr(head.size(), line.size() - head.size() - tail.size());
  }
};

// Each row fills one small template in a scene of its own. A placeholder may bring text with it or
// take text away: the frame rate comes with a leading blank, so "-ofps__video_frame__" turns into
// "-ofps 25.000000", and a dropped aspect removes its key and colon too, so
// "v=1:aspect=__video_aspect__:k=2" becomes "v=1:k=2".
TEST(CommandBuilderTest, PlaceholdersAreFilledFromTheChoices) {
  struct Case {
    const char* name;
    const char* command;
    // A plain function pointer, so the lambdas in the rows cannot capture anything and change just
    // the scene they are handed. Null leaves the scene as constructed.
    void (*setup)(Scene&);
    const char* expected;
  };
  // The volume rows agree with (Volume - 8) * 2: 8 gives 0, 0 gives -16 and 16 gives 16. In the
  // output format row the second blank before -of is the one that OutputFormatOption puts at the
  // start of its result.
  const Case cases[] = {
      {"no placeholders", "-ovc copy -oac copy", nullptr, "-ovc copy -oac copy"},
      {"codec", "vcodec=__video_codec__", [](Scene& s) { s.choice.video_codec = 1; },
       "vcodec=DivX 3"},
      {"numbers by quality",
       "b=__video_bitrate__ q=__vqscale__ a=__audio_bitrate__",
       [](Scene& s) {
         // One quality index selects from two lists: entry 1 gives a bitrate of 800 and a qscale
         // of 4. The audio quality does the same for the audio bitrate, 128.
         s.choice.video_quality = 1;
         s.choice.audio_quality = 1;
       },
       "b=800 q=4 a=128"},
      {"every occurrence", "__vqscale__:__vqscale__:__vqscale__", nullptr, "2:2:2"},
      {"audio codec lower-cased", "acodec=__audio_codec__",
       [](Scene& s) { s.choice.audio_codec = 1; }, "acodec=mp3"},
      {"sample rate's first five characters", "-srate __audio_sample__", nullptr,
       "-srate 44100"},
      {"short sample rate whole", "-srate __audio_sample__",
       [](Scene& s) { s.choice.audio_sample = 2; }, "-srate 8000"},
      {"volume original", "volume=__volume__", [](Scene& s) { s.settings.Volume = 8; },
       "volume=0"},
      {"volume lowest", "volume=__volume__", [](Scene& s) { s.settings.Volume = 0; },
       "volume=-16"},
      {"volume highest", "volume=__volume__", [](Scene& s) { s.settings.Volume = 16; },
       "volume=16"},
      {"index past the list", "[__video_codec__][__video_bitrate__]",
       [](Scene& s) {
         // Both lists have two entries. An index past the end must yield empty text from a text
         // list and 0 from a number list, not memory beyond the entries.
         s.choice.video_codec = 9;
         s.choice.video_quality = 99;
       },
       "[][0]"},
      {"negative index", "[__audio_codec__][__audio_bitrate__]",
       [](Scene& s) {
         // A negative index gets the same treatment as one that is too large: empty text and 0.
         s.choice.audio_codec = -1;
         s.choice.audio_quality = -1;
       },
       "[][0]"},

      // Aspect.
      {"aspect 4:3", "v=1:aspect=__video_aspect__:k=2",
       [](Scene& s) { s.choice.video_aspect = 1; }, "v=1:aspect=4/3:k=2"},
      {"aspect 16:9", "v=1:aspect=__video_aspect__:k=2",
       [](Scene& s) { s.choice.video_aspect = 2; }, "v=1:aspect=16/9:k=2"},
      {"aspect same as source dropped", "v=1:aspect=__video_aspect__:k=2", nullptr, "v=1:k=2"},
      {"other aspect dropped", "v=1:aspect=__video_aspect__:k=2",
       [](Scene& s) { s.choice.video_aspect = 3; }, "v=1:k=2"},

      // Frame rate.
      {"29.97", "-ofps__video_frame__", [](Scene& s) { s.choice.video_frame = 1; },
       "-ofps 30000/1001"},
      {"29.976 is no NTSC rate", "-ofps__video_frame__",
       [](Scene& s) { s.choice.video_frame = 2; }, "-ofps 29.976000"},
      {"25", "-ofps__video_frame__", [](Scene& s) { s.choice.video_frame = 3; },
       "-ofps 25.000000"},
      {"14.985", "-ofps__video_frame__", [](Scene& s) { s.choice.video_frame = 4; },
       "-ofps 15000/1001"},
      {"23.976", "-ofps__video_frame__", [](Scene& s) { s.choice.video_frame = 5; },
       "-ofps 24000/1001"},
      {"zero entry follows a 23.976 source", "-ofps__video_frame__",
       [](Scene& s) {
         // Entry 6 is "0", which is no usable rate, so the source's 23.976 is taken and then
         // written as the fraction 24000/1001, just as if it had been chosen from the list.
         s.choice.video_frame = 6;
         s.window.m_dFrameRate = 23.976;
       },
       "-ofps 24000/1001"},
      {"text entry follows the source", "-ofps__video_frame__",
       [](Scene& s) { s.window.m_dFrameRate = 29.97002997; }, "-ofps 30000/1001"},
      {"text entry follows a plain source", "-ofps__video_frame__", nullptr, "-ofps 25.000000"},
      {"blank before the number", "-ofps__video_frame__",
       [](Scene& s) { s.choice.video_frame = 7; }, "-ofps 24.000000"},

      // Frame size; the source is 1280x720 unless a row says otherwise.
      {"same as source ignores letter box", "scale=__video_size__", nullptr, "scale=1280:720"},
      {"no letter box", "scale=__video_size__",
       [](Scene& s) {
         // With letter boxing off the target is used as it is and the picture is stretched to it.
         // The rows that expect an expand part leave this field alone, so they depend on its
         // default being on.
         s.choice.video_size = 2;
         s.choice.video_letterbox = 0;
       },
       "scale=640:480"},
      {"4:3 target over 16:9 source", "scale=__video_size__",
       [](Scene& s) { s.choice.video_size = 2; }, "scale=640:-3,expand=640:480"},
      {"narrower target over 4:3 source", "scale=__video_size__",
       [](Scene& s) {
         // The target 720x576 has a ratio of 1.25 and the source 640x480 one of 1.33. The source
         // is the wider of the two, so the width is fixed at 720, the height is left as -3, and
         // expand pads to the full frame.
         s.choice.video_size = 3;
         s.window.m_nVideoWidth = 640;
         s.window.m_nVideoHeight = 480;
       },
       "scale=720:-3,expand=720:576"},
      {"wider target over 4:3 source", "scale=__video_size__",
       [](Scene& s) {
         // Here the target's ratio, 1280 / 720 = 1.78, is greater than the source's 1.33, so the
         // height is the fixed side and the bars go left and right.
         s.choice.video_size = 4;
         s.window.m_nVideoWidth = 640;
         s.window.m_nVideoHeight = 480;
       },
       "scale=-3:720,expand=1280:720"},
      {"equal shapes scale by width", "scale=__video_size__",
       [](Scene& s) {
         // 1280x960 and 640x480 are both 4:3. The tie goes to the width, and the expand part is
         // still written although there is nothing to pad.
         s.choice.video_size = 2;
         s.window.m_nVideoWidth = 1280;
         s.window.m_nVideoHeight = 960;
       },
       "scale=640:-3,expand=640:480"},
      {"custom size", "scale=__video_size__",
       [](Scene& s) {
         // Entry 1 takes its size from the two custom fields, not from the 1 and 1 in the width
         // and height lists.
         s.choice.video_size = 1;
         s.choice.video_letterbox = 0;
         s.choice.custom_width = 400;
         s.choice.custom_height = 300;
       },
       "scale=400:300"},
      {"custom size letter-boxed", "scale=__video_size__",
       [](Scene& s) {
         // Letter boxing stays on, so the custom size follows the same comparison as a listed one:
         // 400 / 300 = 1.33 is narrower than the 16:9 source, and the width is fixed.
         s.choice.video_size = 1;
         s.choice.custom_width = 400;
         s.choice.custom_height = 300;
       },
       "scale=400:-3,expand=400:300"},
      {"zero height takes the source size", "scale=__video_size__",
       [](Scene& s) { s.choice.video_size = 5; }, "scale=1280:720"},
      {"disc profile keeps a zero size", "scale=__video_size__",
       [](Scene& s) {
         // The size entry is still 0, with a width and height of 0. A generic profile would put
         // the source's 1280:720 here, while a disc profile passes the zeros through.
         s.SetShortname("vcd-pal");
         s.choice.video_letterbox = 0;
       },
       "scale=0:0"},
      {"unknown source size", "scale=__video_size__",
       [](Scene& s) {
         // Without a source size there is no ratio to compare and a height of 0 must not be
         // divided by. The result is the same as for a picture fixed by its width.
         s.choice.video_size = 2;
         s.window.m_nVideoWidth = 0;
         s.window.m_nVideoHeight = 0;
       },
       "scale=640:-3,expand=640:480"},

      // Container of the source.
      {"output format", "[__output_format__]",
       [](Scene& s) { s.window.m_strSourcePath = "/videos/clip.Mp4"; },
       "[  -of lavf -lavfopts format=mp4]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each row, so that no setup carries over into the next one.
    Scene scene;
    if (c.setup != nullptr) c.setup(scene);
    EXPECT_EQ(scene.Template(c.command), c.expected);
  }
}

// The rate a plan counts a clip's pictures by: the one -ofps gives the tool.
TEST(CommandBuilderTest, TheOutputRateIsTheOneTheToolIsGiven) {
  struct Case {
    const char* command;
    int entry;  // of the frame rate list
    double rate;
  };
  // The entry counts when the template holds the placeholder. With no -ofps the source's 25 is
  // used even though entry 1 is chosen, and a rate written into the template, as a fraction or a
  // plain number, is used whatever the entry says.
  const Case cases[] = {
      {"-ovc copy", 1, 25.0},  // no rate set: the source's
      {"-ofps __video_frame__", 0, 25.0},
      {"-ofps __video_frame__ -oac copy", 1, 30000.0 / 1001},
      {"-ofps __video_frame__", 3, 25.0},
      {"-ofps __video_frame__", 7, 24.0},
      {"-vf scale=352:240 -ofps 30000/1001 -oac lavc", 0, 30000.0 / 1001},
      {"-ofps 15", 0, 15.0},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.SetCommands(c.command);
    scene.choice.video_frame = c.entry;
    // The comparison allows a few units in the last place, so 29.97 would not pass for 30000 /
    // 1001, which is about 29.97003. The 25.0 passed in is the source's rate.
    EXPECT_DOUBLE_EQ(OutputFrameRate(scene.profile, scene.choice, 25.0), c.rate) << c.command;
  }
}

// The profile is read again after the build: had the entry been lower-cased in place, it would
// show here as "mp3".
TEST(CommandBuilderTest, LowerCasingLeavesTheProfileAlone) {
  Scene scene;
  scene.choice.audio_codec = 1;
  EXPECT_EQ(scene.Template("__audio_codec__"), "mp3");
  EXPECT_STREQ(scene.profile.audio_codec[1], "MP3");
}

TEST(CommandBuilderTest, TemplateFollowsCodecForAviAndTvStandardForDiscs) {
  struct Case {
    const char* shortname;
    int codec;
    int tvtype;
    const char* expected;
  };
  // generic-avi goes by the codec and ignores the TV standard; the disc profiles do the reverse,
  // and for svcd a standard of 2 also selects the second template. "avi-to-dvd" contains both
  // words but follows neither rule, so a search for "avi" or "dvd" anywhere in the name would be
  // wrong. Other profiles stay with the first.
  const Case cases[] = {
      {"generic-avi", 0, 0, "first"},       {"generic-avi", 1, 0, "second"},
      {"generic-avi", 0, 1, "first"},       {"vcd-pal", 0, 0, "first"},
      {"vcdimg-ntsc", 0, 1, "second"},      {"dvd", 1, 0, "first"},
      {"svcd", 0, 2, "second"},             {"avi-to-dvd", 0, 1, "first"},
      {"generic-mp4", 1, 1, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shortname << " codec " << c.codec << " tv "
                                      << c.tvtype);
    Scene scene;
    scene.SetShortname(c.shortname);
    scene.choice.video_codec = c.codec;
    scene.choice.video_tvtype = c.tvtype;
    scene.SetCommands("first", "second");
    ClipJob clip;
    clip.outputPath = "/o.mpg";
    const std::string line = scene.Build(clip);
    // The blanks and the -o around the word make sure that it is the whole template, placed
    // directly before the output option.
    EXPECT_NE(line.find(std::string(" ") + c.expected + " -o "), std::string::npos) << line;
  }
}

TEST(CommandBuilderTest, TimeWindowDependsOnTheMode) {
  struct Case {
    int mode;
    double start;
    double length;
    int megabytes;
    const char* expected;
  };
  // When splitting by size the limit replaces the length, so the 50 seconds of the second row do
  // not appear. In the other modes the length is used and the limit is ignored, as with the 9 in
  // the kSplitEverySeconds row.
  const Case cases[] = {
      {kSplitEveryMegabytes, 0, 0, 700, " -ss 0.000000 -endpos 700mb "},
      {kSplitEveryMegabytes, 312.44, 50, 700, " -ss 312.440000 -endpos 700mb "},
      {kSplitOneBlock, 120.5, 30, 0, " -ss 120.500000 -endpos 30.000000 "},
      {kSplitIntoClips, 10, 33.333, 0, " -ss 10.000000 -endpos 33.333000 "},
      {kSplitEverySeconds, 600, 600, 9, " -ss 600.000000 -endpos 600.000000 "},
      // Between tenths: a frame boundary of a 20 fps source stays where it is.
      {kSplitIntoClips, 6.15, 2.05, 0, " -ss 6.150000 -endpos 2.050000 "},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.SetCommands("T");
    ClipJob clip;
    clip.startSeconds = c.start;
    clip.lengthSeconds = c.length;
    clip.sizeLimitMB = c.megabytes;
    clip.outputPath = "/o.avi";
    // The whole line is compared, so an extra option or blank anywhere fails the row as well.
    EXPECT_EQ(scene.Build(clip, c.mode),
              std::string(" -sfm R \"/videos/in.avi\"") + c.expected + "T -o \"/o.avi\"")
        << "mode " << c.mode;
  }
}

// Copy profiles tell the tool how to cut the copy, after the time window; others do not.
TEST(CommandBuilderTest, CopyProfilesSayHowTheCopyIsCut) {
  struct Case {
    const char* shortname;
    int copyCut;
    const char* expected;
  };
  // The value 7 is not a known way to cut and falls back to exact. The last row sets copy_cut on a
  // profile that is no copy, where it must leave no trace.
  const Case cases[] = {
      {"generic-original", 0, " -ss 1.000000 -endpos 2.000000 -cut exact T"},
      {"generic-original", 1, " -ss 1.000000 -endpos 2.000000 -cut keyframe T"},
      {"generic-original", 7, " -ss 1.000000 -endpos 2.000000 -cut exact T"},
      {"generic-mp4", 1, " -ss 1.000000 -endpos 2.000000 T"},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.SetShortname(c.shortname);
    scene.SetCommands("T");
    scene.choice.copy_cut = c.copyCut;
    ClipJob clip;
    clip.startSeconds = 1;
    clip.lengthSeconds = 2;
    clip.outputPath = "/o.avi";
    EXPECT_EQ(scene.Build(clip),
              std::string(" -sfm R \"/videos/in.avi\"") + c.expected + " -o \"/o.avi\"")
        << c.shortname << " " << c.copyCut;
  }
}

// The placeholders are tested one by one above; this test has them together in one template.
// Volume 12 gives (12 - 8) * 2 = 8, quality 1 gives a bitrate of 800, and 640x480 is narrower than
// the 1280x720 source, so its width is fixed. The colon before aspect stays because 4:3 is written
// out.
TEST(CommandBuilderTest, WholeLine) {
  Scene scene;
  scene.regionName = "My_Tool";
  scene.window.m_strSourcePath = "/v/trip.mpg";
  scene.settings.Volume = 12;
  scene.choice.video_quality = 1;
  scene.choice.video_size = 2;
  scene.choice.video_frame = 1;
  scene.choice.video_aspect = 1;
  scene.SetCommands(
      "-ovc lavc -lavcopts vbitrate=__video_bitrate__:aspect=__video_aspect__ "
      "-vf scale=__video_size__ -ofps__video_frame__ -oac lavc -af volume=__volume__");
  ClipJob clip;
  clip.startSeconds = 120.5;
  clip.lengthSeconds = 30;
  clip.outputPath = "/Out/trip_clip4.avi";
  EXPECT_EQ(scene.Build(clip, kSplitIntoClips),
            " -sfm My_Tool \"/v/trip.mpg\" -ss 120.500000 -endpos 30.000000 -ovc lavc -lavcopts "
            "vbitrate=800:aspect=4/3 -vf scale=640:-3,expand=640:480 -ofps 30000/1001 "
            "-oac lavc -af volume=8 -o \"/Out/trip_clip4.avi\"");
}

TEST(CommandBuilderTest, DecodeScriptReplacesTheSourceWhenAskedFor) {
  struct Case {
    int engine;
    int loadedViaScript;
    bool script;
  };
  // Engine 1 reads the source directly in either case, engine 0 uses a script if the video was
  // loaded through one, and engine 2 uses a script regardless.
  const Case cases[] = {
      {1, 0, false}, {1, 1, false}, {0, 0, false}, {0, 1, true}, {2, 0, true}, {2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "engine " << c.engine << " via script "
                                      << c.loadedViaScript);
    // Made anew for each row: rows with a script leave the file in the folder, and rows without
    // one check that it is absent.
    TempFolder temp;
    Scene scene;
    scene.tempFolder = temp.path();
    scene.settings.DecodeEngine = c.engine;
    scene.window.m_bLoadedViaScript = c.loadedViaScript;
    scene.SetCommands("-ovc copy");
    ClipJob clip;
    clip.outputPath = "/o.avi";
    const std::string line = scene.Build(clip);
    const std::string script = DecodeScriptPath(temp.path());
    if (c.script) {
      EXPECT_EQ(scene.scriptPath, script);
      // Searching backwards from position 0 can match at the start alone, so this is a test for a
      // prefix.
      EXPECT_EQ(line.rfind(" -sfm R \"" + script + "\" -ss ", 0), 0u) << line;
      // Once the line names the script, the source's path appears nowhere else, so the script
      // itself has to open it.
      EXPECT_NE(ReadWholeFile(script).find("DirectShowSource(\"/videos/in.avi\""),
                std::string::npos);
    } else {
      EXPECT_EQ(line.rfind(" -sfm R \"/videos/in.avi\" -ss ", 0), 0u) << line;
      EXPECT_FALSE(std::filesystem::exists(script));
    }
  }
}

TEST(CommandBuilderTest, QuotedPathsSurviveSplitting) {
  // After the C++ escapes these paths contain blanks, quotes, backslashes, and backslashes
  // directly before a quote. The one ending in a backslash matters most: written without care,
  // that backslash would escape the closing quote and the options behind it would run into the
  // path.
  const char* const paths[] = {
      "/home/me/My Videos/holiday trip.avi",
      "/home/me/say \"cheese\" -o now.avi",
      "/home/me/back\\slash\\\"mix.avi",
      "/home/me/ends in backslash\\",
      "/home/me/\\\\\"\\.avi",
  };
  for (const char* source : paths) {
    // Each path is tried as source and as output with each of the others, so a quoting slip in one
    // place cannot be hidden by a harmless path in the other.
    for (const char* output : paths) {
      Scene scene;
      scene.window.m_strSourcePath = source;
      scene.SetCommands("-ovc copy -oac copy __output_format__");
      ClipJob clip;
      clip.outputPath = output;
      const std::vector<std::string> args = SplitCommandLine(scene.Build(clip));
      // This stops the test before the indexing below, where args.size() - 2 would wrap round for
      // a list of fewer than two.
      ASSERT_GE(args.size(), 5u);
      EXPECT_EQ(args[0], "-sfm");
      EXPECT_EQ(args[2], source);
      EXPECT_EQ(args[3], "-ss");
      // Looked up from the end, because __output_format__ adds a number of arguments that depends
      // on the source's extension. A " -o " inside one of the paths must not be split off as an
      // option.
      EXPECT_EQ(args[args.size() - 2], "-o");
      EXPECT_EQ(args.back(), output);
    }
  }
}

TEST(CommandBuilderTest, OverlongLineIsKeptWholeAndDoesNotFit) {
  Scene scene;
  // Two paths of 605 characters and a template of 1023 come to 2233 before any option is added,
  // which has to exceed kCommandLineBytes.
  scene.window.m_strSourcePath = "/" + std::string(600, 's') + ".avi";
  scene.SetCommands(std::string(1023, 'x'));
  ClipJob clip;
  clip.outputPath = "/" + std::string(600, 'o') + ".avi";
  const std::string line = scene.Build(clip);
  // Cut, it would name another output file; whole, it is refused before the job.
  EXPECT_GT(line.size(), kCommandLineBytes - 1);
  EXPECT_EQ(line.rfind(" -sfm R \"/sss", 0), 0u);
  const std::string tail = " -o \"/" + std::string(600, 'o') + ".avi\"";
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  EXPECT_FALSE(CommandLineFits(line));
  // One byte is kept back, so a line of kCommandLineBytes - 1 characters is the boundary that must
  // still fit.
  EXPECT_TRUE(CommandLineFits(std::string(kCommandLineBytes - 1, 'x')));
}

TEST(CommandBuilderTest, DiscOutputKeepsTheSourceShape) {
  struct Case {
    const char* shortname;
    const char* scale;  // the profile's fixed frame
    int aspect;         // 1: "4:3 (Standard)", 2: "16:9 (Wide)"
    int letterbox;
    int sourceWidth, sourceHeight;
    const char* filter;  // what the tool is asked for
  };
  // The shape on screen comes from the chosen aspect, not from the pixel counts, since 352x240 is
  // shown as 4:3. A 16:9 source in it gets a height of 240 * (4/3) / (16/9) = 180, and expand pads
  // that to 240. A 4:3 source in a 16:9 frame of 480x480 loses width instead: 480 * (4/3) / (16/9)
  // = 360. The filter stays as written when the shapes agree, the source size is unknown, letter
  // boxing is off or the profile is no disc.
  const Case cases[] = {
      {"disc-vcd", "352:240", 1, 1, 1280, 720, "352:180,expand=352:240"},  // letter box
      {"disc-vcdimg", "352:288", 1, 1, 1920, 1080, "352:216,expand=352:288"},
      {"disc-vcd", "352:240", 1, 1, 640, 480, "352:240"},                 // same shape
      {"disc-vcd", "352:240", 1, 0, 1280, 720, "352:240"},                // the user's stretch
      {"disc-dvd", "720:480", 2, 1, 1280, 720, "720:480"},                // 16:9 flag
      {"disc-dvdimg", "720:576", 1, 1, 1280, 720, "720:432,expand=720:576"},
      {"disc-svcd", "480:480", 2, 1, 640, 480, "360:480,expand=480:480"},  // pillar box
      {"disc-dvd", "720:480", 2, 1, 0, 0, "720:480"},                     // shape unknown
      {"generic-mp4", "352:240", 1, 1, 1280, 720, "352:240"},             // not a disc
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.SetShortname(c.shortname);
    scene.choice.video_aspect = c.aspect;
    scene.choice.video_letterbox = c.letterbox;
    scene.window.m_nVideoWidth = c.sourceWidth;
    scene.window.m_nVideoHeight = c.sourceHeight;
    // The size is written into the template here, not filled from a placeholder. The -of mpeg
    // behind it shows that the text after the scale is kept.
    EXPECT_EQ(scene.Template(std::string("-ovc lavc -vf scale=") + c.scale + " -of mpeg"),
              std::string("-ovc lavc -vf scale=") + c.filter + " -of mpeg")
        << c.shortname << " " << c.sourceWidth << "x" << c.sourceHeight;
  }
}

TEST(OutputFormatOptionTest, ChosenByExtensionWhateverItsCase) {
  struct Case {
    const char* path;
    const char* expected;
    const char* clipExtension;  // of a copy's clips
  };
  const char* mkv = " -of lavf -lavfopts format=matroska";
  // The extension starts at the last dot behind the last slash, so "archive.tar.mpg" is an mpg and
  // the dot in "/v.avi/inside" does not count. Matching ignores case, but the clip keeps the
  // source's own spelling: "clip.Mp4" gives ".Mp4".
  const Case cases[] = {
      {"/v/a.avi", " -idx", ".avi"},
      {"/v/a.DiV", " -idx", ".DiV"},
      {"/v/a.divx", " -idx", ".divx"},
      {"/v/a.XVID", " -idx", ".XVID"},
      {"/v/a.mpeg", " -of mpeg", ".mpeg"},
      {"/v/a.Mpg", " -of mpeg", ".Mpg"},
      {"/v/a.dat", " -of mpeg", ".dat"},
      {"/v/VTS_01_1.VOB", " -of mpeg", ".VOB"},
      {"/v/MOV001.MOD", " -of mpeg", ".MOD"},
      {"/v/a.wmv", " -of lavf -lavfopts format=wmv", ".wmv"},
      {"/v/a.asf", " -of lavf -lavfopts format=asf", ".asf"},
      {"/v/a.ASX", " -of lavf -lavfopts format=asf", ".ASX"},
      {"/v/clip.Mp4", " -of lavf -lavfopts format=mp4", ".Mp4"},
      {"/v/a.m4v", " -of lavf -lavfopts format=mp4", ".m4v"},
      {"/v/a.mov", " -of lavf -lavfopts format=mov", ".mov"},
      {"/v/a.qt", " -of lavf -lavfopts format=mov", ".qt"},
      {"/v/a.3gp", " -of lavf -lavfopts format=3gp", ".3gp"},
      {"/v/a.3G2", " -of lavf -lavfopts format=3gp", ".3G2"},
      {"/v/a.flv", " -of lavf", ".flv"},
      {"/v/a.mkv", mkv, ".mkv"},
      {"/v/a.WebM", " -of lavf -lavfopts format=webm", ".WebM"},
      {"/v/a.ts", " -of lavf -lavfopts format=mpegts", ".ts"},
      {"/v/00001.m2ts", " -of lavf -lavfopts format=m2ts", ".m2ts"},
      {"/v/00001.MTS", " -of lavf -lavfopts format=m2ts", ".MTS"},
      {"/v/a.ogv", " -of lavf -lavfopts format=ogg", ".ogv"},
      {"/v/a.ogg", " -of lavf -lavfopts format=ogg", ".ogg"},
      // Sound only, which only the copy cuts.
      {"/v/song.M4A", " -of lavf -lavfopts format=mp4", ".M4A"},
      {"/v/a.mka", mkv, ".mka"},
      {"/v/a.opus", " -of lavf -lavfopts format=ogg", ".opus"},
      // Containers ffmpeg cannot write: copied into Matroska, named so.
      {"/v/a.rm", mkv, ".mkv"},
      {"/v/a.RMVB", mkv, ".mkv"},
      {"/v/a.mp4.part", mkv, ".mkv"},
      {"/v/archive.tar.mpg", " -of mpeg", ".mpg"},
      {"/v/noextension", mkv, ".mkv"},
      {"/v/trailing.", mkv, ".mkv"},
      {"/v.avi/inside", mkv, ".mkv"},
      {"", mkv, ".mkv"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputFormatOption(c.path), c.expected) << c.path;
    const CopyContainer copy = CopyContainerFor(c.path);
    EXPECT_EQ(copy.clipExtension, c.clipExtension) << c.path;
    // The flag means that the container changes. It is expected where clips are named .mkv, except
    // for the source that was Matroska already; .mka keeps its own name and so does not count.
    EXPECT_EQ(copy.intoMatroska, std::string(c.clipExtension) == ".mkv" &&
                                     std::string(c.path) != "/v/a.mkv")
        << c.path;
  }
}

// The window's file filter offers what the copy keeps, and the files it falls back for.
TEST(OutputFormatOptionTest, FileFilterListsTheCopyContainers) {
  const std::string filter = VideoFileFilter();
  // Cutting at the first bracket leaves out the entry for all files. The added blank closes the
  // last pattern, so the search below matches whole patterns and "*.ts" cannot be found as the
  // start of a longer one.
  std::string words = filter.substr(0, filter.find(')')) + " ";  // every pattern ends in a blank
  for (const char* ext : {"*.mkv", "*.webm", "*.ts", "*.m2ts", "*.mts", "*.ogv", "*.ogg",
                          "*.mov", "*.mp4", "*.m4v", "*.avi", "*.mpg", "*.vob", "*.flv",
                          "*.wmv", "*.asf", "*.3gp", "*.rmvb"}) {
    EXPECT_NE(words.find(std::string(ext) + " "), std::string::npos) << ext;
  }
  EXPECT_EQ(filter.rfind("Video files (*.", 0), 0u);
  EXPECT_NE(filter.find(");;All files (*)"), std::string::npos);
  // The shipped branding file gives the window the same filter.
  const std::string branding = quillet::testing::ReadWholeFile(std::string(QUILLET_SOURCE_DIR) +
                                                               "data/branding.ini");
  // The newlines on both sides demand the complete line, so an extra pattern in either place
  // fails. It also means that the setting cannot be the first line of the file and needs a plain
  // newline behind it.
  EXPECT_NE(branding.find("\nVideoFileFilter=" + filter + "\n"), std::string::npos);
  EXPECT_TRUE(HasVideoFileExtension("/v/Holiday.M2TS"));
  // The known extension belongs to the folder here, and the file's own is not a video's.
  EXPECT_FALSE(HasVideoFileExtension("/v.mkv/notes.txt"));
  EXPECT_FALSE(HasVideoFileExtension("/v/noextension"));
}

// Every shipped profile must give a line the encoder can take, with untouched choices and,
// where the profile has one, with the choice that selects its second template.
TEST(ShippedProfilesCommandTest, EveryProfileBuildsACompleteLine) {
  TempFolder temp;
  std::vector<std::string> names;
  ProfileTable table;
  const auto decoded =
      DecodeProfileDatabase(QUILLET_RUNTIME_DIR, temp.path(), kDatabaseKey, names, table);
  // The loop below reads the names and the table that the decoding fills, so there is no point in
  // going on if it failed.
  ASSERT_EQ(decoded.result, ScrambleResult::kDone) << decoded.databasePath;
  // With no names the loop would not run at all and the test would pass without having built a
  // line.
  ASSERT_FALSE(names.empty());

  AppSettings settings;
  // Engine 1 keeps the source's path in the line, so no decode script is involved.
  settings.DecodeEngine = 1;
  SplitterState window;
  window.m_strSourcePath = "/videos/holiday trip.avi";
  window.m_nVideoWidth = 640;
  window.m_nVideoHeight = 480;
  window.m_dFrameRate = 25.0;
  // One choice serves both kinds of profile: the codec picks the second template for AVI and the
  // TV standard does so for discs.
  ProfileChoice second;
  second.video_codec = 1;
  second.video_tvtype = 1;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    // The names and the table share one index, so each name in a failure message belongs to the
    // profile being built.
    const OutputProfile* profile = table.ProfileAt(i);
    ASSERT_NE(profile, nullptr) << names[i];
    std::vector<ProfileChoice> choices{ProfileChoice{}};
    // Profiles of other kinds use their first template whatever the choice, so they are built
    // once.
    if (IsAviProfile(*profile) || IsDiscProfile(*profile)) choices.push_back(second);
    for (const ProfileChoice& choice : choices) {
      SCOPED_TRACE(::testing::Message() << names[i] << " codec " << choice.video_codec);
      EncoderCommandBuilder builder(
          InputsOf(*profile, choice, settings, window, "Quillet_Status", temp.path()));
      ClipJob clip;
      clip.startSeconds = 12.5;
      clip.lengthSeconds = 60;
      clip.outputPath = "/out/holiday trip_clip1.avi";
      const std::string line = builder.BuildCommandLine(clip, kSplitIntoClips);
      const std::string tail = " -o \"/out/holiday trip_clip1.avi\"";
      // An unfilled placeholder would leave its double underscores behind. For this to work the
      // region name and the paths used here must not contain two underscores in a row.
      EXPECT_EQ(line.find("__"), std::string::npos) << line;
      EXPECT_EQ(line.rfind(" -sfm ", 0), 0u) << line;
      // This has to stop the test on a short line, because the subtraction in the next check would
      // wrap round and substr would throw.
      ASSERT_GE(line.size(), tail.size());
      EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
      // The same limit that CommandLineFits is tested against above, so each shipped profile
      // leaves room for paths of this length.
      EXPECT_LE(line.size(), kCommandLineBytes - 1);
    }
  }
}

}  // namespace
}  // namespace quillet
