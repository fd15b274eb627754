// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An sshd of the test's own on 127.0.0.1 and 127.0.0.2, two "hosts" on one machine, with a
// host key and a login key made for it; ssh run with -F sshConfig() reaches them without
// reading or writing anything in ~/.ssh.
#include <string>
#include <vector>

#include "background_process.h"

namespace quillet::testing {

class LoopbackSshd {
 public:
  // Every file goes into `folder` (ends in '/', private to the test).
  explicit LoopbackSshd(std::string folder) : folder_(std::move(folder)) {}

  // Makes the keys and configurations, starts sshd and waits until an ssh login to each
  // host works. False, with the reason, when it could not.
  bool Start(std::string& why);
  void Stop() { sshd_.Stop(); }

  const std::vector<std::string>& hosts() const { return hosts_; }
  std::string sshConfig() const { return folder_ + "ssh_config"; }
  // $HOME of the sessions sshd starts.
  std::string remoteHome() const { return folder_ + "remote home"; }
  // ssh with its options: the argv in front of a host and a command.
  std::vector<std::string> SshCommand() const { return {"ssh", "-F", sshConfig()}; }

 private:
  bool MakeKeys(std::string& why);
  bool WriteConfigs(int port);
  bool WaitForLogins(int port, std::string& why);

  std::string folder_;
  std::vector<std::string> hosts_ = {"127.0.0.1", "127.0.0.2"};
  BackgroundProcess sshd_;
};

}  // namespace quillet::testing
