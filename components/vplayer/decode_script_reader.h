#pragma once
// Recognises the two-line decode script that the window hands over in place of a video it
// could not open directly, and pulls out what the player needs from it.
#include <optional>
#include <string>
#include <string_view>

namespace quillet::vplayer {

struct ScriptedSource {
  std::string videoPath;        // as the script names it, backslash doubling undone
  double framesPerSecond = 30;  // the constant rate the script asks for
};

// Nothing when the text is not such a script.
std::optional<ScriptedSource> ParseDecodeScript(std::string_view text);

// Reads the start of the file; nothing when it cannot be read or is not a script (a video).
std::optional<ScriptedSource> ReadDecodeScript(const std::string& path);

}  // namespace quillet::vplayer
