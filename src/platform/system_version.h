// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operating system's major version: the first number of the kernel release.
#include <optional>

namespace quillet::platform {

int SystemMajorVersion();

// Tests pin the version to exercise version-dependent paths; std::nullopt restores uname.
void OverrideSystemMajorVersion(std::optional<int> major);

}  // namespace quillet::platform
