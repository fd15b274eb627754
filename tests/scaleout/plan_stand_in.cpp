// SPDX-License-Identifier: GPL-3.0-or-later
// Plans and makes the units of a `--clips N` job the way `quillet-split --plan` and
// `--from-plan` do, on top of quillet-split's --export-cuts and --segment, for the tests of
// spreading a batch until quillet-split plans on its own:
//   plan_stand_in --plan [job options] --clips N -o DIR FILE   prints the plan
//   plan_stand_in --from-plan PLAN --index K                  makes unit K
// A unit is made in a private folder under $TMPDIR and renamed to its planned name, so a
// unit killed at work leaves nothing in the output folder and two runs of one unit leave
// one file. The names are the ones a one-machine run gives with a profile that keeps the
// source's container and fewer than ten clips.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFailed = 1;
constexpr int kUsage = 64;

volatile sig_atomic_t g_child = 0;

void PassOn(int signalNumber) {
  if (g_child > 0) ::kill(static_cast<pid_t>(g_child), signalNumber);
}

// Runs quillet-split with `args` and gives its exit status (128 + a signal that ended it);
// a stop asked of us goes on to it.
int RunSplit(std::vector<std::string> args) {
  args.insert(args.begin(), QUILLET_SPLIT_PATH);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // A stop that comes while the child starts waits until we know whom to pass it to.
  sigset_t stops, before, none;
  sigemptyset(&stops);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, s);
  sigemptyset(&none);
  ::sigprocmask(SIG_BLOCK, &stops, &before);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed == 0) g_child = pid;
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  if (failed != 0) return kFailed;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  g_child = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillet-unit-XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

int Plan(const std::vector<std::string>& args) {
  std::vector<std::string> job;  // the options each unit is made with
  std::string folder;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output-folder") {
      folder = args[++i];
    } else if (args[i] == "--clips") {
      ++i;  // each unit is one clip of its own range
    } else if (args[i].rfind("--clips=", 0) != 0) {
      job.push_back(args[i]);
    }
  }
  if (folder.empty() || args.empty()) {
    std::cerr << "plan_stand_in: --plan needs -o DIR and a FILE\n";
    return kUsage;
  }
  const fs::path source = fs::absolute(args.back());
  const std::string scratch = ScratchFolder();
  std::vector<std::string> exportArgs(args.begin(), args.end() - 1);
  exportArgs.insert(exportArgs.end(), {"--export-cuts", scratch + "/cuts.csv", source.string()});
  const int status = RunSplit(exportArgs);
  std::ifstream cuts(scratch + "/cuts.csv");
  std::vector<std::pair<std::string, std::string>> ranges;
  std::string line;
  std::getline(cuts, line);  // start,end,name
  while (std::getline(cuts, line)) {
    const std::size_t comma = line.find(',');
    const std::size_t second = line.find(',', comma + 1);
    ranges.emplace_back(line.substr(0, comma), line.substr(comma + 1, second - comma - 1));
  }
  fs::remove_all(scratch);
  if (status != 0) return status;
  if (ranges.size() >= 10) {
    std::cerr << "plan_stand_in: ten clips or more get padded names\n";
    return kUsage;
  }
  const fs::path out = fs::absolute(folder);
  std::cout << nlohmann::json{{"schema", 1}, {"kind", "plan"}, {"units", ranges.size()}}.dump()
            << "\n";
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const std::string name =
        source.stem().string() + "_clip" + std::to_string(k) + source.extension().string();
    std::cout << nlohmann::json{{"schema", 1},
                                {"kind", "unit"},
                                {"index", k},
                                {"output", (out / name).string()},
                                {"dependsOn", nlohmann::json::array()},
                                {"source", source.string()},
                                {"segment", ranges[k].first + "-" + ranges[k].second},
                                {"job", job}}
                     .dump()
              << "\n";
  }
  return 0;
}

int MakeUnit(const std::string& planFile, int index) {
  std::ifstream plan(planFile);
  nlohmann::json unit;
  for (std::string line; std::getline(plan, line);) {
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_object() && parsed.value("kind", "") == "unit" &&
        parsed.value("index", -1) == index) {
      unit = parsed;
    }
  }
  if (unit.is_null()) {
    std::cerr << "plan_stand_in: no unit " << index << " in " << planFile << "\n";
    return kUsage;
  }
  const std::string output = unit["output"];
  if (fs::exists(output)) {
    std::cerr << output << ": done before\n";
    return 0;
  }
  const std::string scratch = ScratchFolder();
  if (scratch.empty()) return kFailed;
  std::vector<std::string> args = unit["job"];
  args.insert(args.end(), {"--segment", unit["segment"], "-o", scratch, unit["source"]});
  int status = RunSplit(args);
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(scratch)) made.push_back(entry.path());
  if (status == 0 && (made.size() != 1 || made[0].extension() != fs::path(output).extension())) {
    std::cerr << "plan_stand_in: unit " << index << " did not make one clip as planned\n";
    status = kFailed;
  }
  std::error_code error;
  if (status == 0) fs::rename(made[0], output, error);
  if (error) {
    std::cerr << output << ": " << error.message() << "\n";
    status = kFailed;
  }
  fs::remove_all(scratch, error);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction passOn {};
  passOn.sa_handler = PassOn;
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &passOn, nullptr);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--plan") return Plan({args.begin() + 1, args.end()});
  if (args.size() == 4 && args[0] == "--from-plan" && args[2] == "--index") {
    return MakeUnit(args[1], std::atoi(args[3].c_str()));
  }
  std::cerr << "usage: plan_stand_in --plan [job options] -o DIR FILE\n"
               "       plan_stand_in --from-plan PLAN --index K\n";
  return kUsage;
}
