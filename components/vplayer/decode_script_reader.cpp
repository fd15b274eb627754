#include "decode_script_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

namespace quillet::vplayer {
namespace {

constexpr std::string_view kSourceCall = "directshowsource(";
// A script is two short lines; anything longer is a video that happens to start with text.
constexpr std::size_t kLongestScript = 8192;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (Lower(text[i]) != head[i]) return false;
  }
  return true;
}

void SkipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

// The writer doubles every backslash; a single one is kept as it stands.
std::string UndoubleBackslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
  }
  return out;
}

}  // namespace

std::optional<ScriptedSource> ParseDecodeScript(std::string_view text) {
  // The script's language ignores the case of names and blanks between tokens.
  std::size_t pos = 0;
  SkipBlanks(text, pos);
  if (!StartsWithNoCase(text.substr(pos), kSourceCall)) return std::nullopt;
  pos += kSourceCall.size();
  SkipBlanks(text, pos);
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  const std::size_t close = text.find('"', pos + 1);
  if (close == std::string_view::npos || close == pos + 1) return std::nullopt;

  ScriptedSource source;
  source.videoPath = UndoubleBackslashes(text.substr(pos + 1, close - pos - 1));

  // Named arguments up to the end of the call; only the frame rate matters to a player.
  const std::size_t end = text.find(')', close);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view arguments = text.substr(close + 1, end - close - 1);
  for (std::size_t at = 0; at < arguments.size();) {
    std::size_t comma = arguments.find(',', at);
    if (comma == std::string_view::npos) comma = arguments.size();
    std::string_view argument = arguments.substr(at, comma - at);
    std::size_t p = 0;
    SkipBlanks(argument, p);
    if (StartsWithNoCase(argument.substr(p), "fps")) {
      p += 3;
      SkipBlanks(argument, p);
      if (p < argument.size() && argument[p] == '=') {
        std::size_t n = p + 1;
        SkipBlanks(argument, n);
        double fps = 0;
        // from_chars reads the same whatever the process's locale is.
        const auto [ptr, error] =
            std::from_chars(argument.data() + n, argument.data() + argument.size(), fps);
        if (error == std::errc() && ptr != argument.data() + n && fps > 0 && fps <= 1000) {
          source.framesPerSecond = fps;
        }
      }
    }
    at = comma + 1;
  }
  return source;
}

std::optional<ScriptedSource> ReadDecodeScript(const std::string& path) {
  // Never waits on a pipe or a device put where a file was expected.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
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
  if (got > kLongestScript) return std::nullopt;
  text.resize(got);
  return ParseDecodeScript(text);
}

}  // namespace quillet::vplayer
