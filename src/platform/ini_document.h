// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// INI files as the program's data files use them: case-insensitive section and key names,
// values trimmed of blanks with one enclosing pair of quotes removed, and writes that change
// only the line they concern. A document is read once and queried many times, so start-up
// does not reparse a file for every key.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet::platform {

class IniDocument {
 public:
  enum class LoadResult { kLoaded, kMissing, kUnreadable };

  IniDocument() = default;
  // Lines point into the document's own text: a copy would point into another document's.
  IniDocument(const IniDocument&) = delete;
  IniDocument& operator=(const IniDocument&) = delete;
  IniDocument(IniDocument&&) = default;
  IniDocument& operator=(IniDocument&&) = default;

  // Missing and unreadable files leave an empty document; the result tells them apart.
  LoadResult LoadFile(const std::string& path);
  void Parse(std::string_view text);

  // Section names in file order, as written (including repeated names).
  std::vector<std::string> SectionNames() const;

  bool HasKey(std::string_view section, std::string_view key) const;
  // The value, or `defaultValue` when the key is missing; cut to bufferSize - 1 characters
  // the way a fixed buffer of that size would hold it.
  std::string ReadText(std::string_view section, std::string_view key,
                       std::string_view defaultValue, std::size_t bufferSize) const;
  // Leading decimal digits with an optional sign; 0 for a value that is not a number.
  int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;

  // Replaces the value in place, or adds the key at the end of its section, or adds the
  // section at the end of the document. Every other line stays as it was.
  void WriteText(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;

  // Writes a temporary file beside `path`, flushes it to disk and renames it over `path`,
  // so an interrupted save leaves the old file whole. A link at `path` is followed: the
  // file it points to is replaced and the link stays. A file without write permission is
  // left alone. False when any step failed, with the reason in `whyNot` when given.
  bool SaveAtomically(const std::string& path, std::string* whyNot = nullptr) const;

 private:
  // A line is a view into the text read (most lines are only ever read) or into a string of
  // `written_` once it changes: loading a large file makes no string per line.
  struct Line {
    std::string_view text;
    std::size_t keyLength = 0;  // 0: not a key line
  };
  struct Section {
    std::string name;
    std::string_view header;
    std::vector<Line> lines;
    // Lower-case key -> index of its first line, built at the section's first lookup (a
    // document may hold many sections nobody asks for).
    mutable std::unordered_map<std::string, std::size_t> keys;
    mutable bool indexed = false;
  };

  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
  static std::size_t KeyIndex(const Section& section, std::string_view key);
  const Line* FindLine(std::string_view section, std::string_view key) const;
  static std::string_view RawValue(const Line& line);
  void ParseOwnText();
  std::string_view Keep(std::string text);

  std::shared_ptr<const std::string> source_;  // the text parsed; shared, so moves keep it
  std::deque<std::string> written_;             // lines written since; a deque never moves them
  std::vector<Line> preamble_;  // lines before the first section; never read as keys
  std::vector<Section> sections_;
  // Lower-case name -> index of the first section of that name.
  std::unordered_map<std::string, std::size_t> sectionIndex_;
  bool crlf_ = false;
};

// One-shot helpers over a file, for callers that touch a single key.
std::string IniReadText(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t bufferSize);
int IniReadInt(const std::string& path, std::string_view section, std::string_view key,
               int defaultValue);
std::vector<std::string> IniSectionNames(const std::string& path);
// Refuses (false) when the file exists but cannot be read, rather than replacing it with
// a file that holds only the new key.
bool IniWriteText(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view value, std::string* whyNot = nullptr);

// The file that a save of `path` replaces: `path` itself, or the end of its chain of links.
std::string SaveTarget(const std::string& path);

// Removes the temporary files ("NAME.XXXXXX") that saves of `path` left behind when they
// were cut off, once they are older than `olderThanSeconds`; only this user's regular files.
// Returns how many were removed.
int RemoveStaleSaveFiles(const std::string& path, int olderThanSeconds);

}  // namespace quillet::platform
