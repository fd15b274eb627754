// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/tool_result.h"

#include "core/json_text.h"

namespace quillet {
namespace {

// Writes a tool's result line as a JSON object and reads it back. ResultLineText puts the fields
// in a fixed order; ReadResultLine walks the text with one cursor, which the Take helpers move
// past what they accept, and gives up at the first thing that does not fit. Both directions use
// kResultWords, so a code and its word stay paired.
struct ResultWord {
  int code;
  std::string_view word;
};
constexpr ResultWord kResultWords[] = {{kToolDone, "done"},
                                       {kToolFailed, "failed"},
                                       {kToolCancelled, "stopped"},
                                       {kToolFatal, "fatal"}};

std::string_view WordOf(int code) {
  for (const ResultWord& w : kResultWords) {
    if (w.code == code) return w.word;
  }
  return "failed";  // a code no runner knows is no success
}

// Reads the JSON text at text[at] this file writes: blanks, then `expected`.
bool Take(std::string_view text, std::size_t& at, char expected) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  // On a mismatch the cursor has moved past the blanks but not past the character, so another
  // token can still be tried there.
  if (at >= text.size() || text[at] != expected) return false;
  ++at;
  return true;
}

// The cursor is taken by value, so looking ahead leaves the caller's place unchanged.
bool Peek(std::string_view text, std::size_t at, char expected) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at < text.size() && text[at] == expected;
}

std::optional<std::string> TakeString(std::string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return ReadJsonString(text, at);
}

std::optional<bool> TakeBool(std::string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  for (const auto& [word, value] :
       {std::pair{std::string_view("true"), true}, std::pair{std::string_view("false"), false}}) {
    // Only the start is compared: in "truex" the x is left over, and the caller then refuses it
    // for want of a comma or brace. At the end of the text substr gives an empty view, which
    // matches neither word.
    if (text.substr(at, word.size()) == word) {
      at += word.size();
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ResultLineText(const ToolResultLine& line) {
  std::string text = "{\"result\":" + JsonString(WordOf(line.result)) +
                     ",\"reason\":" + JsonString(line.reason) + ",\"files\":[";
  for (std::size_t i = 0; i < line.files.size(); ++i) {
    if (i > 0) text += ',';
    text += JsonString(line.files[i]);
  }
  text += "],\"retry\":";
  text += line.retry ? "true" : "false";
  text += ",\"exactCutUnavailable\":" + JsonString(line.exactCutUnavailable) + "}";
  return text;
}

std::optional<ToolResultLine> ReadResultLine(std::string_view text) {
  // Fields are accepted in whatever order they come, and one that is absent keeps its default, so
  // "{}" reads as kToolFailed with empty texts.
  ToolResultLine line;
  std::size_t at = 0;
  bool anyField = false;
  if (!Take(text, at, '{')) return std::nullopt;
  while (!Peek(text, at, '}')) {
    // Text that stops after a field, such as {"retry":true, fails here: Peek finds no brace at the
    // end and there is no comma either.
    if (anyField && !Take(text, at, ',')) return std::nullopt;
    const auto key = TakeString(text, at);
    if (!key || !Take(text, at, ':')) return std::nullopt;
    if (*key == "result") {
      const auto word = TakeString(text, at);
      if (!word) return std::nullopt;
      bool known = false;
      for (const ResultWord& w : kResultWords) {
        if (w.word == *word) {
          line.result = w.code;
          known = true;
        }
      }
      if (!known) return std::nullopt;
    } else if (*key == "reason" || *key == "exactCutUnavailable") {
      auto value = TakeString(text, at);
      if (!value) return std::nullopt;
      (*key == "reason" ? line.reason : line.exactCutUnavailable) = std::move(*value);
    } else if (*key == "files") {
      if (!Take(text, at, '[')) return std::nullopt;
      while (!Peek(text, at, ']')) {
        // A comma is due once a file has been read, so the list itself serves as the flag.
        if (!line.files.empty() && !Take(text, at, ',')) return std::nullopt;
        auto file = TakeString(text, at);
        if (!file) return std::nullopt;
        line.files.push_back(std::move(*file));
      }
      Take(text, at, ']');
    } else if (*key == "retry") {
      const auto value = TakeBool(text, at);
      if (!value) return std::nullopt;
      line.retry = *value;
    } else {
      // An unknown key refuses the whole line, so a new field has to be added to the writer and
      // the reader together.
      return std::nullopt;
    }
    anyField = true;
  }
  Take(text, at, '}');
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
    ++at;
  }
  // Anything but blanks and line ends after the brace, such as a second object, makes the text
  // unreadable as a result line.
  if (at != text.size()) return std::nullopt;
  return line;
}

std::string Shortened(std::string text) {
  // 300 bytes pass unchanged; 301 become the first 297 and three dots, which is 300 again.
  if (text.size() > kLongestReason) text = text.substr(0, kLongestReason - 3) + "...";
  return text;
}

}  // namespace quillet
