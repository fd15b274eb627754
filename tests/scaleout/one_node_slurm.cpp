// SPDX-License-Identifier: GPL-3.0-or-later
#include "one_node_slurm.h"

#include <pwd.h>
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

// slurm.conf takes a value with blanks in double quotes.
std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

// Asks `ready` at once, then about every 100 ms. The deadline is checked only after a false
// answer, so a slow `ready` can run past it.
template <typename Ready>
bool WaitUntil(Ready ready, int seconds) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace

// Makes a fresh key and starts munged on a socket in the test's folder. This comes before the
// Slurm daemons, whose slurm.conf names that same socket for authentication.
bool OneNodeSlurm::StartMunge(std::string& why) {
  const std::string munge = folder_ + "munge/";
  ::mkdir(munge.c_str(), 0700);
  const auto key = RunCapture(
      {"dd", "if=/dev/urandom", "of=" + munge + "key", "bs=1024", "count=1", "status=none"});
  if (key.exitStatus != 0) {
    why = "dd: " + key.err;
    return false;
  }
  ::chmod((munge + "key").c_str(), 0600);
  // --force: the socket's folder is private to the test, where munged wants it open to all.
  if (!munged_.Start(
          {FindProgram("munged"), "--foreground", "--force", "--socket=" + munge + "socket",
           "--key-file=" + munge + "key", "--pid-file=" + munge + "pid",
           "--log-file=" + munge + "log", "--seed-file=" + munge + "seed"},
          {}, munge + "output", why)) {
    return false;
  }
  struct stat socket {};
  // The wait ends when the socket appears or munged dies, so a bad start is reported without using
  // up the 10 seconds. The second Running() tells the two apart.
  if (!WaitUntil(
          [&] { return !munged_.Running() || ::stat((munge + "socket").c_str(), &socket) == 0; },
          10) ||
      !munged_.Running()) {
    why = "munged did not start: " + ReadWholeFile(munge + "output");
    return false;
  }
  return true;
}

// Settles the node name and both ports, then writes them into the one slurm.conf that the daemons
// and the client commands share. The node name is kept in node_ for the later sinfo query.
bool OneNodeSlurm::WriteSlurmConf(std::string& why) {
  if (folder_.find('"') != std::string::npos) {
    why = "the test folder's path holds a double quote";
    return false;
  }
  // The zeroed array and the byte held back keep the name terminated even if gethostname cuts it
  // short.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // Keeps the short name: "node7.lan" gives "node7", and a name without a dot stays whole.
  node_ = std::string(host).substr(0, std::string(host).find('.'));
  const passwd* user = ::getpwuid(::getuid());
  const int controllerPort = FreeLoopbackPort();
  // The first port is not held while the second is sought, so the same number can come back. A 0
  // ends the search and is reported below.
  int nodePort = FreeLoopbackPort();
  while (nodePort == controllerPort && controllerPort != 0) nodePort = FreeLoopbackPort();
  if (node_.empty() || user == nullptr || controllerPort == 0 || nodePort == 0) {
    why = "no host name, user name or free ports";
    return false;
  }
  ::mkdir((folder_ + "state").c_str(), 0700);
  ::mkdir((folder_ + "spool").c_str(), 0700);
  std::ofstream conf(folder_ + "slurm.conf");
  // The process id gives clusters of tests running at the same time different names.
  conf << "ClusterName=quillet" << ::getpid() << "\n"
       << "SlurmctldHost=" << node_ << "(127.0.0.1)\n"
       << "SlurmctldPort=" << controllerPort << "\n"
       << "SlurmdPort=" << nodePort << "\n"
       << "SlurmUser=" << user->pw_name << "\n"
       << "SlurmdUser=" << user->pw_name << "\n"
       << "AuthType=auth/munge\n"
       << "CredType=cred/munge\n"
       << "AuthInfo=" << Quoted("socket=" + folder_ + "munge/socket") << "\n"
       << "StateSaveLocation=" << Quoted(folder_ + "state") << "\n"
       << "SlurmdSpoolDir=" << Quoted(folder_ + "spool") << "\n"
       << "SlurmctldPidFile=" << Quoted(folder_ + "slurmctld.pid") << "\n"
       << "SlurmdPidFile=" << Quoted(folder_ + "slurmd.pid") << "\n"
       << "SlurmctldLogFile=" << Quoted(folder_ + "slurmctld.log") << "\n"
       << "SlurmdLogFile=" << Quoted(folder_ + "slurmd.log") << "\n"
       << "ProctrackType=proctrack/linuxproc\n"
       << "TaskPlugin=task/none\n"
       << "JobAcctGatherType=jobacct_gather/none\n"
       << "AccountingStorageType=accounting_storage/none\n"
       << "SelectType=select/cons_tres\n"
       << "SelectTypeParameters=CR_CPU\n"
       << "SchedulerType=sched/builtin\n"
       << "MpiDefault=none\n"
       << "ReturnToService=2\n"
       // A cancelled task gets this long between SIGTERM and SIGKILL.
       << "KillWait=5\n"
       // An ended job's record is kept this long; sbatch --wait looks at the job at growing
       // intervals up to half of it (2 s, then 8 s), so it always finds every task's end.
       << "MinJobAge=16\n"
       // A machine with fewer cores still runs the node as configured.
       << "SlurmdParameters=config_overrides\n"
       << "NodeName=" << node_ << " NodeAddr=127.0.0.1 CPUs=" << cpus() << " State=UNKNOWN\n"
       << "PartitionName=units Nodes=" << node_ << " Default=YES MaxTime=INFINITE State=UP\n";
  return static_cast<bool>(conf);
}

// Polls sinfo until the node can take jobs, and collects the output of both daemons for the reason
// if it cannot.
bool OneNodeSlurm::WaitForIdleNode(std::string& why) {
  std::string state;
  const bool idle = WaitUntil(
      [&] {
        // Answering true for a dead daemon only cuts the wait short; the check after the wait
        // turns it into a failure.
        if (!slurmctld_.Running() || !slurmd_.Running()) return true;
        state =
            RunCapture({"sinfo", "--noheader", "--nodes=" + node_, "--format=%t"}, Environment())
                .out;
        // The match is exact, so "idle*", sinfo's mark for a node that does not respond, keeps the
        // wait going.
        return state == "idle\n";
      },
      30);
  if (idle && slurmctld_.Running() && slurmd_.Running()) return true;
  why = "the node is not idle within 30 s (sinfo: " + state +
        "); slurmctld: " + ReadWholeFile(slurmctld_.logFile()) +
        "\nslurmd: " + ReadWholeFile(slurmd_.logFile());
  return false;
}

// Each step needs the one before it, and the first failure ends the chain. Daemons already running
// are left to Stop(), which the destructor calls too.
bool OneNodeSlurm::Start(std::string& why) {
  if (!StartMunge(why) || !WriteSlurmConf(why)) return false;
  // Set once slurm.conf is written and before slurmctld starts, so Stop() also clears the queue
  // after a start that failed halfway.
  started_ = true;
  const std::string conf = folder_ + "slurm.conf";
  return slurmctld_.Start({FindProgram("slurmctld"), "-D", "-f", conf}, Environment(),
                          folder_ + "slurmctld.output", why) &&
         slurmd_.Start({FindProgram("slurmd"), "-D", "-f", conf}, Environment(),
                       folder_ + "slurmd.output", why) &&
         WaitForIdleNode(why);
}

// Can be called again, as the destructor does after an explicit Stop(): the queue is then skipped
// and the daemons' own Stop() does nothing.
void OneNodeSlurm::Stop() {
  // scancel and squeue need a live controller to answer them.
  if (started_ && slurmctld_.Running()) {
    // Job steps run under slurmd's own helpers, outside its process group: end them first.
    RunCapture({"scancel", "--quiet", "--partition=units"}, Environment());
    // Cancelled jobs get KillWait, 5 seconds, before SIGKILL, so 15 seconds leaves room for them
    // to go. The daemons are stopped even if the queue has not emptied by then.
    WaitUntil(
        [&] {
          return RunCapture({"squeue", "--noheader", "--format=%i"}, Environment()).out.empty();
        },
        15);
  }
  started_ = false;
  // munged goes last because the other two authenticate through it.
  slurmd_.Stop();
  slurmctld_.Stop();
  munged_.Stop();
}

}  // namespace quillet::testing
