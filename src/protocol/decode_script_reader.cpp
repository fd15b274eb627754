// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/decode_script_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

namespace quillet {
namespace {

constexpr std::string_view kSourceCall = "directshowsource";
// A script is two short lines; a longer file is a video that happens to start with text.
constexpr std::size_t kLongestScript = 8192;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (Lower(text[i]) != head[i]) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

DecodeScriptSource Damaged() { return {DecodeScriptKind::kDamagedScript, {}, 30}; }

}  // namespace

DecodeScriptSource ReadDecodeScriptText(std::string_view text) {
  const std::string_view line = text.substr(0, text.find('\n'));
  std::string_view rest = Trimmed(line);
  if (!StartsWithNoCase(rest, kSourceCall)) return {};
  rest = Trimmed(rest.substr(kSourceCall.size()));
  if (rest.empty() || rest.front() != '(') return {};
  rest = Trimmed(rest.substr(1));
  if (rest.empty() || rest.front() != '"') return Damaged();

  DecodeScriptSource source;
  source.kind = DecodeScriptKind::kScript;
  std::size_t i = 1;
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    if (rest[i] == '\r') return Damaged();
    if (rest[i] == '\\') {
      // The writer doubles every backslash; a single one cannot come from it.
      if (i + 1 >= rest.size() || rest[i + 1] != '\\') return Damaged();
      ++i;
    }
    source.videoPath += rest[i];
  }
  if (i >= rest.size() || source.videoPath.empty()) return Damaged();

  // Named arguments up to the end of the call; only the frame rate matters to a reader.
  std::string_view after = rest.substr(i + 1);
  const std::size_t close = after.find(')');
  if (close == std::string_view::npos) return Damaged();
  const std::string_view tail = Trimmed(after.substr(close + 1));
  if (!(tail.empty() || tail == "\r")) return Damaged();
  std::string_view arguments = Trimmed(after.substr(0, close));
  if (!arguments.empty() && arguments.front() != ',') return Damaged();
  while (!arguments.empty()) {
    arguments.remove_prefix(1);  // the comma
    std::size_t comma = arguments.find(',');
    if (comma == std::string_view::npos) comma = arguments.size();
    const std::string_view argument = arguments.substr(0, comma);
    arguments.remove_prefix(comma);
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return Damaged();
    const std::string_view name = Trimmed(argument.substr(0, equals));
    if (!(name.size() == 3 && StartsWithNoCase(name, "fps"))) continue;
    const std::string_view value = Trimmed(argument.substr(equals + 1));
    double fps = 0;
    // from_chars reads the same whatever the process's locale is.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), fps);
    if (error != std::errc() || end != value.data() + value.size() || !(fps > 0 && fps <= 1000))
      return Damaged();
    source.framesPerSecond = fps;
  }
  return source;
}

DecodeScriptSource ReadDecodeScriptFile(const std::string& path) {
  // Never waits on a pipe or a device put where a file was expected.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return {};
  }
  std::string text(kLongestScript + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > kLongestScript) return {};
  text.resize(got);
  return ReadDecodeScriptText(text);
}

}  // namespace quillet
