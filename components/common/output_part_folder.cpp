// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_part_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "protocol/part_folder.h"
#include "protocol/tool_session.h"

namespace quillet::tools {
namespace {

// Keeps unfinished output in a private folder and works on it by descriptor rather than by path.
// Create opens the output folder and the new folder inside it; PathOf builds the writers' paths on
// the second descriptor, Place moves a finished file from one folder to the other, and the
// destructor clears what is left. Create has to succeed before PathOf or Place is of use. The
// limit below counts the wanted name itself, so the numbered names run from 2 to 999.
constexpr int kMostOtherNames = 999;

// Empties the folder open as `fd` (closing it), and everything below it; links are removed,
// never followed.
void EmptyFolder(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Without AT_REMOVEDIR this refuses a directory, so what gets past this line is a folder, to
    // be emptied first, or an entry that cannot be removed and is left.
    if (::unlinkat(fd, name.c_str(), 0) == 0) continue;
    const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0) {
      EmptyFolder(inner);
      ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
  }
  ::closedir(dir);
}

// Moves without replacing: renameat2's own flag, or a hard link and an unlink on a file
// system that does not take the flag (a link cannot replace a name either).
int MoveWithoutReplacing(int fromFd, const char* from, int toFd, const char* to) {
  if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors are taken to mean that the flag is not supported; any other, such as
  // EEXIST for a taken name, goes back to Place, which decides on it.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(fromFd, from, toFd, to, 0) != 0) return errno;
  ::unlinkat(fromFd, from, 0);
  return 0;
}

}  // namespace

std::string NumberedName(const std::string& name, int n) {
  if (n <= 1) return name;
  const std::size_t dot = name.rfind('.');
  // A dot in first place starts a hidden name, not an extension: with n = 2, ".clip" becomes
  // ".clip-2", while "a.b.mp4" becomes "a.b-2.mp4".
  const std::size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
  return name.substr(0, cut) + "-" + std::to_string(n) + name.substr(cut);
}

OutputPartFolder::~OutputPartFolder() {
  if (fd_ >= 0) {
    // Only the folder made here, not whatever another program put under its name since.
    struct stat own {};
    struct stat named {};
    // Compared before the emptying, because EmptyFolder closes fd_.
    const bool same = ::fstat(fd_, &own) == 0 &&
                      ::fstatat(outputFd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      own.st_dev == named.st_dev && own.st_ino == named.st_ino;
    EmptyFolder(fd_);
    if (same) ::unlinkat(outputFd_, name_.c_str(), AT_REMOVEDIR);
  }
  if (outputFd_ >= 0) ::close(outputFd_);
}

bool OutputPartFolder::Create(const std::string& outputFolder, std::string& error) {
  outputFolder_ = outputFolder.empty() ? "./" : outputFolder;
  if (outputFolder_.back() != '/') outputFolder_ += '/';
  outputFd_ = ::open(outputFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (outputFd_ < 0) {
    error = "cannot open the output folder " + outputFolder_ + ": " + std::strerror(errno);
    return false;
  }
  std::string pattern = outputFolder_ + PartFolderStart(::getpid()) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    ToolSession::NoteWriteFailure(errno);
    error = "cannot write in the output folder " + outputFolder_ + ": " + std::strerror(errno);
    return false;
  }
  name_ = pattern.substr(outputFolder_.size());
  fd_ = ::openat(outputFd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    // Swapped between its making and its opening: not the folder made here.
    error = "the working folder " + pattern + " was replaced before it could be used";
    // With fd_ back at -1 the destructor leaves the foreign folder alone, both its contents and
    // its name.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

std::string OutputPartFolder::PathOf(const std::string& name) const {
  // The number of this process, not "self", which in a child would mean the child, where this
  // close-on-exec descriptor is not open.
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_) + "/" + name;
}

std::string OutputPartFolder::Shown(std::string text) const {
  if (fd_ < 0) return text;
  const std::string inside = PathOf("");
  // The search goes on behind the inserted text, so a replacement is never itself searched.
  for (std::size_t at = text.find(inside); at != std::string::npos;
       at = text.find(inside, at + outputFolder_.size())) {
    text.replace(at, inside.size(), outputFolder_);
  }
  return text;
}

bool OutputPartFolder::Place(const std::string& name, const std::string& wanted,
                             bool otherNameAllowed, std::string& placed, std::string& error) {
  const int tries = otherNameAllowed ? kMostOtherNames : 1;
  for (int n = 1; n <= tries; ++n) {
    const std::string candidate = NumberedName(wanted, n);
    const int failure = MoveWithoutReplacing(fd_, name.c_str(), outputFd_, candidate.c_str());
    if (failure == 0) {
      placed = outputFolder_ + candidate;
      return true;
    }
    // Only a taken name leads to another try; a full disk or missing rights would fail for the
    // next number just the same.
    if (failure != EEXIST && failure != ENOTEMPTY) {
      ToolSession::NoteWriteFailure(failure);
      error = "cannot give the finished file its name " + outputFolder_ + candidate + ": " +
              std::strerror(failure);
      return false;
    }
  }
  error = "the name " + outputFolder_ + wanted + " is taken" +
          (otherNameAllowed ? ", and so are the next " + std::to_string(tries - 1) + " numbered ones"
                            : "");
  return false;
}

}  // namespace quillet::tools
