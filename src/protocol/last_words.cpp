// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/last_words.h"

#include "protocol/tool_result.h"

namespace quillet::tools {
namespace {

// "vcdxbuild exited with status 1" and nothing after it.
bool IsBareStatus(std::string_view line) {
  constexpr std::string_view kStatus = " exited with status ";
  const std::size_t at = line.find(kStatus);
  if (at == std::string_view::npos) return false;
  const std::string_view rest = line.substr(at + kStatus.size());
  // Only digits may follow, so "x exited with status 1" is bare while "x exited with status 1:
  // disk full" is not.
  return !rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// Judges what follows the first ": ", or the whole line when there is none: "tool: " with only
// blanks after it says nothing, "tool: disk full" does.
bool SaysSomething(std::string_view line) {
  const std::size_t colon = line.find(": ");
  const std::string_view text = colon == std::string_view::npos ? line : line.substr(colon + 2);
  if (text.rfind("running ", 0) == 0) return false;  // the command, not an outcome
  return text.find_first_not_of(" \t\r") != std::string_view::npos;
}

std::string LastWords::Last() const {
  std::string said = last_.empty() ? lastBareStatus_ : last_;
  // A line still unended was said after every other one.
  if (SaysSomething(pending_)) said = pending_;
  return Shortened(said);
}

void LastWords::Heard(std::string_view line) {
  // A '\r' left at the end would fail the digits-only test in IsBareStatus, and a bare status
  // would then replace the helper's own words.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!SaysSomething(line)) return;
  (IsBareStatus(line) ? lastBareStatus_ : last_) = line;
}

void LastWords::Take(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '\n') {
      // pending_ outlives the call, so a line written in several pieces is judged whole once its
      // newline arrives.
      Heard(pending_);
      pending_.clear();
    } else if (pending_.size() < 4 * kLongestReason) {
      // Bytes past the cap are left out of this copy only; the target still gets them.
      pending_ += s[i];
    }
  }
}

LastWords::int_type LastWords::overflow(int_type c) {
  // An eof argument carries no character to write, and returning eof itself would report a
  // failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  Take(&ch, 1);
  return target_->sputc(ch);
}

std::streamsize LastWords::xsputn(const char* s, std::streamsize n) {
  Take(s, static_cast<std::size_t>(n));
  return target_->sputn(s, n);
}

int LastWords::sync() { return target_->pubsync(); }

}  // namespace quillet::tools
