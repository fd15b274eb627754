#pragma once
// The user's private folder for working files (mode 0700): under $XDG_RUNTIME_DIR when the
// session has one, else a folder of this user's own in the shared temporary folder. Working
// files never lie under fixed names in a folder other users can write to.
#include <string>

namespace quillet::platform {

// Ends in '/'. Empty when no such folder can be made or trusted (then the caller has no
// private place and says so).
std::string PrivateFolder(const std::string& sharedTempFolder);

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
