// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Slurm cluster of the test's own: munged, slurmctld and slurmd on this machine, one node
// of two CPUs in one partition, every file in the test's folder and the ports free ones.
// Clients reach it through the environment of Environment() (SLURM_CONF).
#include <string>
#include <vector>

#include "background_process.h"

namespace quillet::testing {

class OneNodeSlurm {
 public:
  // `folder` ends in '/' and is private to the test.
  explicit OneNodeSlurm(std::string folder) : folder_(std::move(folder)) {}
  ~OneNodeSlurm() { Stop(); }

  // Starts the daemons and waits until the node is idle. False, with the reason, when it
  // could not.
  bool Start(std::string& why);
  // Cancels what is left in the queue and ends the daemons.
  void Stop();

  // For sbatch, squeue, scancel and the jobs they start.
  std::vector<std::string> Environment() const { return {"SLURM_CONF=" + folder_ + "slurm.conf"}; }
  int cpus() const { return 2; }

 private:
  bool StartMunge(std::string& why);
  bool WriteSlurmConf(std::string& why);
  bool WaitForIdleNode(std::string& why);

  std::string folder_;
  std::string node_;
  BackgroundProcess munged_;
  BackgroundProcess slurmctld_;
  BackgroundProcess slurmd_;
  bool started_ = false;
};

}  // namespace quillet::testing
