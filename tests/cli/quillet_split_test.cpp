// SPDX-License-Identifier: GPL-3.0-or-later
// quillet-split end to end on videos made for the test: the modes, a batch, --json, the exit
// statuses and a stop by Ctrl+C; and a window's job running beside it under the same name.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>

#include "app/app_names.h"
#include "core/database_key.h"
#include "core/json_text.h"
#include "core/profile_database.h"
#include "child_process.h"
#include "engine/job_record.h"
#include "media/media_probe.h"
#include "engine/progress_display.h"
#include "engine/split_job.h"
#include "engine/tool_runner.h"
#include "fake_reporter.h"
#include "frame_verifier.h"
#include "numbered_media.h"
#include "platform/file_io.h"
#include "run_program.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using testing::RunCapture;

// Above what the program writes for itself (its plain profile database), below a clip.
constexpr rlim_t kFileSizeLimit = 512 * 1024;
using testing::TempFolder;

// One line of --json output, flat: keys to their raw values (strings without quotes).
using JsonLine = std::map<std::string, std::string>;

// Reads just enough JSON for flat lines: {"type":"clip","bytes":42} gives type = clip and bytes =
// 42. It stops at the first thing that is not a quoted key followed by a colon and returns the
// fields read so far.
JsonLine ParseJsonLine(const std::string& line) {
  JsonLine fields;
  std::size_t i = 0;
  // Commas and braces are passed over like blanks, since there is no nesting to keep track of.
  auto skip = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '{' || line[i] == '}'))
      ++i;
  };
  // Expects `i` on the opening quote and leaves it just past the closing one, where the colon,
  // comma or brace follows.
  auto string = [&] {
    std::string out;
    ++i;  // opening quote
    while (i < line.size() && line[i] != '"') {
      if (line[i] == '\\' && i + 1 < line.size()) {
        ++i;
        // An escaped n becomes a line break; for other escapes the character after the backslash
        // is kept, which covers quotes and backslashes.
        out += line[i] == 'n' ? '\n' : line[i];
      } else {
        out += line[i];
      }
      ++i;
    }
    ++i;
    return out;
  };
  while (true) {
    skip();
    if (i >= line.size() || line[i] != '"') break;
    const std::string key = string();
    if (i >= line.size() || line[i] != ':') break;
    ++i;
    if (line[i] == '"') {
      fields[key] = string();
    } else {
      // Numbers and words such as true are kept as raw text up to the next comma or brace. If
      // neither follows, `i` becomes npos and the loop ends in the next round.
      const std::size_t end = line.find_first_of(",}", i);
      fields[key] = line.substr(i, end - i);
      i = end;
    }
  }
  return fields;
}

// The lines of `out` whose "type" is `type`, in the order they were printed. Along the way every
// non-empty line must begin with a brace, so stray plain text on standard output fails the test.
std::vector<JsonLine> JsonLines(const std::string& out, const std::string& type) {
  std::vector<JsonLine> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    // A last line without a line break runs to the end of the text; substr above limits the
    // oversized length by itself.
    at = end == std::string::npos ? out.size() : end + 1;
    if (line.empty()) continue;
    EXPECT_EQ(line.front(), '{') << line;
    JsonLine parsed = ParseJsonLine(line);
    if (parsed["type"] == type) lines.push_back(parsed);
  }
  return lines;
}

// argv and envp for a program started by hand (posix_spawn, fork and exec), with the
// strings they point into; the environment is ours with `extra` in front.
struct SpawnVectors {
  SpawnVectors(std::vector<std::string> arguments, std::vector<std::string> extra)
      : args(std::move(arguments)), env(std::move(extra)) {
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

class QuilletSplitTest : public ::testing::Test {
 protected:
  // Makes v0, v1 and v2 of 4, 5 and 6 seconds, with sound. At 25 pictures a second, a group length
  // of 25 puts key frames no more than a second apart.
  static void SetUpTestSuite() {
    media_ = new TempFolder;
    for (int i = 0; i < 3; ++i) {
      const std::string path = media_->File("v" + std::to_string(i) + ".mp4");
      const auto made = RunCapture(
          {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
           "testsrc2=size=160x120:rate=25:duration=" + std::to_string(4 + i), "-f", "lavfi",
           "-i", "sine=frequency=440:duration=" + std::to_string(4 + i), "-c:v", "libx264",
           "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac",
           "-shortest", path});
      ASSERT_EQ(made.exitStatus, 0) << made.err;
    }
    // The name promises a video, but the content is a run of one letter, so probing it has to
    // fail.
    media_->Write("damaged.mp4", std::string(4096, 'x'));
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  void SetUp() override {
    // Every working file of the program stays in this test's folder.
    ::mkdir(temp_.File("run").c_str(), 0700);
    ::mkdir(temp_.File("tmp").c_str(), 0700);
    ::mkdir(out_.c_str(), 0700);
  }

  // Points the program's runtime and temporary folders into this test's folder. A test that starts
  // the child itself must pass this too.
  std::vector<std::string> Environment() const {
    return {"XDG_RUNTIME_DIR=" + temp_.File("run"), "TMPDIR=" + temp_.File("tmp")};
  }

  // Runs quillet-split to its end and returns both streams and the exit status. It starts the
  // child itself rather than through RunCapture so that it can pass Environment().
  testing::RunOutput Split(std::vector<std::string> args) {
    args.insert(args.begin(), QUILLET_RUNTIME_DIR "quillet-split");
    testing::RunOutput result;
    tools::ChildProcess child;
    std::string error;
    if (!child.Start(args, Environment(), error)) {
      // ASSERT_ macros work only in functions returning void, so the failure is recorded by hand
      // and an empty result returned.
      ADD_FAILURE() << error;
      return result;
    }
    // Both streams are emptied before waiting; a child blocked on a full pipe would never exit.
    while (child.Poll(1000, [&](tools::ChildProcess::Stream s, std::string_view line) {
      (s == tools::ChildProcess::kStdout ? result.out : result.err).append(line).append("\n");
    })) {
    }
    result.exitStatus = child.Wait();
    return result;
  }

  std::vector<std::string> OutputFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(out_)) {
      files.push_back(entry.path().string());
    }
    // Directory order is unspecified. Sorting makes the list comparable and, for the tests that
    // join the clips' pictures, puts the clips in playing order.
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::string Video(int i) { return media_->File("v" + std::to_string(i) + ".mp4"); }

  // 30 s of 320x240 video: re-encoded at the first quality entry, long enough to be caught
  // while its clip is written.
  std::string SlowVideo() {
    const std::string slow = temp_.File("slow.mp4");
    const auto made = RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc2=size=320x240:rate=25:duration=30", "-c:v", "libx264",
                                  "-preset", "ultrafast", "-pix_fmt", "yuv420p", slow});
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    return slow;
  }

  // Runs quillet-split with `args` and calls `atWork` on every poll once the encoder has
  // reported progress (the clip is being written) until it returns true. The exit status and
  // the standard output.
  std::pair<int, std::string> SplitInterrupted(const std::vector<std::string>& args,
                                               const std::function<bool(tools::ChildProcess&)>& atWork) {
    std::vector<std::string> argv = {QUILLET_RUNTIME_DIR "quillet-split"};
    argv.insert(argv.end(), args.begin(), args.end());
    tools::ChildProcess child;
    std::string error;
    if (!child.Start(argv, Environment(), error)) {
      ADD_FAILURE() << error;
      return {-1, {}};
    }
    std::string out;
    bool done = false;
    while (child.Poll(100, [&](tools::ChildProcess::Stream s, std::string_view line) {
      if (s == tools::ChildProcess::kStdout) out.append(line).append("\n");
    })) {
      if (!done && out.find("\"type\":\"progress\"") != std::string::npos) done = atWork(child);
    }
    EXPECT_TRUE(done) << "never caught at work";
    return {child.Wait(), out};
  }

  // A 4 s H.264 video whose every frame shows its number, for the frame verifier; empty
  // (with a failure) when it cannot be made.
  std::string NumberedVideo(const std::string& name) {
    testing::NumberedSource numbered = testing::StandardSources().front();
    numbered.name = name;
    const std::string path = temp_.File(name);
    std::string error;
    if (testing::MakeNumberedSource(numbered, path, error)) return path;
    ADD_FAILURE() << error;
    return {};
  }

  static inline TempFolder* media_ = nullptr;
  TempFolder temp_;
  // Initialised from temp_, so it must stay declared after it.
  std::string out_ = temp_.File("out/");
};

TEST_F(QuilletSplitTest, EachModeMakesItsClips) {
  struct Case {
    std::vector<std::string> mode;
    std::size_t clips;
  } cases[] = {
      {{}, 1},
      {{"--clips", "3"}, 3},
      {{"--every", "2"}, 2},                              // 4 s in 2 s pieces
      {{"--start", "1", "--end", "00:00:03.5", "--every", "1"}, 3},  // 1.0 .. 3.5: 3 clips
      {{"--every=1.5"}, 3},                               // 1.5, 1.5 and the last 1 s
      // The whole small file fits; 3 MB, since this profile's rate needs at least 2.
      {{"--every-mb", "3"}, 1},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(out_);
    std::vector<std::string> args = c.mode;
    args.insert(args.end(), {"--profile", "generic-mp4-h264", "--json", "-o", out_, Video(0)});
    const auto run = Split(args);
    SCOPED_TRACE(::testing::PrintToString(c.mode) + run.err);
    EXPECT_EQ(run.exitStatus, 0);
    const auto clips = JsonLines(run.out, "clip");
    ASSERT_EQ(clips.size(), c.clips);
    std::vector<std::string> reported;
    std::set<std::string> indexes;  // clips made at once report in the order they end
    for (const auto& clip : clips) {
      EXPECT_EQ(clip.at("schema"), "1");
      indexes.insert(clip.at("index"));
      reported.push_back(clip.at("path"));
      EXPECT_GT(std::stoll(clip.at("bytes")), 0);
      EXPECT_LT(std::stod(clip.at("start")), std::stod(clip.at("end")));
    }
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(OutputFiles(), reported);
    EXPECT_EQ(indexes.size(), clips.size());
    EXPECT_TRUE(indexes.count("0") && indexes.count(std::to_string(clips.size() - 1)));
    const auto summary = JsonLines(run.out, "summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].at("status"), "0");
  }
}

TEST_F(QuilletSplitTest, ABatchOfThreeWithOneSummary) {
  const auto run = Split({"--clips", "2", "--profile", "generic-mp4-h264", "--json", "-o", out_,
                          Video(0), Video(1), Video(2)});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(JsonLines(run.out, "clip").size(), 6u);
  EXPECT_EQ(JsonLines(run.out, "file").size(), 3u);
  const auto summary = JsonLines(run.out, "summary");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].at("files"), "3");
  EXPECT_EQ(summary[0].at("done"), "3");
  EXPECT_EQ(summary[0].at("clips"), "6");
  // Six separate files also show that clips of different videos did not overwrite one another.
  EXPECT_EQ(OutputFiles().size(), 6u);
  EXPECT_FALSE(JsonLines(run.out, "progress").empty());
}

TEST_F(QuilletSplitTest, ExitStatusSaysWhatHappened) {
  // Nothing writes to this pipe: reading it would wait for ever.
  const std::string fifo = temp_.File("pipe.mp4");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says = "";
  } cases[] = {
      {"damaged input", {"--json", "-o", out_, media_->File("damaged.mp4")}, 1},
      {"one damaged in a batch", {"-o", out_, Video(0), media_->File("damaged.mp4")}, 1},
      {"missing file", {"-o", out_, media_->File("none.mp4")}, 1, "No such file or directory"},
      {"a pipe", {"-o", out_, fifo}, 1, "it is a pipe, not a video file"},
      {"a folder", {"-o", out_, media_->path()}, 1, "it is a folder, not a video file"},
      {"a device", {"-o", out_, "/dev/zero"}, 1, "it is a device, not a video file"},
      {"unknown profile", {"--profile", "no-such", Video(0)}, 1},
      {"choice out of its list", {"--profile", "generic-mp4-h264", "--set", "aspect=99", Video(0)}, 1},
      {"bad usage", {"--clips"}, 64, "--clips needs a value"},
      {"a value where none goes", {"--json=1", Video(0)}, 64, "--json takes no value"},
      {"help", {"--help"}, 0},
  };
  for (const auto& c : cases) {
    const auto run = Split(c.args);
    EXPECT_EQ(run.exitStatus, c.status) << c.name << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << "\n" << run.err;
  }
}

TEST_F(QuilletSplitTest, ListsTheShownProfiles) {
  const auto run = Split({"--list-profiles", "--json"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::map<std::string, JsonLine> byName;
  std::size_t at = 0;
  while (at < run.out.size()) {
    const std::size_t end = run.out.find('\n', at);
    JsonLine line = ParseJsonLine(run.out.substr(at, end - at));
    at = end == std::string::npos ? run.out.size() : end + 1;
    byName[line["short_name"]] = line;
  }
  ASSERT_TRUE(byName.count("generic-original"));
  EXPECT_EQ(byName["generic-original"]["group"], "Generic");
  EXPECT_FALSE(byName["generic-original"]["name"].empty());

  // What each --set index means: every key's entries, numbered from 0; the last one listed is
  // one --set takes.
  const auto choices = Split({"--list-choices=generic-mp4-h264"});
  ASSERT_EQ(choices.exitStatus, 0) << choices.err;
  std::map<std::string, int> entries;
  std::istringstream lines(choices.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('='), tab = line.find('\t');
    ASSERT_TRUE(eq != std::string::npos && tab != std::string::npos && tab > eq) << line;
    const std::string key = line.substr(0, eq);
    EXPECT_EQ(line.substr(eq + 1, tab - eq - 1), std::to_string(entries[key]++)) << line;
  }
  ASSERT_GT(entries["video-size"], 1) << choices.out;
  const auto last = Split({"--profile", "generic-mp4-h264", "--set",
                           "video-size=" + std::to_string(entries["video-size"] - 1), "--end",
                           "0.5", "-o", out_, Video(0)});
  EXPECT_EQ(last.exitStatus, 0) << last.err;
  EXPECT_EQ(Split({"--list-choices", "no-such"}).exitStatus, 1);

  const auto version = Split({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out.rfind("quillet-split ", 0), 0u) << version.out;
}

// The pictures of frame `index` of `path`, as 32x24 grey bytes.
std::string FramePixels(const std::string& path, int index) {
  const auto run = RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf",
                               "select=eq(n\\," + std::to_string(index) +
                                   "),scale=32:24,format=gray",
                               "-frames:v", "1", "-f", "rawvideo", "-"});
  return run.out;
}

double MeanDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 255.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
  }
  return sum / static_cast<double>(a.size());
}

TEST_F(QuilletSplitTest, SplitAtScenesMakesAClipBetweenEachTwoChanges) {
  // Hard cuts between three patterns at frames 50 and 100 of 150.
  const std::string source = temp_.File("scenes.mp4");
  const auto made = RunCapture(
      {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=s=160x120:r=25:d=2", "-f", "lavfi", "-i", "smptebars=s=160x120:r=25:d=2", "-f",
       "lavfi", "-i", "mandelbrot=s=160x120:r=25,trim=duration=2", "-filter_complex",
       "[0][1][2]concat=n=3:v=1:a=0[v]", "-map", "[v]", "-c:v", "libx264", "-preset",
       "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", source});
  ASSERT_EQ(made.exitStatus, 0) << made.err;

  const auto listed = Split({"--split-at", "scenes", "--list-cut-points", "--json", source});
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  const auto points = JsonLines(listed.out, "cut_point");
  ASSERT_EQ(points.size(), 2u) << listed.out;
  EXPECT_EQ(points[0].at("kind"), "scene");
  EXPECT_NEAR(std::stod(points[0].at("time")), 2.0, 1e-3);
  EXPECT_NEAR(std::stod(points[1].at("time")), 4.0, 1e-3);
  EXPECT_TRUE(OutputFiles().empty()) << "listing cuts nothing";

  const auto cut = Split({"--split-at=scenes:min-scene=1", "--profile", "generic-mp4-h264",
                          "--json", "-o", out_, source});
  ASSERT_EQ(cut.exitStatus, 0) << cut.err;
  const std::vector<std::string> clips = OutputFiles();
  ASSERT_EQ(clips.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(clips[static_cast<std::size_t>(k)]);
    const std::string& clip = clips[static_cast<std::size_t>(k)];
    const auto frames = RunCapture({"ffprobe", "-v", "error", "-count_frames", "-select_streams",
                                    "v:0", "-show_entries", "stream=nb_read_frames", "-of",
                                    "csv=p=0", clip});
    EXPECT_EQ(std::stoi(frames.out), 50);
    // Each clip begins on its scene's first picture, not on the last one of the scene before.
    const std::string first = FramePixels(clip, 0);
    EXPECT_LT(MeanDifference(first, FramePixels(source, 50 * k)), 8.0);
    if (k > 0) {
      EXPECT_GT(MeanDifference(first, FramePixels(source, 50 * k - 1)), 20.0);
    }
  }

  // A point search that cannot be made says why; --split-at combines with no other mode.
  const auto noSound = Split({"--split-at", "silence", "--list-cut-points", source});
  EXPECT_EQ(noSound.exitStatus, 1);
  EXPECT_NE(noSound.err.find("no sound"), std::string::npos) << noSound.err;
  EXPECT_EQ(Split({"--split-at", "scenes", "--clips", "2", source}).exitStatus, 64);
  EXPECT_EQ(Split({"--split-at", "faces", source}).exitStatus, 64);
}

TEST_F(QuilletSplitTest, SegmentsInAnyOrderMakeClipsOfExactlyTheirFrames) {
  const std::string source = NumberedVideo("numbered.mp4");
  ASSERT_FALSE(source.empty());

  // Out of order, the second named, the first cut further into two clips: frames 50..74
  // (2.0-3.0 s) in clips of 13 and 12 frames, then frames 10..29 (0.4-1.2 s).
  const auto run = Split({"--segment", "2-3", "--segment=0.4-1.2=Intro/Part", "--clips", "2",
                          "--profile", "generic-mp4-h264", "--json", "-o", out_, source});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  struct Expected {
    const char* name;
    int first, last;
  };
  const Expected expected[] = {{"numbered_clip0.mp4", 50, 62},
                               {"numbered_clip1.mp4", 63, 74},
                               {"numbered_Intro_Part_clip0.mp4", 10, 19},
                               {"numbered_Intro_Part_clip1.mp4", 20, 29}};
  std::vector<std::string> names;
  for (const std::string& file : OutputFiles()) {
    names.push_back(std::filesystem::path(file).filename().string());
  }
  ASSERT_EQ(names.size(), 4u) << ::testing::PrintToString(names);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const testing::ClipReport clip = testing::VerifyClip(out_ + e.name);
    ASSERT_TRUE(clip.readable) << clip.error;
    EXPECT_EQ(clip.firstFrame, e.first) << clip.Summary();
    EXPECT_EQ(clip.lastFrame, e.last) << clip.Summary();
    EXPECT_EQ(clip.missing + clip.repeated + clip.foreign + clip.outOfOrder, 0) << clip.Summary();
  }

  // The planned cuts written in each format and read back plan the very same cuts.
  for (const char* extension : {".csv", ".txt", ".xml"}) {
    SCOPED_TRACE(extension);
    const std::string list = temp_.File(std::string("cuts") + extension);
    const auto exported = Split({"--segment", "0.4-1.2=Intro", "--segment", "2-3=Middle",
                                 "--export-cuts", list, source});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(list, text));
    if (std::string(extension) == ".xml") {
      EXPECT_NE(text.find("<ChapterString>Middle</ChapterString>"), std::string::npos) << text;
      // mkvmerge takes it as the chapters of a file.
      const auto merged = RunCapture({"mkvmerge", "-q", "-o", temp_.File("chaptered.mkv"),
                                      "--chapters", list, source});
      EXPECT_LT(merged.exitStatus, 2) << merged.out << merged.err;
      continue;
    }
    const std::string again = temp_.File(std::string("again") + extension);
    const auto reread =
        Split({"--segments-from", list, "--export-cuts", again, source});
    ASSERT_EQ(reread.exitStatus, 0) << reread.err;
    std::string textAgain;
    ASSERT_TRUE(platform::ReadWholeFile(again, textAgain));
    EXPECT_EQ(textAgain, text);
    EXPECT_NE(text.find("Middle"), std::string::npos) << text;
  }

  // A list with a bad line is refused with its number, and nothing is cut; an existing file
  // is not written over.
  const std::string bad = temp_.Write("bad.csv", "start,end,name\n1,2,a\n1.5,3,b\n");
  std::filesystem::remove_all(out_);
  const auto refused = Split({"--segments-from", bad, "-o", out_, source});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_NE(refused.err.find("line 3: it overlaps line 2"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(out_));
  const std::string taken = temp_.Write("taken.csv", "mine");
  EXPECT_EQ(Split({"--segment", "1-2", "--export-cuts", taken, source}).exitStatus, 1);
  std::string kept;
  ASSERT_TRUE(platform::ReadWholeFile(taken, kept));
  EXPECT_EQ(kept, "mine");
  EXPECT_EQ(Split({"--segment", "1-2", "--every-mb", "5", source}).exitStatus, 64);
  EXPECT_EQ(Split({"--segment", "2-1", source}).exitStatus, 64);
}

TEST_F(QuilletSplitTest, JoinedSegmentsHoldTheirFramesInTheirOrder) {
  const std::string source = NumberedVideo("numbered.mp4");
  ASSERT_FALSE(source.empty());
  // Out of order: frames 50..74, then 10..29, then 80..89.
  std::vector<int> expected;
  for (const auto& [first, last] : {std::pair{50, 74}, std::pair{10, 29}, std::pair{80, 89}}) {
    for (int f = first; f <= last; ++f) expected.push_back(f);
  }
  struct Case {
    std::vector<std::string> output;
    const char* joined;
  };
  const Case cases[] = {
      {{"--profile", "generic-original", "--cut", "exact"}, "numbered_joined.mp4"},
      {{"--profile", "generic-mp4-h264"}, "numbered_joined.mp4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output[1]);
    std::filesystem::remove_all(out_);
    std::vector<std::string> args = {"--segment", "2-3",   "--segment", "0.4-1.2=Intro",
                                     "--segment", "3.2-3.6", "--join",  "--json",
                                     "-o",        out_};
    args.insert(args.end(), c.output.begin(), c.output.end());
    args.push_back(source);
    const auto run = Split(args);
    ASSERT_EQ(run.exitStatus, 0) << run.err << run.out;
    // One file, told of as the one clip: the segments' clips are gone.
    ASSERT_EQ(OutputFiles(), (std::vector<std::string>{out_ + c.joined}));
    EXPECT_NE(run.out.find(std::string("\"path\":\"") + out_ + c.joined), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"clips\":1}"), std::string::npos) << run.out;
    const testing::ClipReport clip = testing::VerifyClip(out_ + c.joined);
    ASSERT_TRUE(clip.readable) << clip.error;
    std::vector<int> shown;
    for (const testing::DecodedFrame& frame : clip.frames) shown.push_back(frame.index);
    EXPECT_EQ(shown, expected) << clip.Summary();
    EXPECT_EQ(clip.decodeErrors, 0) << clip.decoderLog;
  }
  // A join needs segments, and every clip of the job at once.
  EXPECT_EQ(Split({"--join", "--clips", "2", source}).exitStatus, 64);
  EXPECT_EQ(Split({"--plan", "--segment", "1-2", "--segment", "2-3", "--join", source}).exitStatus,
            64);
}

TEST_F(QuilletSplitTest, AnExactCutSaysBeforehandWhichClipsItEncodesAgainWhole) {
  // Groups of 2 s: an exact cut copies from one group's start to the next.
  const std::string source = temp_.File("groups.mp4");
  const auto made = RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=160x120:rate=25:duration=6", "-c:v", "libx264",
                                "-g", "50", "-keyint_min", "50", "-sc_threshold", "0",
                                "-pix_fmt", "yuv420p", source});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  struct Case {
    const char* every;
    const char* said;  // empty: nothing said
  };
  const Case cases[] = {
      {"3", ""},
      {"2.5", "encodes clips 2, 3 again whole"},
      {"1", "encodes every clip again whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.every);
    std::filesystem::remove_all(out_);
    const auto run = Split({"--profile", "generic-original", "--cut", "exact", "--every",
                            c.every, "--json", "-o", out_, source});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const bool said = run.out.find("again whole") != std::string::npos;
    EXPECT_EQ(said, *c.said != '\0') << run.out;
    if (*c.said != '\0') {
      EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
      // Before the first clip is made.
      EXPECT_LT(run.out.find("again whole"), run.out.find("\"type\":\"clip\"")) << run.out;
    }
  }
}

TEST_F(QuilletSplitTest, AtChaptersMakesAClipPerChapterNamedAfterIt) {
  const std::string plain = NumberedVideo("plain.mp4");
  ASSERT_FALSE(plain.empty());
  // Chapters at 0, 1.2 and 2.6 s of the 4 s: frames 0..29, 30..64 and 65..99.
  const std::string chapters = temp_.Write(
      "chapters.txt",
      ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1200\ntitle=Opening\n"
      "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1200\nEND=2600\ntitle=The middle\n"
      "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2600\nEND=4000\ntitle=End/Credits\n");
  const std::string source = temp_.File("chaptered.mkv");
  const auto made = RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", plain, "-i",
                                chapters, "-map", "0", "-map_chapters", "1", "-c", "copy", source});
  ASSERT_EQ(made.exitStatus, 0) << made.err;

  struct Expected {
    const char* name;
    int first, last;
  };
  struct Case {
    std::string choice;
    std::vector<Expected> clips;
  };
  const Case cases[] = {
      {"--at-chapters",
       {{"chaptered_End_Credits.mp4", 65, 99},
        {"chaptered_Opening.mp4", 0, 29},
        {"chaptered_The middle.mp4", 30, 64}}},
      {"--at-chapters=2-3",
       {{"chaptered_End_Credits.mp4", 65, 99}, {"chaptered_The middle.mp4", 30, 64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    std::filesystem::remove_all(out_);
    const auto run = Split({c.choice, "--profile", "generic-mp4-h264", "-o", out_, source});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> files = OutputFiles();
    ASSERT_EQ(files.size(), c.clips.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(std::filesystem::path(files[i]).filename(), c.clips[i].name);
      const testing::ClipReport clip = testing::VerifyClip(files[i]);
      EXPECT_EQ(clip.firstFrame, c.clips[i].first) << clip.Summary();
      EXPECT_EQ(clip.lastFrame, c.clips[i].last) << clip.Summary();
      EXPECT_EQ(clip.missing + clip.repeated + clip.foreign, 0) << clip.Summary();
    }
  }
  const auto tooMany = Split({"--at-chapters=2-5", source});
  EXPECT_EQ(tooMany.exitStatus, 1);
  EXPECT_NE(tooMany.err.find("it has 3 chapters"), std::string::npos) << tooMany.err;
  const auto none = Split({"--at-chapters", plain});
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_NE(none.err.find("no chapters"), std::string::npos) << none.err;
  EXPECT_EQ(Split({"--at-chapters", "--segment", "1-2", source}).exitStatus, 64);
}

TEST_F(QuilletSplitTest, AnExactCutThatCannotBeDoneFailsWhenNamedAndFallsBackOtherwise) {
  // MPEG-1 pictures: the exact cut does not encode them again.
  const std::string old = temp_.File("old.mpg");
  const auto made = RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=160x120:rate=25:duration=2", "-c:v",
                                "mpeg1video", "-g", "10", old});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  struct Case {
    std::vector<std::string> cut;
    int status;
    // Naming --cut exact makes the impossible cut an error with no clip; without it, the same
    // video gives both clips at key frames.
    std::size_t clips;
    const char* says;
  } cases[] = {
      {{"--cut", "exact"}, 1, 0, "cannot be cut exactly: its mpeg1video pictures"},
      {{}, 0, 2, "The clips are cut at key frames instead."},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(out_);
    std::vector<std::string> args = c.cut;
    args.insert(args.end(), {"--clips", "2", "--profile", "generic-original", "--json", "-o",
                             out_, old});
    const auto run = Split(args);
    SCOPED_TRACE(::testing::PrintToString(c.cut) + run.err);
    EXPECT_EQ(run.exitStatus, c.status);
    // The one line that says it, before any clip (then "Mission complete!" when done).
    const auto messages = JsonLines(run.out, "message");
    // The run that falls back prints its notice and the closing message; the refused one prints
    // the refusal alone.
    ASSERT_EQ(messages.size(), c.status == 0 ? 2u : 1u) << run.out;
    EXPECT_NE(messages[0].at("text").find(c.says), std::string::npos) << messages[0].at("text");
    EXPECT_EQ(JsonLines(run.out, "clip").size(), c.clips);
    std::error_code ignored;
    // The folder was removed at the start of the row and a refused run may not create it. Listing
    // a missing folder throws, so this is asked first, in the form that reports through an error
    // code.
    const bool made = std::filesystem::exists(out_, ignored);
    EXPECT_EQ(made ? OutputFiles().size() : 0u, c.clips);
  }
}

// Together 8384 kbit/s is 1,048,000 bytes a second, which leaves 576 of the 1,048,576 bytes of 1
// MB for everything else.
TEST_F(QuilletSplitTest, AMegabyteLimitTooSmallIsRefusedBeforeAnyEncode) {
  // 8000 + 384 kbit/s: one second is more than a 1 MB limit holds beside its container.
  const auto run = Split({"--every-mb", "1", "--profile", "generic-mpeg2", "--json", "-o", out_,
                          Video(0)});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  const auto messages = JsonLines(run.out, "message");
  ASSERT_EQ(messages.size(), 1u) << run.out;
  EXPECT_NE(messages[0].at("text").find("The smallest size that works is 2 MB."),
            std::string::npos)
      << messages[0].at("text");
  EXPECT_TRUE(JsonLines(run.out, "progress").empty()) << "no tool ran";
}

TEST_F(QuilletSplitTest, CtrlCStopsAndRemovesThePartialClip) {
  const auto [status, out] = SplitInterrupted(
      {"--profile", "generic-mp4-h264", "--set", "video-quality=0", "--json", "-o", out_,
       SlowVideo()},
      [](tools::ChildProcess& child) {
        child.Signal(SIGINT);
        return true;
      });
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(OutputFiles().empty()) << "the partial clip is removed";
  const auto summary = JsonLines(out, "summary");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].at("stopped"), "1");
}

// The encoder tool of this test's job, found by the output folder on its command line.
pid_t ToolWritingInto(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command;
    if (!platform::ReadWholeFile(entry.path().string() + "/cmdline", command)) continue;
    // By the program's own name: the folder the build lives in may hold the word as well.
    const std::string program = command.substr(0, command.find('\0'));
    if (std::filesystem::path(program).filename() == "vadu" &&
        command.find(folder) != std::string::npos) {
      return static_cast<pid_t>(std::stol(name));
    }
  }
  return -1;
}

TEST_F(QuilletSplitTest, AToolKilledFromOutsideEndsWithTheRetryStatus) {
  // As a memory or time limit does it: the tool at work, killed.
  const auto [status, out] = SplitInterrupted(
      {"--profile", "generic-mp4-h264", "--set", "video-quality=0", "--jobs", "1", "--json", "-o",
       out_, SlowVideo()},
      [this](tools::ChildProcess&) {
        const pid_t tool = ToolWritingInto(out_);
        return tool > 0 && ::kill(tool, SIGKILL) == 0;
      });
  EXPECT_EQ(status, 75);
  const auto summary = JsonLines(out, "summary");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].at("status"), "75");
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(QuilletSplitTest, NoWorkingFileIsLeftInTheSharedFolders) {
  const auto run = Split({"--clips", "2", "--profile", "generic-mp4-h264", "-o", out_, Video(0)});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The shared temporary folder stays empty; the private one holds no job's folder.
  EXPECT_TRUE(std::filesystem::is_empty(temp_.File("tmp")));
  // Folders may remain, but no file at any depth.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.File("run"))) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
  struct stat info {};
  // The test created run/ only; the program made the folder below it and must keep it to the user
  // alone.
  ASSERT_EQ(::stat(temp_.File("run/quillet").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Every line of --json is valid JSON whatever bytes a file name holds; a name that is not
// UTF-8 carries its exact bytes beside it.
TEST_F(QuilletSplitTest, JsonLinesStayValidForNamesThatAreNotUtf8) {
  const std::string name = "caf\xe9 \xff.mp4";
  const std::string source = temp_.File(name);
  std::filesystem::copy_file(Video(0), source);
  const auto run = Split({"--clips", "2", "--profile", "generic-mp4-h264", "--json", "-o", out_,
                          source});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> clips;
  std::size_t at = 0;
  while (at < run.out.size()) {
    const std::size_t end = run.out.find('\n', at);
    const std::string line = run.out.substr(at, end - at);
    at = end == std::string::npos ? run.out.size() : end + 1;
    nlohmann::json parsed;
    try {
      parsed = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << line;
      continue;
    }
    if (parsed.contains("file")) {
      EXPECT_EQ(parsed["file_hex"], HexBytes(source)) << line;
    }
    if (parsed["type"] == "clip") {
      const std::string hex = parsed["path_hex"];
      std::string path;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        path += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      }
      clips.push_back(path);
    }
  }
  std::sort(clips.begin(), clips.end());
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(OutputFiles(), clips);
}

// A report that cannot be written stops the job: the running tool is stopped, its part is
// removed, and the exit status says the job failed.
TEST_F(QuilletSplitTest, AReportThatCannotBeWrittenEndsTheJob) {
  const struct Case {
    const char* what;
    bool toDevFull;  // else a pipe whose reader goes after the first line
    const char* says;
  } cases[] = {
      {"reader gone", false, "Broken pipe"},
      {"disk full", true, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(out_);
    int report[2] = {-1, -1};
    int out = -1;
    if (c.toDevFull) {
      out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else {
      ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
      out = report[1];
    }
    ASSERT_GE(out, 0);
    const std::string errPath = temp_.File("err.txt");
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<std::string> args = {QUILLET_RUNTIME_DIR "quillet-split", "--clips", "3",
                                     "--jobs", "1", "--profile", "generic-mp4-h264", "--json",
                                     "-o", out_, Video(2)};
    SpawnVectors spawn(args, Environment());
    const std::vector<char*>& argv = spawn.argv;
    const std::vector<char*>& envp = spawn.envp;
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out);
    ::close(err);
    if (!c.toDevFull) {
      // One line, then the reader goes.
      char ch = 0;
      while (::read(report[0], &ch, 1) == 1 && ch != '\n') {
      }
      ::close(report[0]);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const std::string said = testing::ReadWholeFile(errPath);
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("standard output cannot be written (" + std::string(c.says) + ")"),
              std::string::npos)
        << said;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(out_, ignored)) {
      EXPECT_NE(entry.path().filename().string().rfind(".quillet-part-", 0), 0u) << entry.path();
    }
  }
}

// A full disk, made with a file size limit on the job and every program it starts: the
// job fails with the system's reason, and no clip or part of one is left.
TEST_F(QuilletSplitTest, AFullDiskFailsTheJobAndSaysWhy) {
  const std::string big = temp_.File("big.mp4");
  const auto made = RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=640x360:rate=25:duration=8", "-c:v", "libx264",
                                "-preset", "ultrafast", "-pix_fmt", "yuv420p", big});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  ASSERT_GT(std::filesystem::file_size(big), 2u * kFileSizeLimit);
  const struct Case {
    const char* what;
    const char* profile;
  } cases[] = {
      {"copied in the tool", "generic-original"},
      {"encoded by ffmpeg", "generic-mp4-h264"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(out_);
    const std::string errPath = temp_.File("err.txt");
    std::vector<std::string> args = {QUILLET_RUNTIME_DIR "quillet-split", "--profile", c.profile,
                                     "-o", out_, big};
    SpawnVectors spawn(args, Environment());
    const std::vector<char*>& argv = spawn.argv;
    const std::vector<char*>& envp = spawn.envp;
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err, 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      const rlimit limit{kFileSizeLimit, kFileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::dup2(err, 2) < 0) ::_exit(127);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(err);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string said = testing::ReadWholeFile(errPath);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("File size limit exceeded"), std::string::npos) << said;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(out_, ignored)) {
      ADD_FAILURE() << "left behind: " << entry.path();
    }
  }
}

// Two jobs started together into one folder plan the same names; each clip still keeps a
// name of its own, and each job reports the names its clips got.
TEST_F(QuilletSplitTest, TwoJobsIntoOneFolderKeepAllTheirClips) {
  std::vector<std::unique_ptr<tools::ChildProcess>> jobs;
  std::string error;
  for (int i = 0; i < 2; ++i) {
    jobs.push_back(std::make_unique<tools::ChildProcess>());
    ASSERT_TRUE(jobs.back()->Start({QUILLET_RUNTIME_DIR "quillet-split", "--clips", "3",
                                    "--profile", "generic-mp4-h264", "--json", "-o", out_,
                                    Video(0)},
                                   Environment(), error))
        << error;
  }
  std::string out[2];
  for (bool running = true; running;) {
    running = false;
    for (int i = 0; i < 2; ++i) {
      running = jobs[i]->Poll(50, [&](tools::ChildProcess::Stream s, std::string_view line) {
        if (s == tools::ChildProcess::kStdout) out[i].append(line).append("\n");
      }) || running;
    }
  }
  std::vector<std::string> reported;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(jobs[i]->Wait(), 0) << out[i];
    const auto clips = JsonLines(out[i], "clip");
    EXPECT_EQ(clips.size(), 3u) << out[i];
    for (const auto& clip : clips) {
      reported.push_back(clip.at("path"));
      EXPECT_EQ(std::stoll(clip.at("bytes")),
                static_cast<long long>(std::filesystem::file_size(clip.at("path"))));
    }
  }
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(std::adjacent_find(reported.begin(), reported.end()), reported.end())
      << "no clip reported twice";
  EXPECT_EQ(OutputFiles(), reported);
}

// A job as the window runs it (in this process, the real encoder) while the command line
// runs one under the same program name: each tool works on a record of its own.
TEST_F(QuilletSplitTest, WindowJobAndCommandLineJobAtTheSameTime) {
  const AppNames names = ReadAppNames(QUILLET_RUNTIME_DIR "app.ini");
  testing::FakeReporter reporter;
  JobRecord record(names.sharedMemoryName);
  MessagePipe pipe;
  testing::RoundPump pump(pipe, [&] { reporter.EventRound(); });
  ToolRunner runner(reporter, pump, temp_.path());
  ProgressDisplay progress(reporter);
  JobContext ctx{reporter, record, pump, runner, progress, QUILLET_RUNTIME_DIR, temp_.File("run/"),
                 "Quillet", "quillet", "Quillet", "Quillet"};
  SplitJobDriver driver(ctx);
  pump.SetHandler(WM_TOOL_PROGRESS,
                  [&](std::uint32_t kind, std::int64_t value) { progress.OnToolProgress(kind, value); });

  tools::ChildProcess child;
  std::string error;
  const std::string cliOut = temp_.File("cli/");
  ASSERT_TRUE(child.Start({QUILLET_RUNTIME_DIR "quillet-split", "--clips", "3", "--profile",
                           "generic-mp4-h264", "-o", cliOut, Video(2)},
                          Environment(), error))
      << error;

  // The window's job is built from its own table, not the command line's.
  Job job;
  media::MediaFacts facts;
  ASSERT_TRUE(media::ProbeMedia(Video(1), media::kProbeBasic, facts, error)) << error;
  ProfileTable table;
  std::vector<std::string> profileNames;
  ASSERT_EQ(DecodeProfileDatabase(QUILLET_RUNTIME_DIR, temp_.File("run/"), kDatabaseKey,
                                  profileNames, table)
                .result,
            ScrambleResult::kDone);
  for (int i = 0; i < static_cast<int>(profileNames.size()); ++i) {
    if (table.ProfileAt(i) && std::string(table.ProfileAt(i)->profile_shortname) == "generic-mp4-h264") {
      job.profile = std::make_shared<const OutputProfile>(*table.ProfileAt(i));
      job.choice = ProfileChoice{};
      job.profileIndex = i;
    }
  }
  ASSERT_TRUE(job.profile);
  job.sourcePath = Video(1);
  job.source.durationSeconds = facts.durationSeconds;
  job.source.videoWidth = facts.displayWidth;
  job.source.videoHeight = facts.displayHeight;
  job.source.frameRate = 25;
  job.decodeEngine = 1;
  job.markEnd = facts.durationSeconds;
  job.split.mode = kSplitIntoClips;
  job.split.clips = 3;
  job.outputFolder = out_;
  driver.Run(job);

  while (child.Poll(200, [](tools::ChildProcess::Stream, std::string_view) {})) {
  }
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(driver.LastJobCompleted());
  ASSERT_EQ(reporter.messages.size(), 1u);
  EXPECT_EQ(reporter.messages[0].text, "   Mission complete!    \n");
  EXPECT_EQ(OutputFiles().size(), 3u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cliOut),
                          std::filesystem::directory_iterator{}),
            3);
}

// Every picture's checksum, in showing order.
std::vector<std::string> PictureSums(const std::string& path) {
  // The framemd5 output has one line per picture, with the checksum as its last field. Passthrough
  // keeps ffmpeg from repeating or dropping pictures to even out the rate, which would upset the
  // comparison.
  const auto run = RunCapture({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode",
                               "passthrough", "-f", "framemd5", "-"});
  std::vector<std::string> sums;
  std::size_t at = 0;
  while (at < run.out.size()) {
    std::size_t end = run.out.find('\n', at);
    if (end == std::string::npos) end = run.out.size();
    const std::string line = run.out.substr(at, end - at);
    at = end + 1;
    // Skips the header lines and takes what follows the last comma and its space: "0, 0, 0, 1,
    // 345600, abcd" gives "abcd". Leaving out the time stamps lets a clip, whose clock differs
    // from the source's, be compared with it.
    if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 2));
  }
  return sums;
}

// A lossless copy in clips of 1 MB, with B-frames in groups of two seconds: the clips follow
// one another picture for picture from the first key frame after the mark to the end, none
// over the limit, whether the container can be padded (MP4, Windows Media) or not (transport
// stream, Matroska, WebM), whether ffmpeg seeks in it to the very key frame (MP4) or before it
// (ASF), and whether its muxer writes late what it is given (Matroska holds whole clusters).
TEST_F(QuilletSplitTest, CopiedClipsOfAGivenSizeTileTheVideo) {
  const std::vector<std::string> h264 = {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "2",
                                         "-pix_fmt", "yuv420p", "-c:a", "aac"};
  const struct {
    const char* extension;
    std::vector<std::string> codecs;
  } cases[] = {
      {".mp4", h264},
      {".ts", h264},
      {".wmv", {"-c:v", "wmv2", "-c:a", "wmav2"}},
      {".mkv", h264},
      {".webm",
       {"-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-keyint_min", "50", "-c:a",
        "libopus"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string source = temp_.File(std::string("sized") + c.extension);
    // Twelve seconds at about 2 Mbit/s come to roughly 3 MB, enough for several clips of 1 MB. A
    // group of 50 pictures at 25 a second is the two seconds meant above.
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi",
                                     "-i", "testsrc2=size=640x360:rate=25:duration=12", "-f",
                                     "lavfi", "-i", "sine=frequency=440:duration=12", "-g", "50",
                                     "-b:v", "2M", "-shortest"};
    // ffmpeg applies output options to the file named after them, so the codecs must come before
    // the path.
    argv.insert(argv.end(), c.codecs.begin(), c.codecs.end());
    argv.push_back(source);
    const auto made = RunCapture(argv);
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    const auto run = Split({"--every-mb", "1", "--start", "1.3", "-o", out_, source});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> sourceSums = PictureSums(source);
    std::vector<std::string> clipSums;
    const std::vector<std::string> clips = OutputFiles();
    // With a single clip there would be no seam between clips to test.
    ASSERT_GE(clips.size(), 2u);
    for (const std::string& clip : clips) {
      EXPECT_LE(std::filesystem::file_size(clip), 1048576u) << clip;
      const std::vector<std::string> sums = PictureSums(clip);
      clipSums.insert(clipSums.end(), sums.begin(), sums.end());
    }
    // Key frames every 2 s: the first clip starts on the one at 2 s, picture 50.
    ASSERT_EQ(sourceSums.size(), 300u);
    // The mark at 1.3 s is not on a key frame, so the copy begins at the next one. The clips must
    // then give the remaining 250 pictures, with none missing, repeated or out of order.
    EXPECT_EQ(clipSums, std::vector<std::string>(sourceSums.begin() + 50, sourceSums.end()));
    // The next container uses the same folder, and its list must hold its own clips alone.
    for (const std::string& clip : clips) std::filesystem::remove(clip);
  }
}

// A key-frame copy whose planned clips are shorter than the groups of pictures: clips that
// share a key frame with the next boundary hold no picture of their own and are not made,
// and the ones that are made still follow one another picture for picture.
TEST_F(QuilletSplitTest, KeyFrameCopySkipsClipsWithoutAKeyFrameOfTheirOwn) {
  const std::string source = temp_.File("groups of two seconds.mp4");
  const auto made = RunCapture({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=160x120:rate=25:duration=6", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset",
                                "ultrafast", "-bf", "2", "-g", "50", "-pix_fmt", "yuv420p",
                                "-c:a", "aac", "-shortest", source});
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  // Planned: 0.5, 1.5, 2.5, 3.5 and 4.5 s; at key frames: 2, 2, 4, 4 and the end.
  const auto run = Split({"--every", "1", "--start", "0.5", "--end", "5.3", "--cut", "keyframe",
                          "--json", "-o", out_, source});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> clips = OutputFiles();
  ASSERT_EQ(clips.size(), 2u);
  // The clip lines tell what the clips hold: from the key frames at 2 and 4 s.
  const auto lines = JsonLines(run.out, "clip");
  ASSERT_EQ(lines.size(), 2u);
  std::set<std::pair<std::string, std::string>> ranges;
  for (const auto& line : lines) ranges.insert({line.at("start"), line.at("end")});
  EXPECT_EQ(ranges, (std::set<std::pair<std::string, std::string>>{{"2.000", "4.000"},
                                                                   {"4.000", "6.000"}}))
      << run.out;
  const std::vector<std::string> sourceSums = PictureSums(source);
  ASSERT_EQ(sourceSums.size(), 150u);
  std::vector<std::string> clipSums;
  for (const std::string& clip : clips) {
    const std::vector<std::string> sums = PictureSums(clip);
    clipSums.insert(clipSums.end(), sums.begin(), sums.end());
  }
  EXPECT_EQ(clipSums, std::vector<std::string>(sourceSums.begin() + 50, sourceSums.end()));
}

}  // namespace
}  // namespace quillet
