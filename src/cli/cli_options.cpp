// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillet::cli {
namespace {

// Reads the quillet-split arguments into a CliOptions and holds the help text. ParseOptions walks
// the arguments once, passing numbers and times to the strict readers Number, WholeNumber and
// ParseTime. Rules that span several options are checked after that walk, because options may come
// in any order. The first problem ends the parse with false and a reason in `error`; what was
// filled in by then stays in the options.
std::optional<double> Number(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it can't use, so "2.5x" is caught by `ptr` not
  // reaching the end. It also accepts "inf" and "nan"; a nan would pass a check such as `*value <
  // 0`, since comparing with it gives false.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// Reads an int just as strictly: "12.0", "+3" and " 3" give nothing, and neither does a number too
// large for int. Negative numbers are read, so callers set their own lower limit.
std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

// The match is exact, case included. The error text for --set and the help spell these names out
// themselves, so a key added to kChoiceKeys has to be added there too.
bool IsChoiceKey(const std::string& key) {
  for (const char* k : kChoiceKeys) {
    if (key == k) return true;
  }
  return false;
}

}  // namespace

// Works from left to right, multiplying the sum so far by 60 before each field is added:
// "1:02:03.5" goes 1, 62, 3723.5. An empty field, as in "5:", makes the whole text malformed.
std::optional<double> ParseTime(const std::string& text) {
  double total = 0.0;
  std::size_t start = 0;
  int parts = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    const std::string piece = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    const bool last = colon == std::string::npos;
    // Hours and minutes are whole numbers; only the seconds may have a fraction.
    if (!last && !WholeNumber(piece)) return std::nullopt;
    const std::optional<double> value = Number(piece);
    if (!value || *value < 0) return std::nullopt;
    // The first field has no such limit: "90:00" is 5400 seconds, while "1:75" is refused.
    if (parts > 0 && *value >= 60) return std::nullopt;
    total = total * 60 + *value;
    // Refuses a fourth field, as in "1:02:03:04".
    if (++parts > 3) return std::nullopt;
    if (last) break;
    start = colon + 1;
  }
  return total;
}

// Expects `o` with its defaults: lists are added to, and the later checks take an empty string or
// a unitIndex of -1 to mean that the option wasn't given.
bool ParseOptions(const std::vector<std::string>& args, CliOptions& o, std::string& error) {
  int modes = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A long option takes its value as "--opt=value" as well as "--opt value".
    std::string arg = args[i];
    std::optional<std::string> attached;
    // Only the first '=' splits, so "--set=frame-rate=2" gives "--set" and "frame-rate=2". A file
    // name such as "a=b.mkv" stays whole, and a bare "--" is too short to be split.
    if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        attached = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    // Takes the attached value if there is one, otherwise moves `i` on to the next argument,
    // whatever it looks like: "--index -1" reads "-1" as the value. Resetting `attached` marks it
    // as used for the check that ends the loop body.
    auto value = [&](std::string& out) {
      if (attached) {
        out = *attached;
        attached.reset();
        return true;
      }
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--list-profiles") {
      o.listProfiles = true;
    } else if (arg == "--list-choices") {
      if (!value(o.listChoices)) return false;
    } else if (arg == "--split-at") {
      if (!value(v)) return false;
      // Without a colon the kind is the whole value. "black:min-black=2" gives the kind "black"
      // and the settings "min-black=2".
      const std::size_t colon = v.find(':');
      const std::string kind = v.substr(0, colon);
      const media::CutPointKind kinds[] = {media::CutPointKind::kScene, media::CutPointKind::kBlack,
                                           media::CutPointKind::kSilence};
      const media::CutPointKind* found = nullptr;
      for (const media::CutPointKind& k : kinds) {
        if (kind == media::CutPointKindName(k)) found = &k;
      }
      if (!found) {
        error = "--split-at takes scenes, black or silence, not " + kind;
        return false;
      }
      // A kind named twice is kept once, but the settings of both go into the one cutPointSettings
      // that the kinds share.
      if (std::find(o.splitAt.begin(), o.splitAt.end(), *found) == o.splitAt.end()) {
        o.splitAt.push_back(*found);
      }
      if (colon != std::string::npos &&
          !media::ParseCutPointSettings(v.substr(colon + 1), o.cutPointSettings, error)) {
        error = "--split-at " + v + ": " + error;
        return false;
      }
    } else if (arg == "--segment") {
      if (!value(v)) return false;
      // The name is cut off before the dash is looked for, so it may hold dashes itself:
      // "10-20=part-a" is the range "10-20" named "part-a".
      const std::size_t eq = v.find('=');
      const std::string range = v.substr(0, eq);
      const std::size_t dash = range.find('-');
      const auto from = dash == std::string::npos ? std::nullopt : ParseTime(range.substr(0, dash));
      const auto to = dash == std::string::npos ? std::nullopt : ParseTime(range.substr(dash + 1));
      // A start like "-5" fails too: the split at the first dash leaves ParseTime an empty text.
      if (!from || !to || !(*to > *from)) {
        error = "--segment takes START-END[=NAME], the end after the start: " + v;
        return false;
      }
      o.segments.push_back({*from, *to, eq == std::string::npos ? "" : v.substr(eq + 1)});
    } else if (arg == "--segments-from") {
      if (!value(o.segmentsFrom)) return false;
    } else if (arg == "--join") {
      o.join = true;
    } else if (arg == "--at-chapters") {
      o.atChapters = true;
      // The value is optional, so only the attached form counts: in "--at-chapters 3" the 3 is
      // taken as a FILE.
      if (attached) {
        const std::string chosen = *attached;
        attached.reset();
        const std::size_t dash = chosen.find('-');
        // One number alone means a single chapter: "3" gives 3 to 3, "2-5" gives 2 to 5. "3-" is
        // refused because its second part is empty.
        const auto first = WholeNumber(chosen.substr(0, dash));
        const auto last =
            dash == std::string::npos ? first : WholeNumber(chosen.substr(dash + 1));
        if (!first || !last || *first < 1 || *last < *first) {
          error = "--at-chapters=FIRST-LAST takes chapter numbers from 1, not " + chosen;
          return false;
        }
        o.firstChapter = *first;
        o.lastChapter = *last;
      }
    } else if (arg == "--export-cuts") {
      if (!value(o.exportCuts)) return false;
    } else if (arg == "--plan") {
      o.plan = true;
    } else if (arg == "--from-plan") {
      if (!value(o.fromPlan)) return false;
    } else if (arg == "--index") {
      if (!value(v)) return false;
      const auto n = WholeNumber(v);
      if (!n || *n < 0) {
        error = "--index takes a unit's number from 0, not " + v;
        return false;
      }
      o.unitIndex = *n;
    } else if (arg == "--list-cut-points") {
      o.listCutPoints = true;
    } else if (arg == "--every") {
      if (!value(v)) return false;
      // Fractions too; whether a clip that short holds a frame depends on the video.
      const auto seconds = Number(v);
      if (!seconds || *seconds <= 0.0 || *seconds > 36000.0) {
        error = "--every takes seconds above 0 and up to 36000, not " + v;
        return false;
      }
      o.mode = kSplitEverySeconds;
      o.modeValue = *seconds;
      // Counts the same option given twice as well. By then the later one has replaced mode and
      // modeValue, so the check after the loop refuses the line instead of dropping one silently.
      ++modes;
    } else if (arg == "--start" || arg == "--end") {
      if (!value(v)) return false;
      const auto t = ParseTime(v);
      if (!t) {
        error = arg + ": not a time: " + v + " (seconds or hh:mm:ss.fff)";
        return false;
      }
      (arg == "--start" ? o.start : o.end) = *t;
    } else if (arg == "--clips" || arg == "--every-mb") {
      if (!value(v)) return false;
      const auto n = WholeNumber(v);
      const int high = arg == "--clips" ? 99 : 2048;
      if (!n || *n < 1 || *n > high) {
        error = arg + " takes a whole number from 1 to " + std::to_string(high) + ", not " + v;
        return false;
      }
      o.mode = arg == "--clips" ? kSplitIntoClips : kSplitEveryMegabytes;
      o.modeValue = *n;
      ++modes;
    } else if (arg == "--profile") {
      if (!value(o.profile)) return false;
    } else if (arg == "--set") {
      if (!value(v)) return false;
      const std::size_t eq = v.find('=');
      const std::string key = v.substr(0, eq);
      // -1 stands for whatever is wrong with the index: no '=', no whole number, or a negative
      // one. The upper limit depends on the profile's list and isn't checked here.
      const int index =
          eq == std::string::npos ? -1 : WholeNumber(v.substr(eq + 1)).value_or(-1);
      if (!IsChoiceKey(key) || index < 0) {
        error = "--set takes KEY=INDEX with KEY one of video-quality, video-size, frame-rate, "
                "aspect, audio-quality, sample-rate: " + v;
        return false;
      }
      // A key given again replaces its earlier index.
      o.choices[key] = index;
    } else if (arg == "-o" || arg == "--output-folder") {
      if (!value(o.outputFolder)) return false;
    } else if (arg == "--jobs") {
      if (!value(v)) return false;
      const auto n = WholeNumber(v);
      if (!n || *n < 1 || *n > 64) {
        error = "--jobs takes a whole number from 1 to 64, not " + v;
        return false;
      }
      o.jobs = *n;
    } else if (arg == "--cut") {
      if (!value(o.cut)) return false;
      if (o.cut != "keyframe" && o.cut != "exact") {
        error = "--cut takes keyframe or exact, not " + o.cut;
        return false;
      }
    } else if (arg == "--disc-label") {
      if (!value(o.discLabel)) return false;
    } else if (arg == "--" && !attached) {
      // What follows is a file even with a leading dash. This runs `i` to the end, which also
      // stops the outer loop; `attached` is empty here, so args[i] isn't read below.
      for (++i; i < args.size(); ++i) o.files.push_back(args[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else {
      // A lone "-" comes here too, since an option needs a second character.
      o.files.push_back(arg);
    }
    // A value still attached was taken by no branch: "--json=yes" sets the flag above and fails
    // here.
    if (attached) {
      error = arg + " takes no value: " + args[i];
      return false;
    }
  }
  if (modes > 1) {
    error = "give at most one of --clips, --every and --every-mb";
    return false;
  }
  if (modes > 0 && !o.splitAt.empty()) {
    error = "--split-at cuts at the points it finds: give it without --clips, --every or "
            "--every-mb";
    return false;
  }
  if (o.join && o.segments.empty() && o.segmentsFrom.empty() && !o.atChapters) {
    error = "--join joins segments into one file: give --segment, --segments-from or "
            "--at-chapters";
    return false;
  }
  if (o.atChapters && (!o.segments.empty() || !o.segmentsFrom.empty())) {
    error = "--at-chapters makes the segments itself: leave out --segment and --segments-from";
    return false;
  }
  // The three sources of segments count alike in the two rules that follow.
  const bool segmented = !o.segments.empty() || !o.segmentsFrom.empty() || o.atChapters;
  if (segmented && (o.mode == kSplitEveryMegabytes || !o.splitAt.empty())) {
    error = "segments are cut one by one as a marked range, into one clip, --clips or --every; "
            "not with --every-mb or --split-at";
    return false;
  }
  if (segmented && (o.start || o.end)) {
    error = "segments give their own ranges: leave out --start and --end";
    return false;
  }
  if (!o.exportCuts.empty() && o.files.size() > 1) {
    error = "--export-cuts writes the cuts of one FILE";
    return false;
  }
  if (o.listCutPoints && o.splitAt.empty()) {
    error = "--list-cut-points lists what --split-at finds: give --split-at KIND too";
    return false;
  }
  // Compared only when both are given; equal times would leave an empty range and are refused.
  if (o.start && o.end && !(*o.start < *o.end)) {
    error = "--start must come before --end";
    return false;
  }
  if (o.plan) {
    if (o.files.size() > 1) {
      error = "--plan plans one FILE; run it once for each";
      return false;
    }
    if (o.mode == kSplitEveryMegabytes) {
      error = kPlanBySizeRefused;
      return false;
    }
    if (!o.exportCuts.empty() || o.listCutPoints || !o.fromPlan.empty()) {
      error = "--plan prints the plan: leave out --export-cuts, --list-cut-points and --from-plan";
      return false;
    }
    // A join needs every clip of the job at once; a plan's units are made one by one.
    if (o.join) {
      error = "--plan plans clips made one by one: leave out --join";
      return false;
    }
  }
  // Has to come before the two checks below: making a unit needs --index and no FILE, which is
  // just what they refuse. Hence the early return.
  if (!o.fromPlan.empty()) {
    if (o.unitIndex < 0) {
      error = "--from-plan makes one unit: give --index N too";
      return false;
    }
    if (!o.files.empty()) {
      error = "--from-plan takes the video and the job from the plan: give no FILE";
      return false;
    }
    return true;
  }
  if (o.unitIndex >= 0) {
    error = "--index names a unit of the plan given by --from-plan";
    return false;
  }
  // Help, version and the two lists need no video.
  if (!o.help && !o.version && !o.listProfiles && o.listChoices.empty() && o.files.empty()) {
    error = "no FILE given";
    return false;
  }
  return true;
}

// The limits and defaults in this text are typed by hand and repeat what ParseOptions and
// CliOptions hold, such as the profile used when none is named. Change both together, or the help
// will promise something else than the parser does.
std::string UsageText() {
  return "Usage: quillet-split [OPTIONS] FILE...\n"
         "Cuts each FILE into clips by the same rule.\n\n"
         "  --start T, --end T      range; seconds or hh:mm:ss.fff; default the whole file\n"
         "  --clips N               N equal clips\n"
         "  --every S               a clip every S seconds (fractions too, 2.5)\n"
         "  --every-mb N            clips of N megabytes (default: one block)\n"
         "  --profile NAME          a profile's short name or full name; default generic-original\n"
         "  --set KEY=INDEX         video-quality, video-size, frame-rate, aspect, audio-quality,\n"
         "                          sample-rate: an index into the profile's list (repeatable)\n"
         "  -o, --output-folder DIR where the clips go; default the current folder\n"
         "  --jobs N                clips encoded at once (default: the number of cores)\n"
         "  --cut keyframe|exact    how a stream copy is cut\n"
         "  --disc-label NAME       name of disc images (disc image profiles)\n"
         "  --json                  one JSON object per line on stdout\n"
         "  --list-profiles         short name, full name and group of every shown profile\n"
         "  --list-choices PROFILE  what each --set index means for PROFILE\n"
         "  --split-at KIND[:K=V,...]  a clip between each two points found, KIND scenes\n"
         "                          (threshold=10, min-scene=1), black (picture=0.98,\n"
         "                          pixel=0.1, min-black=0.5) or silence (noise=-50 dB,\n"
         "                          min-silence=0.5); ends=1: a point at each end of a\n"
         "                          black or silent stretch, not one in its middle\n"
         "  --list-cut-points       print the points --split-at finds; cut nothing\n"
         "  --segment START-END[=NAME]  cut this range (repeatable, in the order given),\n"
         "                          each by the mode; a name names its clips\n"
         "  --segments-from FILE    segments from a cut list: CSV (start,end,name), a label\n"
         "                          track (start<TAB>end<TAB>label) or chapter lines\n"
         "                          (00:00 Intro)\n"
         "  --at-chapters[=F-L]     a segment per chapter of the file (F to L, from 1),\n"
         "                          each named after its chapter\n"
         "  --join                  the segments' clips joined, in order, into one file\n"
         "                          (\"<name>_joined.<ext>\"); the clips are removed once it\n"
         "                          is checked\n"
         "  --export-cuts FILE      write the planned clips' ranges and cut nothing: .csv,\n"
         "                          .txt (label track), .chapters (chapter lines) or .xml\n"
         "                          (Matroska chapters)\n"
         "  --plan                  print the job's plan of FILE as JSON lines (a head, then\n"
         "                          a unit per clip and disc image) and make nothing; not\n"
         "                          with --every-mb\n"
         "  --from-plan PLAN --index N  make unit N of PLAN under its planned name; a clip\n"
         "                          there already that holds its pictures counts as done\n"
         "  --version               the program's version\n"
         "Long options take their value as --opt=value too.\n\n"
         "Exit status: 0 done, 1 failed (the input or the options: running again gives the\n"
         "same), 2 stopped, 64 a usage error, 75 temporary (a tool killed from outside, as a\n"
         "memory or time limit does, or a full disk): worth running again.\n";
}

}  // namespace quillet::cli
