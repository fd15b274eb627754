// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The running copy's door for a second start: a local socket beside the single-instance
// lock, in the same private folder. A second start given a file hands that file's path
// through it, and the running window opens the file and comes to the front.
#include <QObject>
#include <functional>
#include <string>

class QLocalServer;

namespace quillet {

// Where the socket for the lock file `lockPath` lives.
std::string InstanceSocketPath(const std::string& lockPath);

class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  using FileHandler = std::function<void(const std::string& path)>;

  // Listens at `socketPath`, replacing a socket a crashed copy left (the caller holds the
  // lock, so no live copy owns it). Paths that arrive go to `onFile`.
  InstanceChannel(const std::string& socketPath, FileHandler onFile, QObject* parent = nullptr);
  ~InstanceChannel() override;

  bool IsListening() const;

 private:
  void OnConnection();

  QLocalServer* server_ = nullptr;
  FileHandler onFile_;
};

// Sends `path` (absolute) to the copy listening at `socketPath`; false when none answers.
bool HandFileToRunningCopy(const std::string& socketPath, const std::string& path);

}  // namespace quillet
