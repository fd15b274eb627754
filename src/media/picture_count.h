// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many pictures a video file holds, by decoding its video: the check that a clip made
// before is whole.
#include <cstdint>
#include <string>

namespace quillet::media {

// False, with the reason in `error`, when the file cannot be opened, holds no video or its
// video cannot be decoded to the end.
bool CountPictures(const std::string& path, std::int64_t& pictures, std::string& error);

}  // namespace quillet::media
