// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds scene changes, black stretches or silences of a video off the window's thread, with
// its progress and the time left, and stops when asked.
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/cut_points.h"

namespace quillet::ui {

class CutPointFinder : public QObject {
  Q_OBJECT

 public:
  explicit CutPointFinder(QObject* parent = nullptr);
  ~CutPointFinder() override;  // stops the search and waits for its thread

  void Start(const std::string& path, media::CutPointKind kind,
             const media::CutPointSettings& settings = {});
  void Stop();
  bool Busy() const { return busy_; }
  // The last search's points with their kinds and stretches, once it has finished.
  const std::vector<media::CutPoint>& Found() const { return found_; }

 signals:
  // `fraction` 0 to 1; `secondsLeft` negative while unknown.
  void progressed(double fraction, double secondsLeft);
  // The points in time order; `stopped` when the user stopped it (no points then); `error`
  // when the file could not be searched.
  void finished(const std::vector<double>& points, bool stopped, const QString& error);

 private:
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stop_;
  bool busy_ = false;
  std::vector<media::CutPoint> found_;
  unsigned generation_ = 0;
};

}  // namespace quillet::ui
