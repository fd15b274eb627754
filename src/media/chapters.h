// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chapters a file holds (Matroska, MP4, OGG...), read with libav, as segments named after
// them. Times count from the file's start, as the player shows them.
#include <string>
#include <vector>

#include "engine/cut_list.h"

namespace quillet::media {

// False, with the reason, when the file cannot be read; a file without chapters gives none.
// A chapter without an end runs to the next one, the last to the file's end; one without a
// title is named by its number ("Chapter 3").
bool ReadChapters(const std::string& path, std::vector<Segment>& chapters, std::string& error);

}  // namespace quillet::media
