#include "engine/decode_script.h"

#include <unistd.h>


#include "core/paths.h"
#include "platform/file_io.h"

namespace quillet {

namespace {

// Fixed, so every video and every clip reuses (and replaces) the same file.
constexpr char kScriptTag[] = "qdsrc";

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

  return platform::WriteWholeFile(scriptPath, text) ? 1 : 0;
}

}  // namespace quillet
