// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini_document.h"

#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <limits.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace quillet::platform {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerName(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

// Needs two characters, so a lone quote is kept as a value. One matching pair goes and inner
// quotes stay: ""a"" becomes "a" with its quotes.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// One place is reserved for the terminator a fixed buffer would need: "abcdef" with size 4 gives
// "abc", and size 0 gives nothing.
std::string CutToBuffer(std::string_view text, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  return std::string(text.substr(0, bufferSize - 1));
}

// Stops at the first character that is not a digit, so "12px" gives 12, and "px" or a lone sign
// gives 0.
int ParseLeadingInt(std::string_view text) {
  text = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Holding the value at INT_MAX + 1 prevents overflow on any number of digits and still lets
    // "-2147483648" come out exactly; a positive value is brought down to INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// umask can only be read by setting it, so it is put back at once. A mask of 022 gives mode 0644.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

IniDocument::LoadResult IniDocument::LoadFile(const std::string& path) {
  // Empties the document first, so each failure return below leaves no content from an earlier
  // load.
  Parse({});
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return errno == ENOENT ? LoadResult::kMissing : LoadResult::kUnreadable;
  auto text = std::make_shared<std::string>();
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text->append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return LoadResult::kUnreadable;
  source_ = std::move(text);
  ParseOwnText();
  return LoadResult::kLoaded;
}

void IniDocument::Parse(std::string_view text) {
  source_ = std::make_shared<const std::string>(text);
  ParseOwnText();
}

// Takes ownership of a changed line and returns a view of it that stays valid until the next parse
// clears written_.
std::string_view IniDocument::Keep(std::string text) {
  written_.push_back(std::move(text));
  return written_.back();
}

// Expects source_ to be set already. Every line is kept, including blanks, comments and text it
// cannot interpret, so that Text can reproduce them.
void IniDocument::ParseOwnText() {
  std::string_view text = *source_;
  written_.clear();
  preamble_.clear();
  sections_.clear();
  sectionIndex_.clear();
  crlf_ = false;
  bool firstLine = true;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // The last line may lack a newline; taking the whole rest then ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
      // The first line alone decides the line ending that Text uses for the whole document.
      if (firstLine) crlf_ = true;
    }
    firstLine = false;

    const std::string_view trimmed = Trim(raw);
    if (!trimmed.empty() && trimmed.front() == '[') {
      std::string_view name = trimmed.substr(1);
      // Without a closing bracket the rest of the line is the name. Text after the bracket is left
      // out of the name but survives in the header view.
      name = name.substr(0, name.find(']'));
      sections_.push_back({std::string(Trim(name)), raw, {}, {}});
      // try_emplace keeps the first section of a name. A repeated one is still listed and saved,
      // but lookups by name do not reach it.
      sectionIndex_.try_emplace(LowerName(sections_.back().name), sections_.size() - 1);
      continue;
    }
    Line line{raw, 0};
    const auto equals = raw.find('=');
    // A key line needs a non-blank name before its first '='. For "Size = 10" keyLength is 5, the
    // position of '=', which counts the blank after the name.
    if (!trimmed.empty() && trimmed.front() != ';' && equals != std::string_view::npos &&
        !Trim(raw.substr(0, equals)).empty()) {
      line.keyLength = equals;
    }
    if (sections_.empty()) {
      preamble_.push_back(std::move(line));
      continue;
    }
    sections_.back().lines.push_back(std::move(line));
  }
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const auto& section : sections_) names.push_back(section.name);
  return names;
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  const auto found = sectionIndex_.find(LowerName(Trim(name)));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

IniDocument::Section* IniDocument::FindSection(std::string_view name) {
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

// Builds the section's index on first use and returns the line position or kNoKey. When a key
// occurs twice the first line wins. Whoever inserts lines later must keep the stored positions
// right.
std::size_t IniDocument::KeyIndex(const Section& section, std::string_view key) {
  if (!section.indexed) {
    section.keys.reserve(section.lines.size());
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
      const Line& line = section.lines[i];
      if (line.keyLength == 0) continue;
      section.keys.try_emplace(LowerName(Trim(line.text.substr(0, line.keyLength))), i);
    }
    section.indexed = true;
  }
  const auto found = section.keys.find(LowerName(Trim(key)));
  return found == section.keys.end() ? kNoKey : found->second;
}

const IniDocument::Line* IniDocument::FindLine(std::string_view section,
                                               std::string_view key) const {
  const Section* found = FindSection(section);
  if (!found) return nullptr;
  const std::size_t index = KeyIndex(*found, key);
  return index == kNoKey ? nullptr : &found->lines[index];
}

// Valid for key lines only: it skips the name and the '=', so "Size = 10" with keyLength 5 yields
// "10".
std::string_view IniDocument::RawValue(const Line& line) {
  return Unquote(Trim(line.text.substr(line.keyLength + 1)));
}

bool IniDocument::HasKey(std::string_view section, std::string_view key) const {
  return FindLine(section, key) != nullptr;
}

std::string IniDocument::ReadText(std::string_view section, std::string_view key,
                                  std::string_view defaultValue, std::size_t bufferSize) const {
  const Line* line = FindLine(section, key);
  // The default is cut to the buffer size too, but is neither trimmed nor unquoted.
  return CutToBuffer(line ? RawValue(*line) : defaultValue, bufferSize);
}

int IniDocument::ReadInt(std::string_view section, std::string_view key, int defaultValue) const {
  const Line* line = FindLine(section, key);
  // The default covers a missing key only; a key that is present but empty or not numeric gives 0.
  return line ? ParseLeadingInt(RawValue(*line)) : defaultValue;
}

// The value is stored exactly as given, with no quotes added, so blanks at its ends or an
// enclosing pair of quotes are lost when it is read back.
void IniDocument::WriteText(std::string_view section, std::string_view key,
                            std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  std::string newLine;
  newLine.reserve(key.size() + 1 + value.size());
  newLine.append(key).append("=").append(value);

  Section* found = FindSection(section);
  if (!found) {
    std::string header = "[";
    header.append(section).append("]");
    sections_.push_back({std::string(section), Keep(std::move(header)), {}, {}});
    sectionIndex_.try_emplace(LowerName(section), sections_.size() - 1);
    // Taken after push_back, which may move the sections. The index holds positions rather than
    // pointers for the same reason.
    found = &sections_.back();
  }
  if (const std::size_t index = KeyIndex(*found, key); index != kNoKey) {
    // Keep the key as the file spells it; only the value changes.
    Line& line = found->lines[index];
    // Copies up to and including the '=', so writing 20 over "Size = 10" gives "Size =20".
    // keyLength stays correct because the name part is unchanged.
    std::string changed(line.text.substr(0, line.keyLength + 1));
    changed.append(value);
    line.text = Keep(std::move(changed));
    return;
  }
  // New keys go after the last non-blank line, so a blank line before the next section
  // keeps separating the sections.
  auto& lines = found->lines;
  auto insertAt = lines.end();
  while (insertAt != lines.begin() && Trim((insertAt - 1)->text).empty()) --insertAt;
  // Only blank lines follow the new one, so no indexed key moves. (KeyIndex above has built
  // the section's index.)
  found->keys.try_emplace(LowerName(key), static_cast<std::size_t>(insertAt - lines.begin()));
  // The new line starts with the trimmed key followed directly by '=', so the key's size is also
  // the position of the '='.
  lines.insert(insertAt, Line{Keep(std::move(newLine)), key.size()});
}

// Ends every line with the chosen line ending, so a text whose last line had none gains one, and
// mixed endings become uniform.
std::string IniDocument::Text() const {
  const std::string_view eol = crlf_ ? "\r\n" : "\n";
  std::string text;
  auto append = [&](std::string_view line) { text.append(line).append(eol); };
  for (const auto& line : preamble_) append(line.text);
  for (const auto& section : sections_) {
    append(section.header);
    for (const auto& line : section.lines) append(line.text);
  }
  return text;
}

std::string SaveTarget(const std::string& path) {
  std::string target = path;
  // A chain longer than the system's own limit is a loop; the save then fails at the link.
  for (int hops = 0; hops < 40; ++hops) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
    // readlink fails on anything that is not a link, including a path that does not exist yet,
    // which makes that path the target.
    if (length < 0) break;
    std::string next(buffer, static_cast<std::size_t>(length));
    if (next.empty()) break;
    if (next.front() != '/') {
      const std::size_t slash = target.rfind('/');
      // A relative link counts from the folder that holds the link: /etc/a.ini pointing to
      // ../b.ini becomes /etc/../b.ini.
      next = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + next;
    }
    target = std::move(next);
  }
  return target;
}

// Looks beside the resolved target, because that is where SaveAtomically creates its temporary
// files, and matches their names exactly.
int RemoveStaleSaveFiles(const std::string& path, int olderThanSeconds) {
  const std::string target = SaveTarget(path);
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // mkstemp's six letters and digits after the name and a dot.
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    bool sixLetters = true;
    for (char c : name.substr(prefix.size())) {
      sixLetters = sixLetters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9'));
    }
    if (!sixLetters) continue;
    const std::string file = (slash == std::string::npos ? std::string() : folder) + std::string(name);
    struct stat info {};
    // lstat judges the entry itself, so a link with a matching name is skipped. The age test
    // spares a save still under way: with a limit of 3600, a file changed ten minutes ago stays.
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || now - info.st_mtime < olderThanSeconds) {
      continue;
    }
    if (::unlink(file.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool IniDocument::SaveAtomically(const std::string& path, std::string* whyNot) const {
  const auto fail = [whyNot](const std::string& reason) {
    if (whyNot) *whyNot = reason;
    return false;
  };
  // Resolving links first makes the rename replace the real file instead of the link.
  const std::string target = SaveTarget(path);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // The user's way of keeping the settings as they are; root would pass access() anyway.
  if (exists && ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
    return fail("the file is read-only");
  }
  if (exists && !S_ISREG(existing.st_mode)) return fail("it is not a regular file");

  // The temporary file shares the target's folder because rename cannot cross file systems.
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail(std::strerror(errno));

  // mkstemp creates the file for its owner alone, so the old file's mode is carried over, or the
  // usual mode for a new file is applied.
  const mode_t mode = exists ? (existing.st_mode & 07777) : NewFileMode();
  // The data must be on disk before the rename; otherwise a crash could leave the new name on an
  // incomplete file. errno is saved next, before close can change it.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, Text()) && ::fsync(fd) == 0;
  int reason = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return fail(std::strerror(reason));
  }
  return true;
}

std::string IniReadText(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t bufferSize) {
  IniDocument document;
  // The load result can be ignored here: a missing or unreadable file leaves an empty document,
  // which gives the default.
  document.LoadFile(path);
  return document.ReadText(section, key, defaultValue, bufferSize);
}

int IniReadInt(const std::string& path, std::string_view section, std::string_view key,
               int defaultValue) {
  IniDocument document;
  document.LoadFile(path);
  return document.ReadInt(section, key, defaultValue);
}

std::vector<std::string> IniSectionNames(const std::string& path) {
  IniDocument document;
  document.LoadFile(path);
  return document.SectionNames();
}

bool IniWriteText(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value, std::string* whyNot) {
  IniDocument document;
  // A missing file is accepted and is created by the save.
  if (document.LoadFile(path) == IniDocument::LoadResult::kUnreadable) {
    if (whyNot) *whyNot = std::strerror(errno);
    return false;
  }
  document.WriteText(section, key, value);
  return document.SaveAtomically(path, whyNot);
}

}  // namespace quillet::platform
