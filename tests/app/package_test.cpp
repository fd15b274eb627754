// SPDX-License-Identifier: GPL-3.0-or-later
// What a Linux user finds beside the program: manual pages, shell completion, the Debian
// package's copyright and changelog, and a package lintian finds no error in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_folder.h"

namespace quillet::testing {
namespace {

// Runs the tools a Linux system would use on the packaged material: groff on the manual pages, the
// shells on their completion scripts, and lintian on a freshly made Debian package. The fixture
// installs into a new temporary prefix for each of its tests, and these look only at that prefix.
// Have asks the shell whether a program can be found; the zsh, fish and lintian checks use it, so
// they are left out where the tool is absent.
bool Have(const std::string& program) {
  // The name travels as $0 instead of being pasted into the script, so it needs no quoting.
  return RunCapture({"sh", "-c", "command -v \"$0\" >/dev/null", program}).exitStatus == 0;
}

class InstalledDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    const RunOutput install =
        RunCapture({CMAKE_COMMAND, "--install", QUILLET_BINARY_DIR, "--prefix", prefix});
    ASSERT_EQ(install.exitStatus, 0) << install.out << install.err;
  }

  // Must stay declared before prefix, which is initialised from it.
  TempFolder temp;
  const std::string prefix = temp.File("prefix/");
};

TEST_F(InstalledDocs, ManualPagesRenderWithoutWarnings) {
  for (const char* page : {"quillet.1.gz", "quillet-split.1.gz"}) {
    const std::string path = prefix + "share/man/man1/" + page;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // With -z groff prints no page and -ww turns on all its warnings, so an empty stderr means
    // none were raised. The pipeline's exit status is groff's, not zcat's.
    const RunOutput render =
        RunCapture({"sh", "-c", "zcat \"$0\" | groff -man -ww -z -Tutf8", path});
    EXPECT_EQ(render.exitStatus, 0) << page;
    EXPECT_EQ(render.err, "") << page;
  }
  // Every option of the program's own summary is in its manual page.
  const RunOutput help = RunCapture({prefix + "bin/quillet-split", "--help"});
  const RunOutput page = RunCapture(
      {"sh", "-c", "zcat \"$0\" | groff -man -Tutf8 2>/dev/null | col -b",
       prefix + "share/man/man1/quillet-split.1.gz"});
  for (std::size_t at = help.out.find("--"); at != std::string::npos;
       at = help.out.find("--", at + 2)) {
    // An option ends at a space, comma, equals sign or newline, so "--cut=X" would give "--cut".
    // At the end of the text find_first_of returns npos, and substr then takes the rest.
    const std::size_t end = help.out.find_first_of(" ,=\n", at);
    const std::string option = help.out.substr(at, end - at);
    // A bare "--" is no option name.
    if (option.size() <= 2) continue;
    EXPECT_NE(page.out.find(option), std::string::npos) << option << " is not in the page";
  }
}

TEST_F(InstalledDocs, BashCompletesOptionsAndProfileNames) {
  const std::string script = prefix + "share/bash-completion/completions/quillet-split";
  ASSERT_TRUE(std::filesystem::exists(script));
  struct Case {
    std::vector<std::string> words;  // the command line, the word being completed last
    const char* expected;            // one of the completions
  } cases[] = {
      {{"quillet-split", "--pro"}, "--profile"},
      {{"quillet-split", "--profile", "generic-mp4-h2"}, "generic-mp4-h264"},
      {{"quillet-split", "--cut", "ex"}, "exact"},
      {{"quillet-split", "--set", "video-s"}, "video-size="},
  };
  for (const Case& c : cases) {
    std::string words;
    // Each word is wrapped in single quotes for bash, so the words in the table must not contain
    // one.
    for (const std::string& word : c.words) words += " '" + word + "'";
    const std::string program = prefix + "bin/quillet-split";
    // Bash's own completion variables are filled in by hand. The first word becomes the installed
    // program's path, and COMP_CWORD is the last index: 1 for the two words of the first case.
    const RunOutput run = RunCapture(
        {"bash", "-c",
         "source \"$0\"; COMP_WORDS=(" + words + "); COMP_WORDS[0]=\"$1\"; "
         "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quillet_split; printf '%s\\n' \"${COMPREPLY[@]}\"",
         script, program});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The newlines on both sides demand a whole line, so "--profile" is not satisfied by a longer
    // completion that contains it.
    EXPECT_NE(("\n" + run.out).find("\n" + std::string(c.expected) + "\n"), std::string::npos)
        << c.words.back() << " gave:\n" << run.out << run.err;
  }
}

TEST_F(InstalledDocs, ZshAndFishCompletionsParse) {
  const struct {
    const char* shell;
    const char* file;
  } shells[] = {{"zsh", "share/zsh/vendor-completions/_quillet-split"},
                {"fish", "share/fish/vendor_completions.d/quillet-split.fish"}};
  for (const auto& s : shells) {
    ASSERT_TRUE(std::filesystem::exists(prefix + s.file)) << s.file;
    // The file must be installed even where its shell is not; only the parse is left out.
    if (!Have(s.shell)) continue;
    // With -n the shell reads the script for syntax without running it.
    const RunOutput check = RunCapture({s.shell, "-n", prefix + s.file});
    EXPECT_EQ(check.exitStatus, 0) << s.shell << ": " << check.err;
  }
}

TEST(DebianPackage, LintianFindsNoError) {
  if (!Have("lintian")) GTEST_SKIP() << "lintian is not installed";
  TempFolder temp;
  const RunOutput pack = RunCapture({CPACK_COMMAND, "-G", "DEB", "--config",
                                     std::string(QUILLET_BINARY_DIR) + "/CPackConfig.cmake", "-B",
                                     temp.path()});
  ASSERT_EQ(pack.exitStatus, 0) << pack.out << pack.err;
  std::string deb;
  // The package's file name is not fixed here, so it is found by its extension.
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << pack.out;
  const RunOutput lint = RunCapture({"lintian", "--allow-root", deb});
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
  // The manual pages, the licence and the changelog are there.
  for (const char* tag : {"no-manual-page", "no-copyright-file", "no-changelog"}) {
    // These tags are searched for by name, so they fail the test even when lintian reports them as
    // less than errors.
    EXPECT_EQ(lint.out.find(tag), std::string::npos) << lint.out;
  }
}

}  // namespace
}  // namespace quillet::testing
