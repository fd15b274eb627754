#include "engine/decode_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/paths.h"

namespace quillet {

namespace {

// Fixed, so every video and every clip reuses (and replaces) the same file.
constexpr char kScriptTag[] = "qdsrc";

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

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

  const int fd = ::open(scriptPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  const bool written = WriteAll(fd, text);
  // A failed close can mean the data never reached the file.
  const bool closed = ::close(fd) == 0;
  return written && closed ? 1 : 0;
}

}  // namespace quillet
