// SPDX-License-Identifier: GPL-3.0-or-later
// An installed copy: `cmake --install` into a prefix lays the program out in bin/, lib/ and
// share/; the installed program, run on the offscreen platform, finds its data there and
// keeps its settings in the user's configuration folder.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "run_program.h"
#include "temp_folder.h"

namespace quillet::testing {
namespace {

// Installs the build into a temporary prefix and compares permission bits, then runs the installed
// program with its folders redirected, waits for its start-up line and ends it with SIGTERM.
// Output is gathered while polling, and the checks on settings and messages come after the program
// has ended. Mode gives 0 when stat fails, so a missing file fails the same comparison as one with
// wrong permissions. A second test hands the desktop and metainfo files to their validators.
unsigned Mode(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a regular file's
  // 0100644 becomes 0644 and a stray special bit would still show.
  return info.st_mode & 07777;
}

TEST(InstalledProgram, FindsItsPartsAndKeepsSettingsInTheUsersFolder) {
  TempFolder temp;
  const std::string prefix = temp.File("prefix/");
  // This only copies what is already built, so the build in QUILLET_BINARY_DIR must be complete
  // before the test runs.
  const RunOutput install =
      RunCapture({CMAKE_COMMAND, "--install", QUILLET_BINARY_DIR, "--prefix", prefix});
  ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;

  struct Installed {
    const char* path;
    unsigned mode;
  };
  const Installed files[] = {
      {"bin/quillet", 0755},
      {"lib/quillet/vadu", 0755},
      {"lib/quillet/vcdimage", 0755},
      {"lib/quillet/dvdimage", 0755},
      {"lib/quillet/vplayer.so", 0644},
      {"lib/quillet/PirexIcons.so", 0644},
      {"lib/quillet/TemoIcons.so", 0644},
      {"share/quillet/dsp_data.dll", 0644},
      {"share/quillet/app.ini", 0644},
      {"share/quillet/branding.ini", 0644},
      {"share/quillet/help/Overview/Overview.htm", 0644},
      {"share/applications/org.quillet.Quillet.desktop", 0644},
      {"share/metainfo/org.quillet.Quillet.metainfo.xml", 0644},
      {"share/icons/hicolor/scalable/apps/org.quillet.Quillet.svg", 0644},
      {"share/icons/hicolor/48x48/apps/org.quillet.Quillet.png", 0644},
      {"share/icons/hicolor/256x256/apps/org.quillet.Quillet.png", 0644},
  };
  for (const Installed& f : files) EXPECT_EQ(Mode(prefix + f.path), f.mode) << f.path;
  EXPECT_FALSE(std::filesystem::exists(prefix + "bin/dsp_data.dll"));

  // The user's world lives in the temporary folder too.
  const std::string config = temp.File("config/");
  const std::string home = temp.File("home/");
  const std::string runtime = temp.File("runtime/");
  // These folders must exist before the start, because the environment below points the program at
  // them.
  for (const std::string& folder : {config, home, runtime, temp.File("tmp/")}) {
    std::filesystem::create_directories(folder);
  }
  ::chmod(runtime.c_str(), 0700);
  // Installed for everyone: the program folder is not the user's to write.
  ::chmod((prefix + "bin").c_str(), 0555);

  tools::ChildProcess program;
  std::string error;
  ASSERT_TRUE(program.Start({prefix + "bin/quillet"},
                            {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + config,
                             "HOME=" + home, "XDG_RUNTIME_DIR=" + runtime,
                             "TMPDIR=" + temp.File("tmp")},
                            error))
      << error;
  std::string out;
  std::string err;
  // The steady clock keeps the 60 seconds unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline) {
    const bool open = program.Poll(200, [&](tools::ChildProcess::Stream stream,
                                            std::string_view line) {
      (stream == tools::ChildProcess::kStdout ? out : err).append(line).append("\n");
    });
    // The search covers all the text so far and comes before the check for a closed program, so a
    // start-up line in the last poll still counts.
    started = out.find("start-up done") != std::string::npos;
    if (!open) break;
  }
  ASSERT_TRUE(started) << out << err;
  // The window shows before it can be asked to leave; the lock's socket says it runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  program.Signal(SIGTERM);
  // Polling goes on until the program has closed its output. Both streams go to err now, so the
  // checks on out below see only what came before the signal.
  while (program.Poll(200, [&](tools::ChildProcess::Stream, std::string_view line) {
    err.append(line).append("\n");
  })) {
  }
  EXPECT_EQ(program.Wait(), 0) << err;
  ::chmod((prefix + "bin").c_str(), 0755);

  const std::string settings = config + "quillet/savedata.dll";
  EXPECT_NE(out.find("Quillet: start-up done. "), std::string::npos) << out;
  // The leading space matters: "10 output format profiles" must not be taken for 0.
  EXPECT_EQ(out.find(" 0 output format profiles"), std::string::npos) << out;
  EXPECT_NE(out.find("settings from " + settings + "."), std::string::npos) << out;
  // The program made this folder itself, since only its parent was created above; it must be
  // closed to other users.
  EXPECT_EQ(Mode(config + "quillet"), 0700u);
  // Leaving on SIGTERM saves as the close box does.
  ASSERT_TRUE(std::filesystem::exists(settings)) << err;
  EXPECT_NE(ReadWholeFile(settings).find("[main]"), std::string::npos);
  // Neither the program folder nor the shared data folder may receive a settings file.
  EXPECT_FALSE(std::filesystem::exists(prefix + "bin/savedata.dll"));
  EXPECT_FALSE(std::filesystem::exists(prefix + "share/quillet/savedata.dll"));
}

TEST(InstalledProgram, DesktopFilesPassTheirValidators) {
  // These are the copies in the build tree, so this test needs no install.
  const std::string desktop = std::string(QUILLET_BINARY_DIR) + "/desktop/org.quillet.Quillet";
  const RunOutput entry = RunCapture({"desktop-file-validate", desktop + ".desktop"});
  EXPECT_EQ(entry.exitStatus, 0) << entry.out << entry.err;
  // Any text at all fails, so a remark that leaves the exit status at 0 is caught too.
  EXPECT_EQ(entry.out + entry.err, "");
  const RunOutput metainfo =
      RunCapture({"appstreamcli", "validate", "--no-net", "--pedantic", desktop + ".metainfo.xml"});
  EXPECT_EQ(metainfo.exitStatus, 0) << metainfo.out << metainfo.err;
}

}  // namespace
}  // namespace quillet::testing
