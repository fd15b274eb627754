// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file opened by libav as ffprobe opens it, whose reads end once `quit` turns true.
#include <atomic>
#include <string>

#include "media/av_owners.h"

namespace quillet::media {

// The file opened and its streams found; empty, with the library's reason (and its error
// messages, where a capture keeps them), when it cannot be. `quit` must outlive the input.
InputPtr OpenStoppableInput(const std::string& path, const std::atomic<bool>& quit,
                            std::string& error);

}  // namespace quillet::media
