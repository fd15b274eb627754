// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The library's messages while a reading runs on this thread, kept for the reading to judge
// instead of going to the program's error output. Other threads' messages go their usual way.
#include <string>
#include <utility>
#include <vector>

namespace quillet::media {

// Routes the library's messages through the captures. Only programs that own the library's
// messages call it: in the window the player has its own route for them, which must stay.
void InstallAvLogCapture();

struct AvLogLine {
  int level = 0;  // AV_LOG_ERROR, AV_LOG_WARNING...
  std::string text;
};

// Keeps nothing until InstallAvLogCapture has been called.
class AvLogCapture {
 public:
  AvLogCapture();
  ~AvLogCapture();
  AvLogCapture(const AvLogCapture&) = delete;
  AvLogCapture& operator=(const AvLogCapture&) = delete;

  const std::vector<AvLogLine>& Lines() const { return lines_; }
  // True when a message at `level` or more severe was given.
  bool Any(int level) const;
  void Keep(int level, std::string text) { lines_.push_back({level, std::move(text)}); }

 private:
  std::vector<AvLogLine> lines_;
  AvLogCapture* outer_ = nullptr;
};

}  // namespace quillet::media
