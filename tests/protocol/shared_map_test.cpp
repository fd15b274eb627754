// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/shared_map.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Tests both ends of the shared status block: SharedMap, which creates the object and unlinks it
// again, and OpenStatusBlock, with which a tool attaches to an object that already exists. The
// helpers bypass both and use shm_open directly, to see whether an object exists, read its mode
// and size, or plant one beforehand. Names come from the fixture, which unlinks them after each
// test. A block returned by OpenStatusBlock has to be unmapped by the test itself.
bool ObjectExists(const std::string& regionName) {
  const int fd = shm_open(SharedObjectName(regionName).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

struct stat StatObject(const std::string& regionName) {
  struct stat info {};
  const int fd = shm_open(SharedObjectName(regionName).c_str(), O_RDONLY, 0);
  // A failed open is recorded as a test failure, and the caller then gets an all-zero record.
  EXPECT_GE(fd, 0);
  if (fd >= 0) {
    fstat(fd, &info);
    close(fd);
  }
  return info;
}

// Makes an object the way someone else might have left it, with the given size and mode.
void CreateObject(const std::string& regionName, off_t size, mode_t mode) {
  // O_EXCL makes this fail if the name is already taken, so a test never starts from an object it
  // did not make.
  const int fd = shm_open(SharedObjectName(regionName).c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
  ASSERT_GE(fd, 0);
  // The umask trims the mode given to shm_open: under 022, 0666 would arrive as 0644. Setting it
  // again gives the exact bits.
  fchmod(fd, mode);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// Objects live in one system-wide name space: every name carries this run's pid, and
// whatever a test leaves behind is unlinked when it ends.
class SharedMapTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT or a skip too. Unlinking a name that is already gone merely returns
  // an error, which is ignored.
  void TearDown() override {
    for (const std::string& region : regions_) shm_unlink(SharedObjectName(region).c_str());
  }
  std::string UniqueRegion(const std::string& tag) {
    // Recorded before the test can create anything, so cleanup covers a test that stops halfway.
    regions_.push_back("quillet-test-" + std::to_string(getpid()) + "-" + tag);
    return regions_.back();
  }

 private:
  std::vector<std::string> regions_;
};

TEST(SharedObjectNameTest, AddsSlashAndUserId) {
  EXPECT_EQ(SharedObjectName("My_Tool_2"), "/My_Tool_2-" + std::to_string(geteuid()));
  // A slash inside the region name becomes an underscore, leaving the leading one as the only
  // slash.
  EXPECT_EQ(SharedObjectName("a/b"), "/a_b-" + std::to_string(geteuid()));
}

TEST_F(SharedMapTest, LongestRegionNameIsCutToAUsableObjectName) {
  // The tag alone is 255 characters, so prefix, pid and user id push the name past NAME_MAX. The
  // cut has to come out of the middle, since the user id must still end it.
  const std::string longName = UniqueRegion(std::string(255, 'x'));
  const std::string object = SharedObjectName(longName);
  EXPECT_TRUE(object.ends_with("-" + std::to_string(geteuid()))) << object;
  EXPECT_LE(object.size(), static_cast<std::size_t>(NAME_MAX));
  // The cut must leave a name the C library accepts, and both sides must agree on it.
  SharedMap map;
  ASSERT_TRUE(map.Open(longName)) << object;
  StatusBlock* tool = OpenStatusBlock(longName);
  ASSERT_NE(tool, nullptr);
  munmap(tool, kStatusBlockSize);
}

TEST_F(SharedMapTest, FreshRegionIsZeroAndPrivate) {
  const std::string region = UniqueRegion("fresh");
  {
    SharedMap map;
    ASSERT_TRUE(map.Open(region));
    ASSERT_NE(map.Block(), nullptr);
    const auto* bytes = static_cast<const unsigned char*>(map.View());
    for (std::size_t i = 0; i < kStatusBlockSize; ++i) ASSERT_EQ(bytes[i], 0) << "offset " << i;

    const struct stat info = StatObject(region);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, static_cast<off_t>(kStatusBlockSize));

    map.Close();
    EXPECT_FALSE(map.IsOpen());
    EXPECT_FALSE(ObjectExists(region));

    // Opened again after Close so that the destructor has an object to remove; otherwise the check
    // after the block would pass on the work of Close alone.
    ASSERT_TRUE(map.Open(region));
  }
  EXPECT_FALSE(ObjectExists(region)) << "the destructor unlinks it";
}

TEST_F(SharedMapTest, LeftoverObjectIsReusedWithOurModeAndSize) {
  const std::string region = UniqueRegion("leftover");
  // Mode 0644 lets others read, so finding 0600 afterwards shows that Open tightened an existing
  // object.
  CreateObject(region, 4096, 0644);
  SharedMap map;
  ASSERT_TRUE(map.Open(region));
  const struct stat info = StatObject(region);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_size, static_cast<off_t>(kStatusBlockSize));
}

TEST_F(SharedMapTest, ReopeningUnderAnotherNameDropsTheFirstObject) {
  const std::string first = UniqueRegion("first");
  const std::string second = UniqueRegion("second");
  SharedMap map;
  ASSERT_TRUE(map.Open(first));
  ASSERT_TRUE(map.Open(second));
  EXPECT_FALSE(ObjectExists(first));
  EXPECT_TRUE(ObjectExists(second));
}

TEST_F(SharedMapTest, RefusesAnObjectOfAnotherUser) {
  const std::string region = UniqueRegion("foreign");
  CreateObject(region, kStatusBlockSize, 0666);
  const int fd = shm_open(SharedObjectName(region).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  // Giving a file away needs privileges that an ordinary user lacks, hence the skip below.
  const bool handedOver = fchown(fd, 65534, 65534) == 0;
  close(fd);
  if (!handedOver) {
    GTEST_SKIP() << "needs the right to give an object to another user";
  }
  {
    SharedMap map;
    EXPECT_FALSE(map.Open(region));
    EXPECT_EQ(OpenStatusBlock(region), nullptr);
  }
  // The map has been destroyed by now, so this covers its destructor as well as the refused Open.
  EXPECT_TRUE(ObjectExists(region)) << "someone else's object is left alone";
}

TEST_F(SharedMapTest, SecondMappingSharesTheRecord) {
  const std::string region = UniqueRegion("shared");
  SharedMap map;
  ASSERT_TRUE(map.Open(region));
  StatusBlock* tool = OpenStatusBlock(region);
  ASSERT_NE(tool, nullptr);

  // Each side writes through its own mapping and the other reads, first from window to tool, then
  // back.
  map.Block()->hwndNotify = 17;
  map.Block()->rangeLength = 95.5;
  StoreShared(map.Block()->cancelRequest, 1);
  EXPECT_EQ(tool->hwndNotify, 17u);
  EXPECT_EQ(tool->rangeLength, 95.5);
  EXPECT_EQ(LoadShared(tool->cancelRequest), 1);

  StoreShared(tool->resultCode, kToolFatal);
  tool->rangePosition = 12.25;
  EXPECT_EQ(LoadShared(map.Block()->resultCode), kToolFatal);
  EXPECT_EQ(map.Block()->rangePosition, 12.25);
  munmap(tool, kStatusBlockSize);
}

TEST_F(SharedMapTest, ToolSideFailsWithoutAUsableRegion) {
  const std::string missing = UniqueRegion("missing");
  EXPECT_EQ(OpenStatusBlock(missing), nullptr);
  EXPECT_FALSE(ObjectExists(missing)) << "the tools never create it";

  const std::string small = UniqueRegion("small");
  // The mode matches what SharedMap sets, so the size is what has to cause the refusal.
  CreateObject(small, 100, 0600);
  EXPECT_EQ(OpenStatusBlock(small), nullptr);
}

}  // namespace
}  // namespace quillet
