// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/profile_database_check.h"

#include <array>
#include <cstddef>

#include "core/format_text.h"

namespace quillet {
namespace {

// Judges the text of a profile database and returns a description of the first damage found, or an
// empty text. FindDatabaseDamage goes over the text twice: first byte by byte for anything that is
// not text, then line by line for section headers, keys and values. One table of required keys
// gives the kind each value must fit and, by position, the flag that marks the key as seen in the
// open section. A section's flags are tested when the next header or the end of the text is
// reached.
enum class ValueKind { kText, kTextList, kNumberList, kFlag };

struct RequiredKey {
  const char* name;
  ValueKind kind;
};

// The array size must match the rows: a row too few would leave a null name, which cannot be
// turned into the string_view SameName takes. The names are the ones LoadProfiles reads.
constexpr std::array<RequiredKey, 21> kRequiredKeys{{
    {"profile_shortname", ValueKind::kText},   {"file_extname", ValueKind::kText},
    {"video_codec", ValueKind::kTextList},     {"video_quality", ValueKind::kTextList},
    {"video_bitrate", ValueKind::kNumberList}, {"video_qscale", ValueKind::kNumberList},
    {"video_size", ValueKind::kTextList},      {"video_width", ValueKind::kNumberList},
    {"video_height", ValueKind::kNumberList},  {"video_frame", ValueKind::kTextList},
    {"video_aspect", ValueKind::kTextList},    {"video_tvtype", ValueKind::kTextList},
    {"audio_codec", ValueKind::kTextList},     {"audio_quality", ValueKind::kTextList},
    {"audio_bitrate", ValueKind::kNumberList}, {"audio_sample", ValueKind::kTextList},
    {"flag_onlyaudio", ValueKind::kFlag},      {"flag_psp", ValueKind::kFlag},
    {"command1", ValueKind::kText},            {"command2", ValueKind::kText},
    {"joincmd", ValueKind::kText},
}};

constexpr std::string_view kBlanks = " \t";

// Returns a view into the given text. A carriage return is no blank here, so the one at a line's
// end is removed separately.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Changes ASCII letters only, whatever the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsKeyCharacter(char c) {
  c = Lower(c);
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Length of the UTF-8 sequence at `i`, or 0 when it is not valid text.
std::size_t TextCharacterLength(std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte == '\t' || byte == '\r' || byte == '\n') return 1;
  if (byte < 0x20 || byte == 0x7F) return 0;
  if (byte < 0x80) return 1;
  std::size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
  // The chain above gives 3 to everything from F5 up, but those bytes start no UTF-8 sequence.
  if (byte >= 0xF5) length = 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// "{...}" or nothing at all.
bool IsListValue(std::string_view value) {
  return value.empty() || (value.size() >= 2 && value.front() == '{' && value.back() == '}');
}

// Each piece must be a whole number with at most one sign: "{1, -2}" passes, while "{1,}" and "{}"
// fail on an empty piece. A wholly empty value passes.
bool IsNumberListValue(std::string_view value) {
  if (!IsListValue(value)) return false;
  if (value.empty()) return true;
  std::string_view inside = value.substr(1, value.size() - 2);
  while (true) {
    const std::size_t comma = inside.find(',');
    std::string_view number = Trim(inside.substr(0, comma));
    if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    if (comma == std::string_view::npos) return true;
    inside.remove_prefix(comma + 1);
  }
}

// An empty value fits a text or a list but not a flag.
bool ValueFits(ValueKind kind, std::string_view value) {
  switch (kind) {
    case ValueKind::kText:
      return true;
    case ValueKind::kTextList:
      return IsListValue(value);
    case ValueKind::kNumberList:
      return IsNumberListValue(value);
    case ValueKind::kFlag:
      return SameName(value, "yes") || SameName(value, "no");
  }
  return false;
}

struct OpenSection {
  std::string name;
  std::array<bool, kRequiredKeys.size()> seen{};
};

// Names the first unseen key in table order; empty when the section is complete.
std::string MissingKey(const OpenSection& section) {
  for (std::size_t k = 0; k < kRequiredKeys.size(); ++k) {
    if (!section.seen[k]) {
      return FormatText("profile \"%s\" has no key %s", section.name.c_str(), kRequiredKeys[k].name);
    }
  }
  return {};
}

}  // namespace

std::string FindDatabaseDamage(std::string_view text) {
  // Also keeps an empty text from reaching back() below.
  if (Trim(text).find_first_not_of("\r\n") == std::string_view::npos) return "it holds no profile";

  int lineNumber = 1;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = TextCharacterLength(text, i);
    if (length == 0) {
      return FormatText("line %d holds a byte (0x%02X) that is not text", lineNumber,
                        static_cast<unsigned char>(text[i]));
    }
    if (text[i] == '\n') ++lineNumber;
    i += length;
  }
  // Every database ends its last line; one cut short does not.
  if (text.back() != '\n') return FormatText("it ends inside line %d (the file is cut short)", lineNumber);

  OpenSection section;
  bool inSection = false;
  // The second pass starts at 0 because the number rises at the top of each round, before any line
  // is skipped, so comments and blank lines count too.
  lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;

    if (line.front() == '[') {
      // A lone "[" fails the first test, so size() - 2 cannot wrap around.
      if (line.back() != ']' || Trim(line.substr(1, line.size() - 2)).empty()) {
        return FormatText("line %d is not a valid profile name", lineNumber);
      }
      if (inSection) {
        if (std::string missing = MissingKey(section); !missing.empty()) return missing;
      }
      // Starts with all flags cleared, so keys of the previous profile do not count for this one.
      section = OpenSection{std::string(Trim(line.substr(1, line.size() - 2))), {}};
      inSection = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    const std::string_view key = equals == std::string_view::npos ? line : Trim(line.substr(0, equals));
    // False from the start when there is no '=', so the return below also guards the substr(equals
    // + 1) that cuts out the value.
    bool keyShape = equals != std::string_view::npos && !key.empty();
    for (char c : key) keyShape = keyShape && IsKeyCharacter(c);
    if (!keyShape) return FormatText("line %d is neither a profile name nor a key", lineNumber);
    if (!inSection) return FormatText("line %d holds a key outside any profile", lineNumber);

    const std::string_view value = Trim(line.substr(equals + 1));
    // A key that is not in the table passes unchecked; a repeated one is checked each time.
    for (std::size_t k = 0; k < kRequiredKeys.size(); ++k) {
      if (!SameName(key, kRequiredKeys[k].name)) continue;
      if (!ValueFits(kRequiredKeys[k].kind, value)) {
        return FormatText("line %d: the value of %s in profile \"%s\" does not parse", lineNumber,
                          kRequiredKeys[k].name, section.name.c_str());
      }
      section.seen[k] = true;
    }
  }
  if (!inSection) return "it holds no profile";
  // The last profile has no header after it, so it is tested here; this also catches a text cut
  // off cleanly between two of its key lines.
  return MissingKey(section);
}

}  // namespace quillet
