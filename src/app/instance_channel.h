// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running copy's door for a second start: a local socket beside the single-instance
// lock, in the same private folder. A second start given files hands their paths through
// it, a line each and an empty line after the last, and the running window opens them and
// comes to the front.
#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;

namespace quillet {

// Where the socket for the lock file `lockPath` lives.
std::string InstanceSocketPath(const std::string& lockPath);

class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  using FileHandler = std::function<void(const std::vector<std::string>& paths)>;

  // Listens at `socketPath`, replacing a socket a crashed copy left (the caller holds the
  // lock, so no live copy owns it). The paths of each second start go to `onFile` together.
  InstanceChannel(const std::string& socketPath, FileHandler onFile, QObject* parent = nullptr);
  ~InstanceChannel() override;

  bool IsListening() const;

 private:
  void OnConnection();

  QLocalServer* server_ = nullptr;
  FileHandler onFile_;
};

// Sends `paths` (absolute) to the copy listening at `socketPath`; false when none answers.
bool HandFilesToRunningCopy(const std::string& socketPath, const std::vector<std::string>& paths);
inline bool HandFileToRunningCopy(const std::string& socketPath, const std::string& path) {
  return !path.empty() && HandFilesToRunningCopy(socketPath, {path});
}

}  // namespace quillet
