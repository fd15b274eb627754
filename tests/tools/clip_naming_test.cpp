// SPDX-License-Identifier: GPL-3.0-or-later
// Clips in a folder that others may write in: a link put at a clip's name, before the job or
// while it runs, is never written through, and the clip takes the next free name instead.
// Both writers are covered: ffmpeg as the tool's child (an encode) and libav inside the tool
// (a stream copy).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "built_tools_fixture.h"
#include "core/database_key.h"
#include "core/profile_database.h"
#include "protocol/part_folder.h"
#include "media_probe.h"

namespace quillet {
namespace {

using quillet::testing::HaveProgram;
using quillet::testing::MakeSource;
using quillet::testing::Probe;
using quillet::testing::ReadWholeFile;
using quillet::testing::TempFolder;

constexpr char kComplete[] = "   Mission complete!    \n";
constexpr char kKept[] = "not a clip: must stay as it is";

bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

class ClipNamingTest : public quillet::testing::BuiltToolsJobFixture {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    ready_ = HaveProgram("ffmpeg") && HaveProgram("ffprobe") &&
             MakeSource(folder_->File("tiny.avi"), 160, 120, "25", 2,
                        {"-c:v", "mpeg4", "-q:v", "5", "-g", "5", "-c:a", "mp2"});
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    JobFixture::SetUp();
    if (!ready_) GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    const auto decoded = DecodeProfileDatabase(QUILLET_RUNTIME_DIR, temp.path(), kDatabaseKey,
                                               settings.ProfileNames, table);
    ASSERT_EQ(decoded.result, ScrambleResult::kDone);
    settings.ProfileCount = static_cast<int>(settings.ProfileNames.size());
    for (int i = 0; i < settings.ProfileCount; ++i) table.NewChoice(i);
  }

  int ProfileIndex(const char* shortname) const {
    for (int i = 0; i < settings.ProfileCount; ++i) {
      if (std::string(table.ProfileAt(i)->profile_shortname) == shortname) return i;
    }
    return -1;
  }

  static TempFolder* folder_;
  static bool ready_;
};

TempFolder* ClipNamingTest::folder_ = nullptr;
bool ClipNamingTest::ready_ = false;

TEST_F(ClipNamingTest, ALinkAtAClipsNameIsNeverWrittenThrough) {
  enum class When { kBeforeTheJob, kWhileItRuns };
  struct Case {
    const char* profile;
    When when;
    bool targetExists;  // a link to a file of someone's, or one that leads nowhere
    const char* clip0;  // the names the clips get
    const char* clip1;
  };
  const Case cases[] = {
      {"generic-avi", When::kBeforeTheJob, false, "tiny_1_clip0.avi", "tiny_1_clip1.avi"},
      {"generic-avi", When::kWhileItRuns, true, "tiny_clip0.avi", "tiny_clip1-2.avi"},
      {"generic-avi", When::kWhileItRuns, false, "tiny_clip0.avi", "tiny_clip1-2.avi"},
      {"generic-original", When::kBeforeTheJob, false, "tiny_1_clip0.avi", "tiny_1_clip1.avi"},
      {"generic-original", When::kWhileItRuns, true, "tiny_clip0.avi", "tiny_clip1-2.avi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + (c.when == When::kBeforeTheJob ? " before" : " during") +
                 (c.targetExists ? ", to a file" : ", leading nowhere"));
    ResetState();
    reporter.messages.clear();
    reporter.clips.clear();
    std::filesystem::remove_all(out.path());
    std::filesystem::create_directory(out.path());
    const std::string source = videos.File("tiny.avi");
    std::filesystem::remove(source);
    std::filesystem::copy_file(folder_->File("tiny.avi"), source);
    state.m_strSourcePath = source;
    state.m_nVideoWidth = 160;
    state.m_nVideoHeight = 120;
    state.m_dMarkStart = 0.0;
    state.m_dMarkEnd = 2.0;
    state.m_split.mode = choices.split.mode = kSplitIntoClips;
    state.m_split.clips = choices.split.clips = 2;
    settings.OutputFormat = ProfileIndex(c.profile);
    ASSERT_GE(settings.OutputFormat, 0);

    const std::string target = temp.File("someone else's file");
    std::filesystem::remove(target);
    if (c.targetExists) temp.Write("someone else's file", kKept);
    const std::string link =
        out.File(c.when == When::kBeforeTheJob ? "tiny_clip0.avi" : "tiny_clip1.avi");
    if (c.when == When::kBeforeTheJob) std::filesystem::create_symlink(target, link);
    reporter.onEvents = [&] {
      // Once the first clip is made (on disk under its name: an exact copy reports its clips
      // only at the job's end): the job has checked its names long before.
      if (c.when == When::kWhileItRuns && std::filesystem::exists(out.File("tiny_clip0.avi")) &&
          !IsLink(link)) {
        std::filesystem::create_symlink(target, link);
      }
    };
    StartSplitting();
    reporter.onEvents = nullptr;

    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kComplete});
    EXPECT_TRUE(IsLink(link)) << "the link is left as it was";
    if (c.targetExists) {
      EXPECT_EQ(ReadWholeFile(target), kKept);
    } else {
      EXPECT_FALSE(std::filesystem::exists(target)) << "nothing is made where the link leads";
    }
    ASSERT_EQ(reporter.clips.size(), 2u);
    EXPECT_EQ(reporter.clips[0].path, out.File(c.clip0));
    EXPECT_EQ(reporter.clips[1].path, out.File(c.clip1));
    EXPECT_EQ(driver.ClipList(), (std::vector<std::string>{out.File(c.clip0), out.File(c.clip1)}));
    for (const auto& clip : reporter.clips) {
      EXPECT_FALSE(IsLink(clip.path)) << clip.path;
      EXPECT_TRUE(Probe(clip.path).readable) << clip.path;
      EXPECT_EQ(clip.bytes, static_cast<std::int64_t>(std::filesystem::file_size(clip.path)));
    }
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
      EXPECT_NE(entry.path().filename().string().rfind(kPartFolderPrefix, 0), 0u)
          << "no part folder is left: " << entry.path();
    }
  }
}

}  // namespace
}  // namespace quillet
