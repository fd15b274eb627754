// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a tool says last: its log passes through here on the way to the log file, and the
// last line that tells something is kept as the reason of its run.
#include <streambuf>
#include <string>
#include <string_view>

namespace quillet::tools {

// Whether a log line tells something: not a blank one, not the "NAME: running ..." line of a
// command the tool started.
bool SaysSomething(std::string_view line);

// Forwards every byte to `target` and keeps the last line that says something. A helper's
// bare "... exited with status N" counts only when nothing else was said: the helper's own
// words before it say more.
class LastWords : public std::streambuf {
 public:
  explicit LastWords(std::streambuf* target) : target_(target) {}
  // The line kept, at most kLongestReason bytes; empty when nothing was said.
  std::string Last() const;
  // Takes a line written past this buffer (a C stdio line).
  void Heard(std::string_view line);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void Take(const char* s, std::size_t n);
  std::streambuf* target_;
  std::string pending_;
  std::string last_;
  std::string lastBareStatus_;
};

}  // namespace quillet::tools
