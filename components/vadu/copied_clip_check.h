// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A copied clip read back before it counts: its seams decoded, every picture counted. A copy
// whose joins do not decode cleanly is no clip, whatever the plan said.
#include <cstdint>
#include <string>

#include "copy_cut.h"

namespace quillet::tools::copycut {

// Decodes the clip's pictures around its seams (all of them when it is short) and counts
// every packet: a clip that does not decode cleanly or holds other than `frames` pictures is
// no clip.
bool CheckClip(const std::string& path, std::int64_t frames, std::int64_t checkFirst,
               std::int64_t checkLastFrom, const CutCancelled& cancelled, std::string& error);

}  // namespace quillet::tools::copycut
