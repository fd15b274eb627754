// SPDX-License-Identifier: GPL-3.0-or-later
#include "vadu_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/output_profile.h"
#include "core/profile_database.h"
#include "engine/command_builder.h"
#include "engine/command_line.h"
#include "vadu_request.h"

namespace quillet::tools {
namespace {

std::vector<std::string> Words(const std::string& text) { return SplitCommandLine(text); }

// Puts single spaces between the words and adds no quotes, so a word that holds a space looks like
// two. That is enough for failure messages and for telling filled templates apart, but the result
// must not be split again.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// True when `needle` appears in `haystack` as consecutive entries.
bool HasRun(const std::vector<std::string>& haystack, const std::vector<std::string>& needle) {
  // Entries are compared whole and must stand next to each other, so {"-b:v", "1500k"} matches
  // only where the value directly follows its option. An empty needle would match anything, so
  // give at least one word.
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

// Every template the shipped database can produce, with every entry of every list chosen
// once, both letter-box cases on a wide and a narrow source, odd custom sizes and the volume
// extremes, must be read by the tool. The stream copy profile is tried with every source
// extension the builder knows.
TEST(ShippedTemplatesTest, EveryFilledTemplateTranslates) {
  // Nothing is put between the two parts, so QUILLET_SOURCE_DIR has to end in a slash.
  const std::string database = std::string(QUILLET_SOURCE_DIR) + "data/profiles.ini";
  std::vector<std::string> names;
  // With no section names the loops below would run zero times and the test would pass without
  // checking anything.
  ASSERT_GT(ListSectionNames(names, database), 0) << database;
  ProfileTable table;
  LoadProfiles(database, names, table);

  // Shared by all profiles. Many choices and sources fill a template to the very same words, and
  // each such text needs to be translated only once.
  std::set<std::string> distinct;
  // The index serves both lists: the profile is fetched by position and names[i] labels its
  // failures, so the table has to keep the order of the names.
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    const OutputProfile* profile = table.ProfileAt(i);
    ASSERT_NE(profile, nullptr) << names[i];

    // "Custom" is only offered once the dialog has stored a size (16 to 1920).
    ProfileChoice base;
    base.custom_width = 400;
    base.custom_height = 300;
    std::vector<ProfileChoice> choices{base};
    // Changes one field at a time and leaves the others as in base, so the number of choices grows
    // with the sum of the list lengths and not with their product. Counting starts at 1: a list of
    // four entries adds three choices, a list of one or none adds nothing.
    auto vary = [&](std::int32_t ProfileChoice::*field, int count) {
      for (int k = 1; k < count; ++k) {
        ProfileChoice c = base;
        c.*field = k;
        choices.push_back(c);
      }
    };
    vary(&ProfileChoice::video_codec, ListLength(profile->video_codec));
    vary(&ProfileChoice::video_quality, ListLength(profile->video_quality));
    vary(&ProfileChoice::video_size, ListLength(profile->video_size));
    vary(&ProfileChoice::video_frame, ListLength(profile->video_frame));
    vary(&ProfileChoice::video_aspect, ListLength(profile->video_aspect));
    // At least entry 1 is tried here, even when the profile lists fewer than two TV types.
    vary(&ProfileChoice::video_tvtype, std::max(2, ListLength(profile->video_tvtype)));
    vary(&ProfileChoice::audio_codec, ListLength(profile->audio_codec));
    vary(&ProfileChoice::audio_quality, ListLength(profile->audio_quality));
    vary(&ProfileChoice::audio_sample, ListLength(profile->audio_sample));
    // The count is taken before the loop because the loop appends to the same vector; testing
    // against choices.size() would never end. Ten choices become twenty, the second ten with the
    // letter box off. Each one is copied before the push, which may move the vector's storage.
    const std::size_t listed = choices.size();
    for (std::size_t k = 0; k < listed; ++k) {
      ProfileChoice flat = choices[k];
      flat.video_letterbox = 0;
      choices.push_back(flat);
    }
    // Added after the doubling, so it runs with base's letter-box setting only. Both numbers are
    // odd on purpose: the translator has to round them down to even ones, as 401:299 becomes
    // 400:298 in the table further below.
    ProfileChoice custom = base;
    custom.video_size = 1;
    custom.custom_width = 401;
    custom.custom_height = 299;
    choices.push_back(custom);

    // Profiles other than the stream copy get a single source name. For the copy the extension
    // matters, so the list also holds one in capitals and one that is unknown, to reach the
    // builder's fallback.
    std::vector<std::string> sources{"/videos/in.avi"};
    if (IsOriginalProfile(*profile)) {
      sources = {"/v/a.avi", "/v/a.divx", "/v/a.mpg", "/v/a.vob", "/v/a.dat", "/v/a.wmv",
                 "/v/a.asf", "/v/a.mp4", "/v/a.m4v", "/v/a.mov", "/v/a.3gp", "/v/a.flv",
                 "/v/a.rmvb", "/v/a.mkv", "/v/a.webm", "/v/a.ts", "/v/a.M2TS", "/v/a.mts",
                 "/v/a.ogv", "/v/a.ogg", "/v/a.unknown"};
    }
    for (const std::string& source : sources) {
      // 640x360 is 16:9 and 320x240 is 4:3, so a letter box is needed on different sides depending
      // on the target. With the three volumes this makes six command lines for each choice and
      // source.
      for (const auto& [width, height] : {std::pair{640, 360}, std::pair{320, 240}}) {
        for (int volume : {0, 8, 16}) {
          for (const ProfileChoice& choice : choices) {
            SourceFacts facts;
            facts.videoWidth = width;
            facts.videoHeight = height;
            facts.frameRate = 25.0;
            EncoderCommandBuilder builder(
                {*profile, choice, 1, volume, source, facts, "R", "/tmp/"});
            // The times only have to survive the way through the command line. The length must not
            // be zero, as ParseRequest refuses -endpos 0.0.
            ClipJob clip;
            clip.startSeconds = 3;
            clip.lengthSeconds = 2;
            clip.outputPath = "/out/c" + std::string(profile->file_extname);
            const std::string line = builder.BuildCommandLine(clip, kSplitIntoClips);

            VaduRequest request;
            std::string error;
            // Every built line is parsed, also those whose template was seen before, since the
            // wrapper's own options are read here too. A failure ends the test, because the
            // template words would mean nothing after it.
            ASSERT_TRUE(ParseRequest(Words(line), request, error)) << line << "\n" << error;
            const std::string filled = Joined(request.templateWords);
            // The second member of insert's result is false when the text was already in the set.
            // A failing template is therefore reported once, under the first profile that produced
            // it.
            if (!distinct.insert(filled).second) continue;
            EncodePlan plan;
            const bool ok = TranslateTemplate(request.templateWords, plan, error);
            // Not an ASSERT, so one run lists every shipped template the tool cannot read.
            EXPECT_TRUE(ok) << names[i] << ": " << filled << "\n" << error;
          }
        }
      }
    }
  }
  // For the reader of the log only; no check depends on the number. A sudden drop shows that the
  // choices above no longer reach as many templates.
  std::printf("distinct filled templates checked: %zu\n", distinct.size());
}

// How the documented options come out on ffmpeg's command line.
TEST(TranslateTemplateTest, OptionsBecomeTheirFfmpegCounterparts) {
  // An empty muxer is a real expectation: it is what the plain copy with -of lavf and no format
  // must give, leaving the container open in the plan.
  struct Case {
    const char* name;
    const char* words;
    const char* muxer;
    std::vector<std::vector<std::string>> runs;  // each must appear in the output arguments
  };
  // Rows without -of expect avi. In the letter-box rows -3 marks the side to be worked out from
  // the display aspect. For scale=720:-3,expand=720:576 and a 16:9 source, 720/(16/9) is 405,
  // trunc(405/2)*2 makes it 404, and the pad adds (576-404)/2 = 86 lines above and below. The
  // min() keeps the picture inside the padded frame when the other side would be the longer one,
  // since pad cannot make a frame smaller.
  const Case cases[] = {
      {"XviD AVI",
       "-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1500:vqmin=3:keyint=250:acodec=mp3:abitrate=128 "
       "-ffourcc XVID -vf scale=320:240 -ofps 25.000000 -oac lavc -srate 44100 -channels 2 "
       "-af volume=0 -of avi",
       "avi",
       {{"-c:v", "mpeg4", "-pix_fmt", "yuv420p", "-b:v", "1500k", "-qmin", "3", "-g", "250"},
        {"-tag:v", "XVID"},
        // The rate is changed by the filter, which picks the nearest source frame.
        {"-vf", "scale=320:240,fps=25.000000,setsar=1", "-r", "25.000000"},
        {"-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2", "-sn"}}},
      {"H.264 with profile, level and aspect",
       "-ovc lavc -lavcopts vcodec=h264:vprofile=main:vlevel=31:aspect=16/9:acodec=aac "
       "-oac lavc -of lavf -lavfopts format=ipod",
       "ipod",
       {{"-c:v", "libx264"}, {"-profile:v", "main", "-level:v", "3.1", "-aspect", "16:9"},
        {"-c:a", "aac"}}},
      {"VCD PAL",
       "-ovc lavc -lavcopts vcodec=mpeg1video:vbitrate=1150:vrc_minrate=1150:vrc_maxrate=1150:"
       "vrc_buf_size=327:acodec=mp2:abitrate=224 -vf scale=352:288 -ofps 25 -oac lavc "
       "-of mpeg -mpegopts format=xvcd",
       "vcd",
       {{"-minrate", "1150k", "-maxrate", "1150k", "-bufsize", "327k"},
        {"-f", "vcd", "-muxrate", "1411200", "-packetsize", "2324", "-muxpreload", "0.44"}}},
      {"SVCD scan offset",
       "-ovc lavc -lavcopts vcodec=mpeg2video:acodec=mp2 -oac lavc -of mpeg -mpegopts format=xsvcd",
       "svcd", {{"-scan_offset:v", "1"}, {"-f", "svcd", "-packetsize", "2324"}}},
      {"WMV goes into ASF",
       "-ovc lavc -lavcopts vcodec=wmv2:acodec=wmav2 -oac lavc -of lavf -lavfopts format=wmv",
       "asf", {{"-c:v", "wmv2"}, {"-c:a", "wmav2"}}},
      {"letter box to a wider target",
       "-ovc lavc -lavcopts vcodec=mpeg4:acodec=aac -oac lavc -vf scale=-3:240,expand=320:240",
       "avi",
       {{"-vf",
         "scale=w='min(320,trunc(oh*dar/2)*2)':h=240,pad=320:240:(ow-iw)/2:(oh-ih)/2,setsar=1"}}},
      {"letter box to a narrower target",
       "-ovc lavc -lavcopts vcodec=mpeg4:acodec=aac -oac lavc -vf scale=720:-3,expand=720:576",
       "avi",
       {{"-vf",
         "scale=w=720:h='min(576,trunc(ow/dar/2)*2)',pad=720:576:(ow-iw)/2:(oh-ih)/2,setsar=1"}}},
      {"odd sizes rounded down",
       "-ovc lavc -lavcopts vcodec=h264:acodec=aac -oac lavc -vf scale=401:299", "avi",
       {{"-vf", "scale=400:298,setsar=1"}}},
      {"volume in dB",
       "-ovc lavc -lavcopts vcodec=mpeg4:acodec=mp3 -oac lavc -af volume=-16", "avi",
       {{"-af", "volume=-16dB"}}},
      {"copy keeps every stream, the metadata and the chapters", "-ovc copy -oac copy -of lavf", "",
       {{"-map", "0:v?", "-map", "0:a?", "-map", "0:s?", "-map", "0:t?", "-map_metadata", "0",
         "-map_chapters", "0", "-c", "copy", "-c:v", "copy", "-c:a", "copy"}}},
      {"copy of a camcorder stream", "-ovc copy -oac copy -of lavf -lavfopts format=m2ts",
       "mpegts", {{"-f", "mpegts", "-mpegts_m2ts_mode", "1"}}},
      {"HEVC in MP4 is tagged for Apple's players",
       "-ovc lavc -lavcopts vcodec=hevc:vcrf=26:vpreset=fast:acodec=aac:abitrate=192 -oac lavc "
       "-srate 48000 -channels 2 -of lavf -lavfopts format=mp4",
       "mp4",
       {{"-c:v", "libx265", "-pix_fmt", "yuv420p", "-x265-params", "log-level=error"},
        {"-crf", "26", "-preset", "fast"},
        {"-tag:v", "hvc1"}}},
      {"AV1 and Opus in WebM",
       "-ovc lavc -lavcopts vcodec=av1:vcrf=35:vpreset=8:acodec=opus:abitrate=128 -oac lavc "
       "-srate 48000 -channels 2 -of lavf -lavfopts format=webm",
       "webm",
       {{"-c:v", "libsvtav1"}, {"-crf", "35", "-preset", "8"}, {"-c:a", "libopus", "-b:a", "128k"}}},
      {"VP9 at constant quality",
       "-ovc lavc -lavcopts vcodec=vp9:vcrf=33:vpreset=4:acodec=opus -oac lavc -srate 48000 "
       "-channels 2 -of lavf -lavfopts format=webm",
       "webm",
       {{"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-row-mt", "1"},
        {"-crf", "33", "-b:v", "0", "-deadline", "good", "-cpu-used", "4"}}},
      {"H.264 in Matroska",
       "-ovc lavc -lavcopts vcodec=h264:vcrf=23:vpreset=medium:acodec=aac -oac lavc "
       "-of lavf -lavfopts format=matroska",
       "matroska", {{"-crf", "23", "-preset", "medium"}, {"-sn", "-dn", "-f", "matroska"}}},
      {"copy of an MPEG", "-ovc copy -oac copy -of mpeg", "vob", {{"-f", "vob"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncodePlan plan;
    std::string error;
    // A failure here ends the whole table, as the arguments of a plan that was not translated are
    // not worth comparing.
    ASSERT_TRUE(TranslateTemplate(Words(c.words), plan, error)) << error;
    EXPECT_EQ(plan.muxer, c.muxer);
    // At 0.0 no frame rate is forced on the source; the test with 30.0 below shows what a rate
    // adds.
    const auto args = plan.OutputArguments(0.0);
    // Order counts inside a run but not between the runs of a row. A filter chain is one entry, so
    // one filter more or less in it fails the match.
    for (const auto& run : c.runs) EXPECT_TRUE(HasRun(args, run)) << Joined(args);
  }
}

// Volume 0 dB changes nothing, so no audio filter may appear for it. The second half translates
// another template into the same plan, which must then hold only the new template's settings.
TEST(TranslateTemplateTest, VolumeZeroAndAudioSettingsLeaveNoFilter) {
  EncodePlan plan;
  std::string error;
  ASSERT_TRUE(TranslateTemplate(
      Words("-ovc lavc -lavcopts vcodec=mpeg4:acodec=mp3 -oac lavc -af volume=0"), plan, error));
  const auto args = plan.OutputArguments(0.0);
  EXPECT_EQ(std::count(args.begin(), args.end(), "-af"), 0) << Joined(args);
  // Even unscaled, the pixels come out square.
  EXPECT_TRUE(HasRun(args, {"-vf", "setsar=1"})) << Joined(args);
  // A template that states the display aspect keeps it.
  ASSERT_TRUE(TranslateTemplate(
      Words("-ovc lavc -lavcopts vcodec=mpeg2video:aspect=16/9:acodec=mp2 -oac lavc "
            "-vf scale=720:576"),
      plan, error));
  const auto dvd = plan.OutputArguments(0.0);
  // The entry must end after the scale: with setsar=1 behind it the match would fail. 720x576 with
  // square pixels is 5:4, so showing it at 16:9 takes pixels of 64:45, which the stated aspect has
  // to bring about.
  EXPECT_TRUE(HasRun(dvd, {"-vf", "scale=720:576"})) << Joined(dvd);
  EXPECT_TRUE(HasRun(dvd, {"-aspect", "16:9"})) << Joined(dvd);
}

// Without -of the container is avi here as well, also for a copy.
TEST(TranslateTemplateTest, IdxReadsTheSourceWithMadeUpTimestamps) {
  EncodePlan plan;
  std::string error;
  ASSERT_TRUE(TranslateTemplate(Words("-ovc copy -oac copy -idx"), plan, error)) << error;
  // ffmpeg applies an option to the next file named on its command line, so this one has to come
  // before -i and is kept apart from the output arguments. Comparing the whole list also proves
  // that nothing else is added to the input.
  EXPECT_EQ(plan.inputOptions, (std::vector<std::string>{"-fflags", "+genpts"}));
  EXPECT_EQ(plan.muxer, "avi");
}

TEST(TranslateTemplateTest, RmTakesOnlyACopiedVideo) {
  EncodePlan plan;
  std::string error;
  ASSERT_TRUE(TranslateTemplate(Words("-ovc copy -oac copy -of lavf -lavfopts format=rm"), plan,
                                error));
  // TranslateTemplate sees only the words and not the source, so it cannot tell whether the copied
  // video fits the container. It records the demand in the plan for its caller to check.
  EXPECT_TRUE(plan.needsRealVideoSource);
  EXPECT_FALSE(TranslateTemplate(
      Words("-ovc lavc -lavcopts vcodec=mpeg4:acodec=ac3 -oac lavc -of lavf -lavfopts format=rm"),
      plan, error));
  EXPECT_NE(error.find("rm"), std::string::npos) << error;
}

// A decode script's video arrives at 30 frames per second before any other filter; a copied
// stream cannot be changed.
TEST(TranslateTemplateTest, ThirtyFramesPerSecondComesFirst) {
  EncodePlan plan;
  std::string error;
  ASSERT_TRUE(TranslateTemplate(
      Words("-ovc lavc -lavcopts vcodec=mpeg4:acodec=mp3 -oac lavc -vf scale=320:240"), plan,
      error));
  // The place in the chain is the point: the rate of -ofps comes after the scale, as in the XviD
  // row above, while the script's rate stands before it.
  EXPECT_TRUE(HasRun(plan.OutputArguments(30.0), {"-vf", "fps=30,scale=320:240,setsar=1"}));
  // The plan still holds the scale of the first translation, so this also shows that a new
  // translation drops the old filters.
  ASSERT_TRUE(TranslateTemplate(Words("-ovc copy -oac copy"), plan, error));
  const auto copied = plan.OutputArguments(30.0);
  EXPECT_EQ(std::count(copied.begin(), copied.end(), "-vf"), 0) << Joined(copied);
}

TEST(TranslateTemplateTest, RefusesWhatIsNotInTheSet) {
  // A complete template that is accepted by itself, as the volume test shows with nearly the same
  // words. What a row appends is then the only reason for its refusal. The space at the end
  // separates the two.
  const std::string v = "-ovc lavc -lavcopts vcodec=mpeg4:acodec=mp3 -oac lavc ";
  // The words are a std::string here, unlike in the other tables, because many rows are built by
  // appending to v.
  struct Case {
    std::string words;
    const char* inError;  // the error names what is wrong
  };
  // Many rows test options against each other. The order counts: -lavfopts before -of lavf is
  // refused, though the other way round is fine. What vpreset takes depends on the codec: h264
  // wants a word and refuses 5, av1 takes 8 but not 14, vp9 refuses medium, and mpeg4 has none.
  // WebM refuses h264, and with vp9 it insists on opus, 48000 Hz and a stated channel count. When
  // a limit changes, change its row here too: volume=17 is refused while -16 passes in the table
  // above.
  const Case cases[] = {
      {v + "-lameopts cbr", "-lameopts"},
      {v + "-nosound", "-nosound"},
      {v + "stray", "stray"},
      {"-ovc lavc -lavcopts vcodec=vp8:acodec=mp3 -oac lavc", "vp8"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:acodec=vorbis -oac lavc", "vorbis"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:acodec=mp3:vpass=2 -oac lavc", "vpass"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=20001:acodec=mp3 -oac lavc", "vbitrate"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:vqmin=0:acodec=mp3 -oac lavc", "vqmin"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:keyint=601:acodec=mp3 -oac lavc", "keyint"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:vrc_buf_size=2001:acodec=mp3 -oac lavc", "vrc_buf_size"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:acodec=mp3:abitrate=7 -oac lavc", "abitrate"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=1.5k:acodec=mp3 -oac lavc", "vbitrate"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:vprofile=high:acodec=mp3 -oac lavc", "vprofile"},
      {"-ovc lavc -lavcopts vcodec=h264:vlevel=40:acodec=mp3 -oac lavc", "vlevel"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:aspect=5/4:acodec=mp3 -oac lavc", "aspect"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800:vbitrate=900:acodec=mp3 -oac lavc",
       "twice"},
      {v + "-srate 8000", "-srate"},
      {v + "-channels 6", "-channels"},
      {v + "-af volume=17", "volume"},
      {v + "-af volume=+3", "volume"},
      {v + "-af lowpass=3000", "-af"},
      {v + "-vf scale=8:240", "scale width"},
      {v + "-vf scale=320:5000", "scale height"},
      {v + "-vf scale=-3:-3", "-3"},
      {v + "-vf crop=320:240", "crop"},
      {v + "-vf scale=320:240,expand=300:240", "expand"},
      {v + "-vf scale=320:240,harddup", "harddup"},
      {v + "-ovc lavc", "twice"},
      {v + "-of avi -of avi", "twice"},
      {v + "-ofps abc", "-ofps"},
      {v + "-ofps 0", "-ofps"},
      {v + "-ofps 121", "-ofps"},
      {v + "-ofps 30000/0", "-ofps"},
      {v + "-ofps -25", "-ofps"},
      {v + "-ofps", "needs a value"},
      {"-ovc copy -oac copy -vf scale=320:240", "-vf"},
      {"-ovc copy -oac copy -ofps 25", "-ofps"},
      {"-ovc copy -oac copy -srate 44100", "-srate"},
      {"-ovc copy -oac copy -af volume=3", "-af"},
      {"-ovc copy -oac copy -lavcopts vbitrate=800", "-ovc copy"},
      {"-ovc copy -oac copy -lavcopts acodec=mp3", "-oac copy"},
      {"-ovc x264 -oac copy", "x264"},
      {"-oac copy", "-ovc"},
      {"-ovc copy", "-oac"},
      {"-ovc lavc -oac copy", "vcodec"},
      {"-ovc copy -oac lavc", "acodec"},
      {v + "-of mkv", "mkv"},
      {v + "-lavfopts format=mp4", "-of lavf"},
      {v + "-lavfopts format=mp4 -of lavf", "-of lavf"},
      {v + "-of lavf -lavfopts format=webm", "webm"},
      {v + "-of lavf -mpegopts format=dvd", "-of mpeg"},
      {v + "-of mpeg -mpegopts format=vcd", "vcd"},
      {v + "-of mpeg -mpegopts muxrate=10080", "muxrate"},
      {v + "-ffourcc FMP4", "FMP4"},
      {v + "-ffourcc DIV3", "DIV3"},
      {v + "-ffourcc XVID -of lavf -lavfopts format=mp4", "AVI"},
      {"-ovc lavc -lavcopts vcodec=h264:vcrf=52:acodec=aac -oac lavc", "vcrf"},
      {"-ovc lavc -lavcopts vcodec=av1:vcrf=64:acodec=aac -oac lavc -of lavf -lavfopts "
       "format=matroska", "vcrf"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:vcrf=20:acodec=aac -oac lavc", "vcrf"},
      {"-ovc lavc -lavcopts vcodec=h264:vcrf=20:vbitrate=900:acodec=aac -oac lavc", "vbitrate"},
      {"-ovc lavc -lavcopts vcodec=h264:vpreset=fastest:acodec=aac -oac lavc", "fastest"},
      {"-ovc lavc -lavcopts vcodec=h264:vpreset=5:acodec=aac -oac lavc", "vpreset"},
      {"-ovc lavc -lavcopts vcodec=av1:vpreset=14:acodec=aac -oac lavc -of lavf -lavfopts "
       "format=mp4", "vpreset"},
      {"-ovc lavc -lavcopts vcodec=vp9:vpreset=medium:acodec=opus -oac lavc -srate 48000 "
       "-channels 2 -of lavf -lavfopts format=webm", "vpreset"},
      {"-ovc lavc -lavcopts vcodec=mpeg4:vpreset=fast:acodec=aac -oac lavc", "vpreset"},
      {"-ovc lavc -lavcopts vcodec=h264:acodec=aac -oac lavc -of lavf -lavfopts format=webm",
       "webm"},
      {"-ovc lavc -lavcopts vcodec=vp9:acodec=aac -oac lavc -of lavf -lavfopts format=webm",
       "opus"},
      {"-ovc lavc -lavcopts vcodec=vp9:acodec=opus -oac lavc -srate 44100 -channels 2 "
       "-of lavf -lavfopts format=webm", "-srate"},
      {"-ovc lavc -lavcopts vcodec=vp9:acodec=opus -oac lavc -srate 48000 "
       "-of lavf -lavfopts format=webm", "-channels"},
      {"-ovc lavc -lavcopts vcodec=hevc:acodec=mp3 -oac lavc -of avi", "hevc"},
      {v + "-of lavf -lavfopts format=mkv", "mkv"},
  };
  for (const Case& c : cases) {
    EncodePlan plan;
    std::string error;
    EXPECT_FALSE(TranslateTemplate(Words(c.words), plan, error)) << c.words;
    // A refusal alone is not enough. The fragment makes sure the row fails for its own reason and
    // that the user is told which word to correct.
    EXPECT_NE(error.find(c.inError), std::string::npos) << c.words << "\n -> " << error;
  }
}

// One request object is used for all the calls, so each of them must also clear what the one
// before it has set.
TEST(ParseRequestTest, ReadsTheWindowsCommandLine) {
  VaduRequest r;
  std::string error;
  // The two raw strings join into one line. Its doubled spaces must not yield empty words, and -of
  // mpeg belongs to the template although it stands in the second string.
  ASSERT_TRUE(ParseRequest(
      Words(R"( -sfm My_Tool "/v/trip \"one\".mpg" -ss 120.5 -endpos 30.0  -ovc copy -oac copy)"
            R"(  -of mpeg -o "/out/trip_clip4.mpg")"),
      r, error))
      << error;
  EXPECT_EQ(r.regionName, "My_Tool");
  EXPECT_EQ(r.input, "/v/trip \"one\".mpg");
  EXPECT_DOUBLE_EQ(r.startSeconds, 120.5);
  EXPECT_DOUBLE_EQ(r.lengthSeconds, 30.0);
  EXPECT_EQ(r.sizeLimitMiB, 0u);
  // The template is what remains, in its order, once the region, the input and the wrapper's
  // options with their values are taken out.
  EXPECT_EQ(r.templateWords, Words("-ovc copy -oac copy -of mpeg"));
  EXPECT_EQ(r.output, "/out/trip_clip4.mpg");

  ASSERT_TRUE(ParseRequest(Words("-sfm R -in.avi -ss 0.0 -endpos 700mb -ovc copy -o out"), r,
                           error))
      << error;
  EXPECT_EQ(r.input, "-in.avi");  // the word after the region name, whatever it looks like
  EXPECT_EQ(r.sizeLimitMiB, 700u);
  // -endpos gives either seconds or, with mb, a size, and the one not given is zero. The 30
  // seconds of the first call would show up here if they were not cleared.
  EXPECT_EQ(r.lengthSeconds, 0.0);
  EXPECT_EQ(r.cut, "");

  for (const char* cut : {"keyframe", "exact"}) {
    ASSERT_TRUE(ParseRequest(Words(std::string("-sfm R in -ss 1 -endpos 2 -cut ") + cut +
                                   " -ovc copy -oac copy -o out"),
                             r, error))
        << error;
    EXPECT_EQ(r.cut, cut);
    // Neither -cut nor its value may stay among the template words, as TranslateTemplate would
    // refuse them.
    EXPECT_EQ(r.templateWords, Words("-ovc copy -oac copy"));
  }
  // Zero stands for "not stated". It cannot be asked for, since -threads 0 is refused below.
  EXPECT_EQ(r.decodeThreads, 0);

  // Clips encoded at once give the decoder its share of the cores, after the output too.
  ASSERT_TRUE(ParseRequest(Words("-sfm R in -ss 1 -endpos 2 -ovc copy -o out -threads 2"), r,
                           error))
      << error;
  EXPECT_EQ(r.decodeThreads, 2);
  EXPECT_EQ(r.templateWords, Words("-ovc copy"));
  // Without -taken another name is allowed, the same as with -taken number.
  EXPECT_TRUE(r.otherNameAllowed);

  // A unit run on its own keeps its clip's name or fails.
  for (const auto& [taken, allowed] : {std::pair{"fail", false}, std::pair{"number", true}}) {
    // The pair with fail comes first, so number has to turn the answer back to true in the same
    // object.
    ASSERT_TRUE(ParseRequest(
        Words(std::string("-sfm R in -ss 1 -endpos 2 -taken ") + taken + " -ovc copy -o out"), r,
        error))
        << error;
    EXPECT_EQ(r.otherNameAllowed, allowed) << taken;
    EXPECT_EQ(r.templateWords, Words("-ovc copy"));
  }
}

// A template value equal to one of the wrapper's options stays with its option.
TEST(ParseRequestTest, TemplateValuesAreNotTakenForWrapperOptions) {
  VaduRequest r;
  std::string error;
  // The parser has to know that -ffourcc takes a value: the first -o is that value and only the
  // second names the output. Whether -o makes sense as a code is not judged here but when the
  // template is translated.
  ASSERT_TRUE(ParseRequest(Words("-sfm R in -ss 1 -endpos 2 -ffourcc -o -o out"), r, error));
  EXPECT_EQ(r.templateWords, Words("-ffourcc -o"));
  EXPECT_EQ(r.output, "out");
}

TEST(ParseRequestTest, RefusesUnusableCommandLines) {
  struct Case {
    const char* line;
    const char* inError;
  };
  // Numbers must be plain digits: 1e3 and nan are refused although C's strtod would read both.
  // 99999999999mb tests a size that does not fit in 32 bits. The word after the region may start
  // with a dash, as -in.avi does above, yet -ss in that place gives an error about the input. An
  // option given twice is refused even when both values are the same.
  const Case cases[] = {
      {"in.avi -ss 1 -endpos 2 -o out", "-sfm"},
      {"-sfm R -ss 1 -endpos 2 -o out", "input"},
      {"-sfm R", "input"},
      {"-sfm R in -ss 1 -o out", "-endpos"},
      {"-sfm R in -ss 1 -endpos 2", "-o"},
      {"-sfm R in -ss 1 -endpos 2 -o", "-o"},
      {"-sfm R in -ss 1 -ss 2 -endpos 2 -o out", "twice"},
      {"-sfm R in -ss -1 -endpos 2 -o out", "-ss"},
      {"-sfm R in -ss 1e3 -endpos 2 -o out", "-ss"},
      {"-sfm R in -ss nan -endpos 2 -o out", "-ss"},
      {"-sfm R in -ss 1 -endpos 0.0 -o out", "-endpos"},
      {"-sfm R in -ss 1 -endpos 10x -o out", "-endpos"},
      {"-sfm R in -ss 1 -endpos mb -o out", "-endpos"},
      {"-sfm R in -ss 1 -endpos 0mb -o out", "-endpos"},
      {"-sfm R in -ss 1 -endpos -5mb -o out", "-endpos"},
      {"-sfm R in -ss 1 -endpos 99999999999mb -o out", "-endpos"},
      {"-sfm R in -ss 1 -endpos 2 -cut fast -o out", "-cut fast"},
      {"-sfm R in -ss 1 -endpos 2 -cut -o out", "-cut"},
      {"-sfm R in -ss 1 -endpos 2 -cut exact -cut exact -o out", "twice"},
      {"-sfm R in -ss 1 -endpos 2 -threads 0 -o out", "-threads 0"},
      {"-sfm R in -ss 1 -endpos 2 -threads 65 -o out", "-threads 65"},
      {"-sfm R in -ss 1 -endpos 2 -threads 2x -o out", "-threads 2x"},
      {"-sfm R in -ss 1 -endpos 2 -threads 1 -threads 1 -o out", "twice"},
      {"-sfm R in -ss 1 -endpos 2 -taken rename -o out", "-taken rename"},
      {"-sfm R in -ss 1 -endpos 2 -taken fail -taken fail -o out", "twice"},
  };
  for (const Case& c : cases) {
    // A new request and error text for each row, so a message left by the row before cannot
    // satisfy the check.
    VaduRequest r;
    std::string error;
    EXPECT_FALSE(ParseRequest(Words(c.line), r, error)) << c.line;
    EXPECT_NE(error.find(c.inError), std::string::npos) << c.line << "\n -> " << error;
  }
}

}  // namespace
}  // namespace quillet::tools
