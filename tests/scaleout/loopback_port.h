// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TCP port no one listens on at any of the given loopback addresses, for a daemon a test
// starts. Another program may take it before the daemon does; the daemon then fails to
// start and the test says so.
#include <string>
#include <vector>

namespace quillet::testing {

// 0 when none was found.
int FreeLoopbackPort(const std::vector<std::string>& addresses = {"127.0.0.1"});

// Whether something accepts connections at address:port.
bool Listening(const std::string& address, int port);

}  // namespace quillet::testing
