// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillet::testing {
namespace {

// Picks TCP ports by binding throwaway sockets and tells by a trial connect whether one is being
// served. Both ways build their IPv4 address here and close their socket before they return. A
// port found is therefore free but not held, and the daemon meant for it should bind it soon.
sockaddr_in Address(const std::string& address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  return a;
}

// Binds address:port (0: any free one) and gives the port bound, or 0.
int Bind(const std::string& address, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in a = Address(address, port);
  socklen_t size = sizeof a;
  // Stays 0 when either call fails; getsockname overwrites the address with the port the kernel
  // chose.
  int bound = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
    bound = ntohs(a.sin_port);
  }
  ::close(fd);
  return bound;
}

}  // namespace

int FreeLoopbackPort(const std::vector<std::string>& addresses) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int port = Bind(addresses.front(), 0);
    if (port == 0) return 0;
    bool everywhere = true;
    // If 40001 is free on the first address but taken on the second, the next attempt draws
    // another port.
    for (std::size_t i = 1; i < addresses.size() && everywhere; ++i) {
      everywhere = Bind(addresses[i], port) == port;
    }
    if (everywhere) return port;
  }
  return 0;
}

bool Listening(const std::string& address, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a = Address(address, port);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return connected;
}

}  // namespace quillet::testing
