// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reader of the decode script that the window writes in place of a video it could not
// open directly: the encoder tool and the player component both take it through here, so they
// agree on what is a script, what is a damaged one and what is a video.
#include <string>
#include <string_view>

namespace quillet {

enum class DecodeScriptKind {
  kNotScript,      // a video (or anything else): read it as it is
  kScript,         // videoPath and framesPerSecond hold what the script names
  kDamagedScript,  // starts like a script, but its first line cannot be read
};

struct DecodeScriptSource {
  DecodeScriptKind kind = DecodeScriptKind::kNotScript;
  std::string videoPath;        // the writer's backslash doubling undone
  double framesPerSecond = 30;  // the constant rate the script asks for
};

// The script's language ignores the case of names and blanks between tokens. A script's first
// line is `DirectShowSource("PATH"[,fps=RATE][,other=value...])`; the second line is ignored.
// A lone backslash in PATH, a line break in it, an empty PATH, a rate that is no number above
// 0 up to 1000, or anything after the call on its line makes the script damaged.
DecodeScriptSource ReadDecodeScriptText(std::string_view text);

// The same for a file. A file that cannot be read, is no regular file, or is longer than any
// script the window writes (a video that happens to begin with text) is no script.
DecodeScriptSource ReadDecodeScriptFile(const std::string& path);

}  // namespace quillet
