// SPDX-License-Identifier: GPL-3.0-or-later
#include "vadu_request.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "vadu_options.h"

namespace quillet::tools {
namespace {

// Times come as "%.1f"; any plain decimal is fine, but no sign, exponent, inf or nan.
std::optional<double> PlainDecimal(std::string_view text) {
  // The first character must be a digit because from_chars itself would accept "-5", ".5" and
  // "inf".
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) return std::nullopt;
  double value = 0;
  // The fixed format reads no exponent: "1e5" stops at the "e", so the end check below refuses it
  // instead of taking it as 1.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::fixed);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Looks only at the last two letters, in either case. A bare "mb" passes too; ParseRequest refuses
// it because no digits are left.
bool EndsWithMb(std::string_view text) {
  if (text.size() < 2) return false;
  const char m = text[text.size() - 2];
  const char b = text[text.size() - 1];
  return (m == 'm' || m == 'M') && (b == 'b' || b == 'B');
}

// The words ParseRequest handles itself, each followed by a value. A word added here needs its own
// flag and branch there, since both chains end in the case for -o and would treat it as the
// output.
bool IsWrapperOption(std::string_view word) {
  return word == "-sfm" || word == "-ss" || word == "-endpos" || word == "-o" || word == "-cut" ||
         word == "-threads" || word == "-taken";
}

// More decoder threads than this help no decoder.
constexpr int kMaxDecodeThreads = 64;

// A size limit beyond this (16 TiB) is a typing error, not a clip.
constexpr std::uint64_t kMaxSizeMiB = 16ull * 1024 * 1024;

}  // namespace

// One pass from left to right, in which `i` also steps over the values taken, so the top of the
// loop sees only words in option position. After a failure `request` may be partly filled.
bool ParseRequest(const std::vector<std::string>& args, VaduRequest& request,
                  std::string& error) {
  request = VaduRequest{};
  bool haveRegion = false, haveInput = false, haveStart = false, haveEnd = false,
       haveOutput = false, haveCut = false, haveThreads = false, haveTaken = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (!IsWrapperOption(word)) {
      // Unknown words land here as well and are not refused in this function.
      request.templateWords.push_back(word);
      // Keep an option's value with it, so a value is never taken for one of ours.
      if (TemplateOptionValues(word) == 1 && i + 1 < args.size()) {
        request.templateWords.push_back(args[++i]);
      }
      continue;
    }
    // A reference, so that setting `seen` below marks this option's own flag.
    bool& seen = word == "-sfm"       ? haveRegion
                 : word == "-ss"      ? haveStart
                 : word == "-endpos"  ? haveEnd
                 : word == "-cut"     ? haveCut
                 : word == "-threads" ? haveThreads
                 : word == "-taken"   ? haveTaken
                                      : haveOutput;
    if (seen) {
      error = "option " + word + " is given twice";
      return false;
    }
    seen = true;
    // An empty value counts as missing: -o "" fails just like -o as the last word.
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = "option " + word + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    if (word == "-sfm") {
      request.regionName = value;
      // In -sfm NAME -ss 5 the -ss is reported as a missing input, not taken for a file name.
      if (i + 1 >= args.size() || IsWrapperOption(args[i + 1]) || args[i + 1].empty()) {
        error = "no input file after -sfm " + value;
        return false;
      }
      request.input = args[++i];
      haveInput = true;
    } else if (word == "-ss") {
      const auto start = PlainDecimal(value);
      if (!start) {
        error = "-ss " + value + " is not a start time in seconds";
        return false;
      }
      request.startSeconds = *start;
    } else if (word == "-endpos") {
      // The suffix decides which field is filled: "700mb" sets sizeLimitMiB to 700, "12.5" sets
      // lengthSeconds to 12.5, and the other stays 0.
      if (EndsWithMb(value)) {
        const std::string_view digits(value.data(), value.size() - 2);
        std::uint64_t mib = 0;
        // Whole numbers only: "1.5mb" stops at the point and is refused. So is "0mb", since
        // RunVadu reads a limit of 0 as a clip cut by length. The upper bound keeps its conversion
        // to bytes far inside 64 bits.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), mib);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
            mib == 0 || mib > kMaxSizeMiB) {
          error = "-endpos " + value + " is not a size limit (1mb or more)";
          return false;
        }
        request.sizeLimitMiB = mib;
      } else {
        const auto length = PlainDecimal(value);
        if (!length || *length <= 0.0) {
          error = "-endpos " + value +
                  " is not a length in seconds above 0 or a size such as 700mb";
          return false;
        }
        request.lengthSeconds = *length;
      }
    } else if (word == "-cut") {
      // RunVadu takes any word but "keyframe" as the exact mode, so a misspelt one has to be
      // stopped here.
      if (value != "keyframe" && value != "exact") {
        error = "-cut " + value + " is not a way to cut a copy (keyframe or exact)";
        return false;
      }
      request.cut = value;
    } else if (word == "-taken") {
      if (value != "number" && value != "fail") {
        error = "-taken " + value + " is not what to do with a taken name (number or fail)";
        return false;
      }
      request.otherNameAllowed = value == "number";
    } else if (word == "-threads") {
      int threads = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), threads);
      // 0 is refused although it is the field's default; leaving the option out is how to get
      // ffmpeg's own choice.
      if (ec != std::errc() || end != value.data() + value.size() || threads < 1 ||
          threads > kMaxDecodeThreads) {
        error = "-threads " + value + " is not a number of threads (1 to " +
                std::to_string(kMaxDecodeThreads) + ")";
        return false;
      }
      request.decodeThreads = threads;
    } else {
      request.output = value;
    }
  }
  // The checks from here on cover what must be present. The flags of -ss, -cut, -threads and
  // -taken only catch repeats: without -ss the clip starts at 0.
  if (!haveRegion || !haveInput) {
    error = "the command line names no status record and input (-sfm NAME \"INPUT\")";
    return false;
  }
  // Past this check exactly one of lengthSeconds and sizeLimitMiB is above 0.
  if (!haveEnd) {
    error = "the command line gives no -endpos (length or size of the clip)";
    return false;
  }
  if (!haveOutput) {
    error = "the command line gives no output file (-o)";
    return false;
  }
  return true;
}

}  // namespace quillet::tools
