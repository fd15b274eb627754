// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/decode_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillet {

namespace {

// Fixed, so every video and every clip reuses (and replaces) the same file.
constexpr char kScriptTag[] = "qdsrc";

bool WriteWholeFile(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A failed close can mean the data never reached the file.
  const bool closed = ::close(fd) == 0;
  return done == data.size() && closed;
}

}  // namespace

std::string DoubleBackslashes(const std::string& path) {
  std::string out;
  out.reserve(path.size() * 2);
  for (const char c : path) {
    out += c;
    if (c == '\\') out += '\\';
  }
  return out;
}

std::string DecodeScriptPath(const std::string& tempFolder) {
  return tempFolder + "temp_0000_" + kScriptTag + ".aok";
}

int WriteDecodeScript(const std::string& videoPath, const std::string& tempFolder,
                      std::string& scriptPath) {
  scriptPath = DecodeScriptPath(tempFolder);

  // The script's string has no escape for a quote, and a line break would split the first
  // line. The previous video's script must not stay behind under the same name either:
  // the encoder would quietly cut that video instead of failing on this one.
  if (videoPath.find_first_of("\"\n\r") != std::string::npos) {
    ::unlink(scriptPath.c_str());
    return 0;
  }

  const std::string text = "DirectShowSource(\"" + DoubleBackslashes(videoPath) +
                           "\",fps=30.0,convertfps=true)\n"
                           "Subtitle(\" \",size=12,x=-1,y=-1)";

  return WriteWholeFile(scriptPath, text) ? 1 : 0;
}

}  // namespace quillet
