// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of quillet-split: what it asks for, read from argv without touching
// anything else.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/split_choices.h"
#include "engine/cut_list.h"
#include "media/cut_points.h"

namespace quillet::cli {

struct CliOptions {
  std::vector<std::string> files;
  std::optional<double> start;  // seconds
  std::optional<double> end;
  int mode = kSplitOneBlock;  // a SplitMode: one block unless --clips, --every or --every-mb
  double modeValue = 0.0;
  std::string profile = "generic-original";
  std::map<std::string, int> choices;  // --set KEY=INDEX, by key
  std::string outputFolder;            // empty: the current folder
  int jobs = 0;                        // 0: the number of cores
  bool json = false;
  bool listProfiles = false;
  std::string listChoices;             // --list-choices PROFILE
  std::string cut;                     // "keyframe", "exact" or empty
  std::string discLabel = "Quillet";
  bool help = false;
  bool version = false;
  // --split-at KIND[:KEY=VALUE,...], repeatable: clips between the points found.
  std::vector<media::CutPointKind> splitAt;
  media::CutPointSettings cutPointSettings;
  bool listCutPoints = false;  // print the points, cut nothing
  // --segment START-END[=NAME], repeatable, in the order given; --segments-from FILE.
  std::vector<Segment> segments;
  std::string segmentsFrom;
  std::string exportCuts;  // --export-cuts FILE: write the planned clips' ranges, cut nothing
  // --at-chapters[=FIRST[-LAST]]: a segment per chapter, counted from 1; 0: to the last.
  bool atChapters = false;
  bool join = false;  // the segments' clips in one file
  int firstChapter = 1;
  int lastChapter = 0;
  bool plan = false;     // --plan: print the job's plan, make nothing
  std::string fromPlan;  // --from-plan PLANFILE: make one unit of a plan
  int unitIndex = -1;    // --index N, with --from-plan
};

// Exit statuses a script or a scheduler can act on.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;   // the input or the options: running again gives the same
inline constexpr int kExitStopped = 2;  // Ctrl+C, SIGTERM, SIGHUP
inline constexpr int kExitUsage = 64;   // the command line itself makes no sense (EX_USAGE)
inline constexpr int kExitTemporary = 75;  // a tool killed from outside: try again (EX_TEMPFAIL)

inline constexpr char kPlanBySizeRefused[] =
    "clips of N MB are planned while they are made; --plan takes the other modes";

// The six choices that --set names, in the order the help lists them.
inline constexpr const char* kChoiceKeys[] = {"video-quality", "frame-rate",    "video-size",
                                              "aspect",        "audio-quality", "sample-rate"};

// Seconds from "S", "S.fff", "M:SS(.fff)" or "H:MM:SS(.fff)"; nothing when malformed.
std::optional<double> ParseTime(const std::string& text);

// False, with the reason in `error`, when argv does not make sense.
bool ParseOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

std::string UsageText();

}  // namespace quillet::cli
