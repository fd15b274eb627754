// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/command_line.h"

namespace quillet {

// Turns command-line text into arguments and back. SplitCommandLine reads left to right, and
// EscapeQuoted and JoinCommandLine write what it will read back as the same arguments. An argument
// begins at any non-blank character, so a bare pair of quotes yields an empty argument.
std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        std::size_t slashes = 0;
        while (i < line.size() && line[i] == '\\') ++slashes, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          // An odd count leaves one backslash to escape the quote. After an even count the quote
          // stays unread, and the next pass takes it as grouping.
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string EscapeQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t slashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++slashes;
    } else {
      // With the backslashes already copied, this makes 2n + 1: one before a quote becomes three,
      // which split into one and a literal quote.
      if (c == '"') out.append(slashes + 1, '\\');
      slashes = 0;
    }
    out += c;
  }
  out.append(slashes, '\\');  // they precede the closing quote
  return out;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    line += ' ';
    if (arg.empty() || arg.find_first_of(" \t\"") != std::string::npos) {
      line += '"' + EscapeQuoted(arg) + '"';
    } else {
      line += arg;
    }
  }
  return line;
}

}  // namespace quillet
