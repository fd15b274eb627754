// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine speaks English (it has no Qt); the window shows its messages, the names of its
// disc steps and its progress lines in the user's language. A message is matched against
// the engine's texts, placeholders and all ("The source video changed ...:\n%s\n..."), and
// given again in the translation with the same values; a message that begins with one of
// them (a failure and then the tool's own words) has that beginning translated, and each
// further line that is one of them too. What matches nothing is shown as it is.
#include <string>

#include "engine/job_progress_text.h"

namespace quillet::ui {

std::string EngineText(const std::string& text);

// The progress lines' words in the user's language.
JobProgressWords ProgressWords();

}  // namespace quillet::ui
