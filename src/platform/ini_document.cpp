#include "platform/ini_document.h"

#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string CutToBuffer(std::string_view text, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  return std::string(text.substr(0, bufferSize - 1));
}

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
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

IniDocument::LoadResult IniDocument::LoadFile(const std::string& path) {
  Parse({});
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return errno == ENOENT ? LoadResult::kMissing : LoadResult::kUnreadable;
  std::string text;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return LoadResult::kUnreadable;
  Parse(text);
  return LoadResult::kLoaded;
}

void IniDocument::Parse(std::string_view text) {
  preamble_.clear();
  sections_.clear();
  crlf_ = false;
  bool firstLine = true;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
      if (firstLine) crlf_ = true;
    }
    firstLine = false;

    const std::string_view trimmed = Trim(raw);
    if (!trimmed.empty() && trimmed.front() == '[') {
      std::string_view name = trimmed.substr(1);
      name = name.substr(0, name.find(']'));
      sections_.push_back({std::string(Trim(name)), std::string(raw), {}});
      continue;
    }
    Line line{std::string(raw), 0};
    const auto equals = raw.find('=');
    if (!trimmed.empty() && trimmed.front() != ';' && equals != std::string_view::npos &&
        !Trim(raw.substr(0, equals)).empty()) {
      line.keyLength = equals;
    }
    (sections_.empty() ? preamble_ : sections_.back().lines).push_back(std::move(line));
  }
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const auto& section : sections_) names.push_back(section.name);
  return names;
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  name = Trim(name);
  for (const auto& section : sections_) {
    if (SameName(section.name, name)) return &section;
  }
  return nullptr;
}

IniDocument::Section* IniDocument::FindSection(std::string_view name) {
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::size_t IniDocument::KeyIndex(const Section& section, std::string_view key) {
  key = Trim(key);
  for (std::size_t i = 0; i < section.lines.size(); ++i) {
    const Line& line = section.lines[i];
    if (line.keyLength != 0 &&
        SameName(Trim(std::string_view(line.text).substr(0, line.keyLength)), key)) {
      return i;
    }
  }
  return kNoKey;
}

const IniDocument::Line* IniDocument::FindLine(std::string_view section,
                                               std::string_view key) const {
  const Section* found = FindSection(section);
  if (!found) return nullptr;
  const std::size_t index = KeyIndex(*found, key);
  return index == kNoKey ? nullptr : &found->lines[index];
}

std::string_view IniDocument::RawValue(const Line& line) {
  return Unquote(Trim(std::string_view(line.text).substr(line.keyLength + 1)));
}

bool IniDocument::HasKey(std::string_view section, std::string_view key) const {
  return FindLine(section, key) != nullptr;
}

std::string IniDocument::ReadText(std::string_view section, std::string_view key,
                                  std::string_view defaultValue, std::size_t bufferSize) const {
  const Line* line = FindLine(section, key);
  return CutToBuffer(line ? RawValue(*line) : defaultValue, bufferSize);
}

int IniDocument::ReadInt(std::string_view section, std::string_view key, int defaultValue) const {
  const Line* line = FindLine(section, key);
  return line ? ParseLeadingInt(RawValue(*line)) : defaultValue;
}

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
    sections_.push_back({std::string(section), std::move(header), {}});
    found = &sections_.back();
  }
  if (const std::size_t index = KeyIndex(*found, key); index != kNoKey) {
    // Keep the key as the file spells it; only the value changes.
    Line& line = found->lines[index];
    line.text.resize(line.keyLength + 1);
    line.text.append(value);
    return;
  }
  // New keys go after the last non-blank line, so a blank line before the next section
  // keeps separating the sections.
  auto& lines = found->lines;
  auto insertAt = lines.end();
  while (insertAt != lines.begin() && Trim((insertAt - 1)->text).empty()) --insertAt;
  lines.insert(insertAt, Line{std::move(newLine), key.size()});
}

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

bool IniDocument::SaveAtomically(const std::string& path) const {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;

  struct stat existing {};
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                           : NewFileMode();
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, Text()) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

std::string IniReadText(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t bufferSize) {
  IniDocument document;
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
                  std::string_view value) {
  IniDocument document;
  if (document.LoadFile(path) == IniDocument::LoadResult::kUnreadable) return false;
  document.WriteText(section, key, value);
  return document.SaveAtomically(path);
}

}  // namespace quillet::platform
