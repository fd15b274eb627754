// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance lock and the registration of component libraries.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/component_registration.h"
#include "platform/instance_lock.h"
#include "temp_folder.h"

namespace quillet {
namespace {

using testing::TempFolder;

// Checks the single-instance lock and the loading of component libraries. The lock tests point
// XDG_RUNTIME_DIR at a temporary folder or remove it, ask InstanceLockPath for a path, and acquire
// locks on it. The component test registers libraries and then asks the loader whether they stayed
// loaded. This guard must live as long as the paths are being worked out, because it restores the
// variable on leaving.
class ScopedRuntimeDir {
 public:
  explicit ScopedRuntimeDir(const char* value) {
    // The flag tells a variable that was set but empty from one that was absent, which the text
    // alone could not.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old, had_ = true;
    if (value != nullptr) {
      setenv("XDG_RUNTIME_DIR", value, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  ~ScopedRuntimeDir() {
    if (had_) {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(InstanceLockTest, SecondHolderOfTheSameNameIsRefusedUntilTheFirstGoes) {
  TempFolder runtime;
  ScopedRuntimeDir env(runtime.path().c_str());
  const std::string path = InstanceLockPath("My Tool 2", "/unused/");
  EXPECT_EQ(path, runtime.path() + "My Tool 2.lock");  // the blanks stay

  auto first = std::make_unique<InstanceLock>();
  ASSERT_EQ(first->Acquire(path), InstanceLock::Result::kAcquired);
  InstanceLock second;
  // Both holders are in one process, so a lock owned by the process as a whole, such as a classic
  // fcntl lock, would let the second in.
  EXPECT_EQ(second.Acquire(path), InstanceLock::Result::kHeldElsewhere);
  InstanceLock otherName;
  EXPECT_EQ(otherName.Acquire(InstanceLockPath("Other", "/unused/")),
            InstanceLock::Result::kAcquired);

  first.reset();
  // A refused lock object stays usable and can try again once the first is destroyed.
  EXPECT_EQ(second.Acquire(path), InstanceLock::Result::kAcquired);
}

TEST(InstanceLockTest, ARuntimeFolderOthersCanWriteToIsPassedOver) {
  // Another user could hold the lock there and take the files handed to us on its socket.
  TempFolder runtime;
  // The sticky bit stops others from removing files here but not from creating them, so the folder
  // still does not qualify.
  chmod(runtime.path().c_str(), 01777);
  ScopedRuntimeDir env(runtime.path().c_str());
  TempFolder temp;
  const std::string path = InstanceLockPath("Tool", temp.path());
  EXPECT_EQ(path, temp.path() + "quillet-" + std::to_string(getuid()) + "/Tool.lock");
}

TEST(InstanceLockTest, WithoutRuntimeFolderUsesAPrivateFolderUnderTemp) {
  TempFolder temp;
  ScopedRuntimeDir env(nullptr);
  const std::string path = InstanceLockPath("a/b", temp.path());
  ASSERT_FALSE(path.empty());
  // A slash would split the name into folders, so it becomes an underscore.
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "a_b.lock");
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(path), InstanceLock::Result::kAcquired);
  struct stat info {};
  ASSERT_EQ(stat(path.substr(0, path.rfind('/')).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A folder of that name that others may write to is not trusted.
  TempFolder shared;
  const std::string planted = shared.path() + "quillet-" + std::to_string(getuid());
  ASSERT_EQ(mkdir(planted.c_str(), 0777), 0);
  chmod(planted.c_str(), 0777);
  // No other name is tried: an unsuitable folder gives an empty path, which Acquire then reports
  // as unavailable.
  EXPECT_EQ(InstanceLockPath("x", shared.path()), "");
  EXPECT_EQ(lock.Acquire(""), InstanceLock::Result::kUnavailable);
}

// With RTLD_NOLOAD dlopen loads nothing and gives a handle only for a library already present.
// That handle adds a reference, which must be closed or the check itself would keep the library
// loaded.
bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

TEST(ComponentRegistrationTest, KeepsOnlyLibrariesThatRegister) {
  TempFolder folder;
  EXPECT_EQ(RegisterComponent(FAKE_COMPONENT_OK), 1);
  EXPECT_TRUE(IsLoaded(FAKE_COMPONENT_OK));
  EXPECT_EQ(RegisterComponent(FAKE_COMPONENT_FAILING), 0);
  // A library whose registration fails must be unloaded again, not just reported with 0.
  EXPECT_FALSE(IsLoaded(FAKE_COMPONENT_FAILING));
  EXPECT_EQ(RegisterComponent(folder.File("missing.so")), 0);
  EXPECT_EQ(RegisterComponent(folder.Write("not-a-library.so", "text")), 0);
}

}  // namespace
}  // namespace quillet
