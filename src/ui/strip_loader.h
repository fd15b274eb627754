// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Makes the timeline's strip of a video off the window's thread: from the cache when it
// holds the file's strip, else from the file (pictures handed over as each is made), and
// keeps what it made in the cache. A new video stops the work on the last one.
#include <QObject>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/timeline_strip.h"

namespace quillet::ui {

class StripLoader : public QObject {
  Q_OBJECT

 public:
  // `cacheFolder` empty: strips are made each time and kept nowhere.
  explicit StripLoader(std::string cacheFolder, QObject* parent = nullptr);
  ~StripLoader() override;  // stops the work and waits for its thread

  void Start(const std::string& path);
  void Stop();
  bool Busy() const { return worker_.joinable() && !finished_->load(); }

 signals:
  void pictureReady(int index, int count, const quillet::media::StripPicture& picture);
  void soundReady(const std::vector<float>& peaks);
  // The whole strip is there (`fromCache` when it was found there).
  void finished(bool fromCache);

 private:
  std::string cacheFolder_;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::shared_ptr<std::atomic<bool>> finished_;
  unsigned generation_ = 0;  // results of an earlier Start are dropped
};

}  // namespace quillet::ui
