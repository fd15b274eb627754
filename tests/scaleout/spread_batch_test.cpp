// SPDX-License-Identifier: GPL-3.0-or-later
// A job planned once and made unit by unit on other "machines", as the README's recipes do:
// GNU Parallel over ssh to two loopback hosts, and a Slurm job array on a one-node cluster,
// each with part of the first run killed at work and then run again. Either way the output
// folder must end up holding exactly the planned clips, picture for picture those of a
// one-machine run of the same job, and nothing else.
#include <signal.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "loopback_sshd.h"
#include "numbered_media.h"
#include "one_node_slurm.h"
#include "program_path.h"
#include "run_program.h"
#include "shell_quoted.h"
#include "temp_folder.h"
#include "unit_processes.h"

namespace quillet::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSplit = QUILLET_RUNTIME_DIR "quillet-split";

// Units killed in the first run: enough to leave holes in the middle of the job.
constexpr std::size_t kUnitsToKill = 2;
// Units at work at once: one per ssh host, and as many array tasks.
constexpr int kAtOnce = 2;

struct JobKind {
  const char* name;
  std::vector<std::string> options;
};

// Test names show the kind, not the bytes of the struct.
void PrintTo(const JobKind& kind, std::ostream* out) { *out << kind.name; }

const JobKind kJobKinds[] = {
    {"ReEncoded", {"--profile", "generic-mp4-h264", "--clips", "6"}},
    {"KeyFrameCopies", {"--profile", "generic-original", "--cut", "keyframe", "--clips", "7"}},
};

struct PlannedUnit {
  int index = -1;
  std::string output;
};

// The pictures of a clip in playing order, one checksum each, their times left out: a clip
// made elsewhere must show the same pictures, wherever its times start.
std::vector<std::string> PictureSums(const std::string& clip) {
  const auto run = RunCapture(
      {"ffmpeg", "-nostdin", "-v", "error", "-i", clip, "-map", "0:v:0", "-f", "framemd5", "-"});
  std::vector<std::string> sums;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t comma = line.rfind(',');
    sums.push_back(line.substr(line.find_first_not_of(' ', comma + 1)));
  }
  return sums;
}

// Every entry of a folder, hidden ones too, by name.
std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string MissingProgram(const std::vector<std::string>& programs) {
  for (const auto& program : programs) {
    if (FindProgram(program).empty()) return program;
  }
  return {};
}

class SpreadBatchTest : public ::testing::TestWithParam<JobKind> {
 protected:
  void SetUp() override {
    // A blank in every path the recipes hand on.
    for (const auto& folder : {work_, out_, reference_, work_ + "tmp/", work_ + "run/"}) {
      ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0) << folder;
    }
    NumberedSource numbered;
    numbered.name = "numbered source.mp4";
    // A key frame every 12 frames, so each key-frame copy holds a few of them.
    numbered.codecArgs = {"-c:v", "libx264",  "-preset", "veryfast", "-bf", "2",    "-g",
                          "12",   "-pix_fmt", "yuv420p", "-c:a",     "aac", "-b:a", "64k"};
    numbered.seconds = 6.0;
    source_ = work_ + numbered.name;
    std::string error;
    ASSERT_TRUE(MakeNumberedSource(numbered, source_, error)) << error;
  }

  // What every quillet-split run gets, wherever it runs: working files stay in the test's
  // folder.
  std::vector<std::string> Environment() const {
    return {"TMPDIR=" + work_ + "tmp", "XDG_RUNTIME_DIR=" + work_ + "run"};
  }

  std::vector<std::string> JobArgs(const std::string& folder) const {
    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(), {"-o", folder, source_});
    return args;
  }

  // Plans the job into out_ and writes the plan to plan_.
  void Plan() {
    std::vector<std::string> argv = {kSplit, "--plan"};
    const auto job = JobArgs(out_);
    argv.insert(argv.end(), job.begin(), job.end());
    const auto planned = RunCapture(argv, Environment());
    ASSERT_EQ(planned.exitStatus, 0) << planned.err;
    std::ofstream(plan_) << planned.out;
    std::istringstream lines(planned.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const auto head = nlohmann::json::parse(line);
    ASSERT_EQ(head.at("kind"), "plan") << line;
    EXPECT_EQ(head.at("schema"), 1);
    while (std::getline(lines, line)) {
      const auto unit = nlohmann::json::parse(line);
      if (unit.at("kind") != "unit") continue;
      // Numbered from 0 in order: the recipes hand out 0..N as the indexes.
      EXPECT_EQ(unit.at("index").get<std::size_t>(), units_.size()) << line;
      units_.push_back({unit.at("index").get<int>(), unit.at("output").get<std::string>()});
      EXPECT_EQ(fs::path(units_.back().output).parent_path(), fs::path(out_).parent_path()) << line;
    }
    ASSERT_EQ(units_.size(), head.at("units").get<std::size_t>());
    ASSERT_GE(units_.size(), 6u);
    ASSERT_LE(units_.size(), 8u);
    EXPECT_TRUE(FolderEntries(out_).empty()) << "a plan makes nothing";
  }

  // The units' indexes as the arguments of one run each.
  std::vector<std::string> Indexes() const {
    std::vector<std::string> indexes;
    for (const auto& unit : units_) indexes.push_back(std::to_string(unit.index));
    return indexes;
  }

  // The output folder holds the planned names, nothing else, each clip with the pictures of
  // the clip of that name from the job run on this machine alone.
  void ExpectTheOneMachineClips() {
    std::vector<std::string> argv = {kSplit};
    const auto job = JobArgs(reference_);
    argv.insert(argv.end(), job.begin(), job.end());
    const auto alone = RunCapture(argv, Environment());
    ASSERT_EQ(alone.exitStatus, 0) << alone.err;

    std::set<std::string> planned;
    for (const auto& unit : units_) planned.insert(fs::path(unit.output).filename().string());
    EXPECT_EQ(FolderEntries(out_), planned);
    EXPECT_EQ(FolderEntries(reference_), planned);
    for (const auto& name : planned) {
      const auto sums = PictureSums(out_ + name);
      EXPECT_FALSE(sums.empty()) << name;
      EXPECT_EQ(sums, PictureSums(reference_ + name)) << name;
    }
  }

  TempFolder temp_;
  const std::string work_ = temp_.File("spread batch/");
  const std::string out_ = work_ + "clips out/";
  const std::string reference_ = work_ + "one machine/";
  const std::string plan_ = work_ + "job plan.jsonl";
  std::string source_;
  std::vector<PlannedUnit> units_;
};

// Sends SIGTERM, as a time limit does, to units caught at work until `count` are hit or
// `stillRunning` says the run is over; gives the indexes hit.
template <typename StillRunning>
std::set<int> KillUnitsAtWork(const std::string& plan, std::size_t count,
                              StillRunning stillRunning) {
  std::set<int> killed;
  while (stillRunning()) {
    if (killed.size() == count) continue;
    for (const auto& unit : FindUnitProcesses(plan)) {
      if (unit.atWork && killed.size() < count && !killed.count(unit.index)) {
        ::kill(unit.pid, SIGTERM);
        killed.insert(unit.index);
      }
    }
  }
  return killed;
}

// Exit value of each unit by index, from a joblog of GNU Parallel (tab separated, a header
// line, Seq counting the arguments from 1); later lines of a unit stand over earlier ones.
std::map<int, int> JoblogExits(const std::string& joblog, std::size_t fromLine = 0) {
  std::map<int, int> exits;
  std::istringstream lines(ReadWholeFile(joblog));
  std::string line;
  std::getline(lines, line);
  for (std::size_t n = 0; std::getline(lines, line); ++n) {
    if (n < fromLine) continue;
    std::vector<std::string> fields;
    std::istringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    if (fields.size() < 8) continue;
    // Exitval, or 128 + Signal for a job ended by one.
    const int signal = std::stoi(fields[7]);
    exits[std::stoi(fields[0]) - 1] = signal ? 128 + signal : std::stoi(fields[6]);
  }
  return exits;
}

TEST_P(SpreadBatchTest, GnuParallelOverTwoHostsResumesTheKilledUnits) {
  if (const auto missing = MissingProgram({"parallel", "ssh", "ssh-keygen", "sshd", "perl"});
      !missing.empty()) {
    GTEST_SKIP() << missing << " is not installed";
  }
  ASSERT_NO_FATAL_FAILURE(Plan());
  LoopbackSshd sshd(work_);
  std::string why;
  if (!sshd.Start(why)) GTEST_SKIP() << "no sshd of our own: " << why;

  const std::string logins = work_ + "ssh logins";
  std::ofstream loginFile(logins);
  for (const auto& host : sshd.hosts()) loginFile << "1/" << host << "\n";
  loginFile.close();
  const std::string joblog = work_ + "job log";
  // GNU Parallel keeps its files under $HOME; the units get the test's working folders.
  std::vector<std::string> environment = Environment();
  environment.push_back("HOME=" + work_);
  std::vector<std::string> parallel = {
      "parallel", "--will-cite", "--sshloginfile", logins,
      // GNU Parallel hands --ssh to a shell.
      "--ssh", "ssh -F " + ShellQuoted(sshd.sshConfig()), "--joblog", joblog, "--env", "TMPDIR",
      "--env", "XDG_RUNTIME_DIR", "-q", kSplit, "--from-plan", plan_, "--index", "{}", ":::"};
  const auto indexes = Indexes();
  parallel.insert(parallel.end(), indexes.begin(), indexes.end());

  tools::ChildProcess first;
  ASSERT_TRUE(first.Start(parallel, environment, why)) << why;
  std::string firstLog;
  const auto killed = KillUnitsAtWork(plan_, kUnitsToKill, [&] {
    return first.Poll(2, [&](tools::ChildProcess::Stream, std::string_view line) {
      firstLog.append(line).append("\n");
    });
  });
  const int firstStatus = first.Wait();
  ASSERT_FALSE(killed.empty()) << "no unit caught at work\n" << firstLog;
  EXPECT_NE(firstStatus, 0) << firstLog;
  std::set<int> failed;
  const auto firstExits = JoblogExits(joblog);
  EXPECT_EQ(firstExits.size(), units_.size()) << ReadWholeFile(joblog);
  for (const auto& [index, status] : firstExits) {
    if (status != 0) failed.insert(index);
  }
  EXPECT_EQ(failed, killed) << ReadWholeFile(joblog) << firstLog;
  for (const int index : killed) {
    EXPECT_FALSE(fs::exists(units_[index].output)) << "a killed unit left its clip";
  }

  parallel.insert(parallel.begin() + 1, "--resume-failed");
  const auto resumed = RunCapture(parallel, environment);
  EXPECT_EQ(resumed.exitStatus, 0) << resumed.out << resumed.err;
  // The second run made again what failed, and only that.
  std::map<int, int> rerun = JoblogExits(joblog, units_.size());
  std::set<int> rerunIndexes;
  for (const auto& [index, status] : rerun) {
    rerunIndexes.insert(index);
    EXPECT_EQ(status, 0) << index;
  }
  EXPECT_EQ(rerunIndexes, failed) << ReadWholeFile(joblog);
  sshd.Stop();
  ExpectTheOneMachineClips();
}

TEST_P(SpreadBatchTest, SlurmArrayRunAgainFinishesTheCancelledUnits) {
  if (const auto missing =
          MissingProgram({"munged", "slurmctld", "slurmd", "sbatch", "squeue", "scancel", "sinfo"});
      !missing.empty()) {
    GTEST_SKIP() << missing << " is not installed";
  }
  ASSERT_NO_FATAL_FAILURE(Plan());
  const std::string clusterFolder = work_ + "cluster/";
  ASSERT_EQ(::mkdir(clusterFolder.c_str(), 0700), 0);
  OneNodeSlurm cluster(clusterFolder);
  std::string why;
  if (!cluster.Start(why)) GTEST_SKIP() << "no Slurm cluster of our own: " << why;

  // The script is the same for every job; the program and the plan come as its arguments.
  const std::string script = work_ + "make unit.sh";
  std::ofstream(script) << "#!/bin/sh\n"
                           "# One unit of a plan: $1 the program, $2 the plan.\n"
                           "exec \"$1\" --from-plan \"$2\" --index \"$SLURM_ARRAY_TASK_ID\"\n";
  ::chmod(script.c_str(), 0700);
  std::vector<std::string> environment = Environment();
  const auto slurm = cluster.Environment();
  environment.insert(environment.end(), slurm.begin(), slurm.end());
  const std::vector<std::string> sbatch = {
      "sbatch",
      "--parsable",
      "--wait",
      "--array=0-" + std::to_string(units_.size() - 1) + "%" + std::to_string(kAtOnce),
      "--job-name=quillet-units",
      "--chdir=" + work_,
      "--output=" + work_ + "task %A-%a.log",
      "--ntasks=1",
      "--cpus-per-task=1",
      script,
      kSplit,
      plan_};

  // First submission: one unit cancelled while at work, the last one before it starts.
  tools::ChildProcess first;
  ASSERT_TRUE(first.Start(sbatch, environment, why)) << why;
  std::string jobId, firstLog;
  const auto poll = [&] {
    return first.Poll(2, [&](tools::ChildProcess::Stream stream, std::string_view line) {
      firstLog.append(line).append("\n");
      if (stream == tools::ChildProcess::kStdout && jobId.empty()) {
        jobId = std::string(line.substr(0, line.find(';')));
      }
    });
  };
  std::set<int> cancelled;
  const int last = units_.back().index;
  while (poll() && cancelled.empty()) {
    for (const auto& unit : FindUnitProcesses(plan_)) {
      if (!unit.atWork || jobId.empty() || unit.index == last) continue;
      for (const int index : {unit.index, last}) {
        const auto cancel =
            RunCapture({"scancel", jobId + "_" + std::to_string(index)}, cluster.Environment());
        EXPECT_EQ(cancel.exitStatus, 0) << cancel.err;
        cancelled.insert(index);
      }
      break;
    }
  }
  while (poll()) {}
  const int firstStatus = first.Wait();
  ASSERT_FALSE(cancelled.empty()) << "no unit caught at work\n" << firstLog;
  EXPECT_NE(firstStatus, 0) << "an array with cancelled tasks ends as failed\n" << firstLog;
  EXPECT_FALSE(fs::exists(units_[last].output)) << "the last unit was cancelled before it ran";
  std::map<std::string, ino_t> madeFirst;
  for (const auto& unit : units_) {
    struct stat made {};
    if (::stat(unit.output.c_str(), &made) == 0) madeFirst[unit.output] = made.st_ino;
  }
  EXPECT_LT(madeFirst.size(), units_.size());

  // Second submission: the whole array again.
  std::vector<std::string> again = sbatch;
  again.erase(std::find(again.begin(), again.end(), "--parsable"));
  const auto second = RunCapture(again, environment);
  EXPECT_EQ(second.exitStatus, 0) << second.out << second.err;
  for (const auto& [output, inode] : madeFirst) {
    struct stat made {};
    ASSERT_EQ(::stat(output.c_str(), &made), 0) << output;
    EXPECT_EQ(made.st_ino, inode) << output << " was made again";
  }
  cluster.Stop();
  ExpectTheOneMachineClips();
}

INSTANTIATE_TEST_SUITE_P(Jobs, SpreadBatchTest, ::testing::ValuesIn(kJobKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::testing
