// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A job whose program folder links the tools this build made, not stand-ins.
#include <string>

#include "../engine/job_fixture.h"

namespace quillet::testing {

class BuiltToolsJobFixture : public JobFixture {
 protected:
  std::string ToolTarget(const std::string& name) override {
    if (name == kEncoderToolName) return QUILLET_vadu_PATH;
    if (name == kVcdToolName) return QUILLET_vcdimage_PATH;
    return QUILLET_dvdimage_PATH;
  }
};

}  // namespace quillet::testing
