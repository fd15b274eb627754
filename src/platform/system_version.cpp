// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_version.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace quillet::platform {

namespace {
std::optional<int> g_overrideMajor;
}

int SystemMajorVersion() {
  if (g_overrideMajor) return *g_overrideMajor;
  utsname info{};
  if (uname(&info) != 0) return 0;
  // The release reads like "6.1.0-18-amd64"; only its leading number matters.
  return static_cast<int>(std::strtol(info.release, nullptr, 10));
}

void OverrideSystemMajorVersion(std::optional<int> major) { g_overrideMajor = major; }

}  // namespace quillet::platform
