// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopback_sshd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "loopback_port.h"
#include "program_path.h"
#include "run_program.h"
#include "temp_folder.h"

namespace quillet::testing {
namespace {

// Both configuration files take a path with blanks in double quotes.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

bool MakeKey(const std::string& path, std::string& why) {
  const auto made =
      RunCapture({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "quillet-test", "-f", path});
  if (made.exitStatus != 0) why = "ssh-keygen: " + made.err;
  return made.exitStatus == 0;
}

}  // namespace

bool LoopbackSshd::MakeKeys(std::string& why) {
  if (folder_.find('"') != std::string::npos) {
    why = "the test folder's path holds a double quote";
    return false;
  }
  if (!MakeKey(folder_ + "host_key", why) || !MakeKey(folder_ + "login_key", why)) return false;
  std::ofstream(folder_ + "authorized_keys") << ReadWholeFile(folder_ + "login_key.pub");
  // sshd refuses keys and configurations others may write to.
  ::chmod((folder_ + "authorized_keys").c_str(), 0600);
  ::mkdir(remoteHome().c_str(), 0700);
  return true;
}

bool LoopbackSshd::WriteConfigs(int port) {
  std::ofstream sshd(folder_ + "sshd_config");
  for (const auto& host : hosts_) sshd << "ListenAddress " << host << ":" << port << "\n";
  sshd << "HostKey " << Quoted(folder_ + "host_key") << "\n"
       << "AuthorizedKeysFile " << Quoted(folder_ + "authorized_keys")
       << "\n"
       // The key's folders lie under the shared temporary folder, which others may write to.
       << "StrictModes no\n"
       << "PidFile none\n"
       << "UsePAM no\n"
       << "PasswordAuthentication no\n"
       << "KbdInteractiveAuthentication no\n"
       << "PermitRootLogin prohibit-password\n"
       << "PrintMotd no\n"
       << "PrintLastLog no\n"
       // Nothing in the user's home runs or is read at login: the login shell's start files
       // (~/.bashrc) are looked for in a home of the test's own.
       << "PermitUserRC no\n"
       << "PermitUserEnvironment no\n"
       << "SetEnv HOME=" << Quoted(remoteHome()) << "\n"
       << "MaxStartups 64\n"
       << "MaxSessions 64\n";
  std::ofstream ssh(folder_ + "ssh_config");
  ssh << "Host *\n"
      << "  Port " << port << "\n"
      << "  IdentityFile " << Quoted(folder_ + "login_key") << "\n"
      << "  IdentitiesOnly yes\n"
      << "  UserKnownHostsFile " << Quoted(folder_ + "known_hosts") << "\n"
      << "  GlobalKnownHostsFile /dev/null\n"
      << "  StrictHostKeyChecking accept-new\n"
      << "  BatchMode yes\n"
      << "  LogLevel ERROR\n";
  return static_cast<bool>(sshd) && static_cast<bool>(ssh);
}

bool LoopbackSshd::WaitForLogins(int port, std::string& why) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (const auto& host : hosts_) {
    while (true) {
      if (!sshd_.Running()) {
        why = "sshd ended: " + ReadWholeFile(sshd_.logFile());
        return false;
      }
      if (Listening(host, port)) {
        std::vector<std::string> login = SshCommand();
        login.insert(login.end(), {host, "true"});
        const auto run = RunCapture(login);
        if (run.exitStatus == 0) break;
        why = "ssh " + host + ": " + run.err;
      }
      if (std::chrono::steady_clock::now() > giveUp) {
        why = "sshd did not let us in within 20 s (" + why + "): " + ReadWholeFile(sshd_.logFile());
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return true;
}

bool LoopbackSshd::Start(std::string& why) {
  if (!MakeKeys(why)) return false;
  // sshd started by root needs its privilege separation folder, the one thing this fixture
  // makes outside the test's folder; Debian makes it only when its own sshd starts.
  if (::geteuid() == 0) ::mkdir("/run/sshd", 0755);
  // Another program may take the free port before sshd does: then another port.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int port = FreeLoopbackPort(hosts_);
    if (port == 0) {
      why = "no free port on " + hosts_.front() + " and " + hosts_.back();
      return false;
    }
    if (!WriteConfigs(port)) {
      why = "cannot write the configurations in " + folder_;
      return false;
    }
    // sshd insists on its full path (it starts itself again for each login).
    if (!sshd_.Start({FindProgram("sshd"), "-D", "-e", "-f", folder_ + "sshd_config"}, {},
                     folder_ + "sshd.log", why)) {
      return false;
    }
    if (WaitForLogins(port, why)) return true;
    sshd_.Stop();
  }
  return false;
}

}  // namespace quillet::testing
