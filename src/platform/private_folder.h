// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's private folder for working files (mode 0700): under $XDG_RUNTIME_DIR when the
// session has one that is the user's own and closed to others, else a folder of this user's
// own in the shared temporary folder. Working files never lie under fixed names in a folder
// other users can write to.
#include <string>

namespace quillet::platform {

// Whether `path` is a real folder (no link) owned by this user that nobody else may enter.
bool IsOwnPrivateFolder(const std::string& path);

// Ends in '/'. When the usual name in the temporary folder is held by someone else (another
// user made it first, or it is open to others), a fresh folder with a random name is made
// there instead, so nobody can redirect or block the working files by taking a name. Empty
// when no private folder can be had at all; `problem`, when given, then says which folder
// and why.
std::string PrivateFolder(const std::string& sharedTempFolder, std::string* problem = nullptr);

// What is wrong with `path` as a private folder ("belongs to user 1001", "is open to others
// (mode 0777)", "is not a folder", the system's words when it cannot be read); empty when it
// is one.
std::string PrivateFolderProblem(const std::string& path);

// A folder of its own for one job inside `privateFolder`: removed with everything in it when
// the object goes, unless kept (a failed job keeps its logs for the user).
class JobFolder {
 public:
  JobFolder() = default;
  ~JobFolder();
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;

  bool Create(const std::string& privateFolder);
  const std::string& Path() const { return path_; }  // ends in '/'; empty before Create
  void Keep() { keep_ = true; }
  // Removes it now (unless kept).
  void Release();

 private:
  std::string path_;
  bool keep_ = false;
};

}  // namespace quillet::platform
