// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/cut_list.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "core/format_text.h"
#include "core/time_text.h"

namespace quillet {
namespace {

// A stored time may sit a rounding away from the video's end.
constexpr double kTimeSlack = 0.0005;

// The result is a view into the argument, so it lives only as long as that text. A text of blanks
// alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Seconds ("12.5", any number of decimals) or a clock time ("1:02:03.250").
std::optional<double> ReadTime(std::string_view field) {
  field = Trimmed(field);
  if (field.empty()) return std::nullopt;
  if (field.find(':') != std::string_view::npos) {
    double seconds = 0.0;
    if (!ParsePreciseTime(std::string(field), seconds)) return std::nullopt;
    return seconds;
  }
  // from_chars ignores the locale, so a point is the decimal mark on every desktop. It stops at
  // the first character it cannot use, hence the check that it reached the end: "12.5s" is
  // refused. It also accepts "inf" and "nan", which isfinite turns away.
  double seconds = 0.0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), seconds);
  if (ec != std::errc() || end != field.data() + field.size() || !std::isfinite(seconds) ||
      seconds < 0) {
    return std::nullopt;
  }
  return seconds;
}

// The text points into the list being read, which must outlive it.
struct Line {
  int number = 0;
  std::string_view text;
};

// Drops blank lines and those starting with '#', but still counts them, so the numbers in error
// messages match the lines of the text.
std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    ++number;
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!Trimmed(line).empty() && Trimmed(line).front() != '#') lines.push_back({number, line});
    // A text that ends in a line break passes once more with an empty last line, which is dropped
    // above.
    if (end == text.size()) break;
    at = end + 1;
  }
  return lines;
}

// The fields of a CSV line; a field in double quotes may hold commas, and "" is a quote.
std::vector<std::string> CsvFields(std::string_view line) {
  // Starting with one field means even an empty line has a fields[0], which ReadCutList reads
  // unchecked.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"' && Trimmed(fields.back()).empty()) {
      // A quote opens a quoted field only when nothing but blanks came before it, and those blanks
      // go. In a field such as 5" pipe the quote is plain text.
      fields.back().clear();
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Blanks at the ends go even where they stood inside the quotes.
  for (std::string& field : fields) field = std::string(Trimmed(field));
  return fields;
}

// Two tabs in a row give an empty field and a tab at the end an empty last one, so there is at
// least one field.
std::vector<std::string> TabFields(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    const std::size_t tab = std::min(line.find('\t', at), line.size());
    fields.emplace_back(Trimmed(line.substr(at, tab - at)));
    if (tab == line.size()) break;
    at = tab + 1;
  }
  return fields;
}

// "00:00 Intro": the time and the title after it (a dash between them is no part of it).
bool SplitChapterLine(std::string_view line, double& start, std::string& title) {
  line = Trimmed(line);
  const std::size_t blank = line.find_first_of(" \t");
  // Without a blank the whole line must be the time, and the title is then empty.
  const auto time = ReadTime(line.substr(0, blank));
  if (!time) return false;
  start = *time;
  std::string_view rest = blank == std::string_view::npos ? "" : Trimmed(line.substr(blank));
  // The mark counts only with a blank after it: "00:00 - Intro" gives "Intro", while "00:00 -5
  // degrees" keeps its minus.
  if (rest.size() >= 2 && (rest[0] == '-' || rest[0] == '|') && (rest[1] == ' ' || rest[1] == '\t')) {
    rest = Trimmed(rest.substr(2));
  }
  title = std::string(rest);
  return true;
}

// A segment with the number of its line, so that the checks made after reading can still name it.
struct Read {
  int line = 0;
  Segment segment;
};

std::string Why(int line, const std::string& what) { return FormatText("line %d: ", line) + what; }

std::string Seconds(double t) { return FormatText("%.3f s", t); }

}  // namespace

// The first line that shows a format decides for the whole text; one with no tab, comma or leading
// time is passed over. A text that shows none counts as CSV.
CutListFormat DetectCutListFormat(std::string_view text) {
  for (const Line& line : Lines(text)) {
    if (line.text.find('\t') != std::string_view::npos) return CutListFormat::kLabelTrack;
    double start = 0.0;
    std::string title;
    const std::string_view first = Trimmed(line.text);
    const std::size_t comma = first.find(',');
    const std::size_t blank = first.find_first_of(" ");
    // A blank before the first comma marks a chapter: "0:00 Intro, part 1" is one, but "1.0, 2.0,
    // Intro" is CSV.
    if (blank != std::string_view::npos && (comma == std::string_view::npos || blank < comma) &&
        SplitChapterLine(first, start, title)) {
      return CutListFormat::kChapterLines;
    }
    if (comma != std::string_view::npos) return CutListFormat::kCsv;
  }
  return CutListFormat::kCsv;
}

// Works in two passes: the lines become entries, then the entries are checked against each other
// and the duration. On failure `error` is set and `segments` keeps what it held. A duration of 0
// or less turns off the check against the video's end, but chapter lines need a real one because
// the last chapter ends there.
bool ReadCutList(std::string_view text, double duration, std::vector<Segment>& segments,
                 std::string& error) {
  const CutListFormat format = DetectCutListFormat(text);
  const std::vector<Line> lines = Lines(text);
  std::vector<Read> read;
  if (format == CutListFormat::kChapterLines) {
    for (const Line& line : lines) {
      Read entry{line.number, {}};
      if (!SplitChapterLine(line.text, entry.segment.start, entry.segment.name)) {
        error = Why(line.number, "not a time and a title: " + std::string(Trimmed(line.text)));
        return false;
      }
      // Tested before the end is filled in, so the message speaks of the order and not of an end
      // before its start. Equal starts pass here and are refused below as an empty segment.
      if (!read.empty() && entry.segment.start < read.back().segment.start) {
        error = Why(line.number, FormatText("it starts before line %d", read.back().line));
        return false;
      }
      // A chapter ends where the next starts: with 0:00, 1:30 and a duration of 200, the segments
      // are 0 to 90 and 90 to 200.
      if (!read.empty()) read.back().segment.end = entry.segment.start;
      read.push_back(entry);
    }
    if (!read.empty()) read.back().segment.end = duration;
  } else {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      // Sound editors write a second line under a label for its frequency range.
      if (format == CutListFormat::kLabelTrack && Trimmed(line.text).front() == '\\') continue;
      const std::vector<std::string> fields =
          format == CutListFormat::kCsv ? CsvFields(line.text) : TabFields(line.text);
      const auto start = ReadTime(fields[0]);
      const auto end = fields.size() > 1 ? ReadTime(fields[1]) : std::nullopt;
      if (!start || !end) {
        // A first line of words is a header.
        if (i == 0 && format == CutListFormat::kCsv && !ReadTime(fields[0])) continue;
        error = Why(line.number, "not start, end and a name: " + std::string(Trimmed(line.text)));
        return false;
      }
      Read entry{line.number, {*start, *end, fields.size() > 2 ? fields[2] : std::string()}};
      // An unquoted comma in a name splits it into further fields, which are joined again: 1,2,a,b
      // gives the name "a,b".
      for (std::size_t f = 3; f < fields.size(); ++f) entry.segment.name += "," + fields[f];
      read.push_back(entry);
    }
  }
  if (read.empty()) {
    error = "the list holds no segment";
    return false;
  }
  for (std::size_t i = 0; i < read.size(); ++i) {
    const Segment& s = read[i].segment;
    const int number = read[i].line;
    // Written as a negation so that a time that is not a number fails as well.
    if (!(s.end > s.start)) {
      error = Why(number, "its end " + Seconds(s.end) + " does not come after its start " +
                              Seconds(s.start));
      return false;
    }
    if (duration > 0 && s.end > duration + kTimeSlack) {
      error = Why(number, "it ends at " + Seconds(s.end) + ", after the video's end at " +
                              Seconds(duration));
      return false;
    }
    // Comparing neighbours is enough, since each segment ends after its start. Gaps between
    // segments are allowed.
    if (i > 0) {
      const Read& before = read[i - 1];
      if (s.start < before.segment.start) {
        error = Why(number, FormatText("it starts before line %d", before.line));
        return false;
      }
      // The slack lets through times rounded apart: a start of 10.000 after an end of 10.0004 is
      // no overlap.
      if (s.start < before.segment.end - kTimeSlack) {
        error = Why(number, FormatText("it overlaps line %d, which ends at ", before.line) +
                                Seconds(before.segment.end));
        return false;
      }
    }
  }
  segments.clear();
  for (const Read& entry : read) segments.push_back(entry.segment);
  return true;
}

std::string WriteCutList(const std::vector<Segment>& segments, CutListFormat format) {
  std::string text;
  // ReadCutList skips this header because "start" is not a time.
  if (format == CutListFormat::kCsv) text = "start,end,name\n";
  for (const Segment& s : segments) {
    switch (format) {
      case CutListFormat::kCsv: {
        std::string name = s.name;
        // CsvFields undoes this quoting: the name a "b", c is written as "a ""b"", c".
        if (name.find_first_of(",\"") != std::string::npos) {
          std::string quoted = "\"";
          for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
          name = quoted + "\"";
        }
        text += FormatText("%.3f,%.3f,", s.start, s.end) + name + "\n";
        break;
      }
      case CutListFormat::kLabelTrack:
        text += FormatText("%.6f\t%.6f\t", s.start, s.end) + s.name + "\n";
        break;
      case CutListFormat::kChapterLines:
        // Only where each segment starts: a chapter runs to the next.
        text += FormatPreciseTime(s.start) + " " + s.name + "\n";
        break;
    }
  }
  return text;
}

// Unlike chapter lines, this writes each segment's end too, so gaps between segments are kept.
std::string WriteMatroskaChapters(const std::vector<Segment>& segments) {
  const auto clock = [](double seconds) {
    // Rounding once to whole nanoseconds before splitting carries into the minutes: 59.9999999999
    // gives 00:01:00.000000000, never a seconds field of 60.
    const auto ns = static_cast<long long>(std::llround(seconds * 1e9));
    return FormatText("%02lld:%02lld:%02lld.%09lld", ns / 3600000000000LL,
                      ns / 60000000000LL % 60, ns / 1000000000LL % 60, ns % 1000000000LL);
  };
  // Goes character by character, so the ampersands it inserts are not escaped again.
  const auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
      }
    }
    return out;
  };
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE Chapters SYSTEM \"matroskachapters.dtd\">\n"
      "<Chapters>\n"
      "  <EditionEntry>\n";
  int number = 0;
  for (const Segment& s : segments) {
    ++number;
    // The number counts named segments too, so an unnamed third one is "Segment 3".
    const std::string name = s.name.empty() ? FormatText("Segment %d", number) : s.name;
    xml += "    <ChapterAtom>\n"
           "      <ChapterTimeStart>" + clock(s.start) + "</ChapterTimeStart>\n"
           "      <ChapterTimeEnd>" + clock(s.end) + "</ChapterTimeEnd>\n"
           "      <ChapterDisplay>\n"
           "        <ChapterString>" + escaped(name) + "</ChapterString>\n"
           "        <ChapterLanguage>und</ChapterLanguage>\n"
           "      </ChapterDisplay>\n"
           "    </ChapterAtom>\n";
  }
  xml += "  </EditionEntry>\n</Chapters>\n";
  return xml;
}

}  // namespace quillet
