// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Under the timeline: small pictures of the video along it, the sound's loudness under
// them, and the cut points found in the video as markers. Drawn from the strip's own data at
// every paint, so it is sharp at any width and on a 2x screen.
#include <QImage>
#include <QWidget>
#include <vector>

#include "media/timeline_strip.h"

namespace quillet::ui {

class TimelineStripView : public QWidget {
  Q_OBJECT

 public:
  explicit TimelineStripView(QWidget* parent = nullptr);

  // A new video: nothing is shown until its pictures come.
  void Clear(double durationSeconds);
  // Picture `index` of `count` along the video.
  void SetPicture(int index, int count, const media::StripPicture& picture);
  void SetSoundPeaks(std::vector<float> peaks);
  // Cut points as times of the video; `current` is the one stepped to (-1: none).
  void SetCutPoints(std::vector<double> seconds, int current);
  // Where the video's start and end are, in this widget's x, so the pictures line up with
  // the slider above.
  void SetSpan(int left, int right);
  // A line over the pictures while something works on them ("Finding scene changes: 40%");
  // empty: none.
  void SetStatusText(const QString& text);
  const QString& StatusText() const { return status_; }

  // What is shown, for the window's tests and its accessibility.
  int PictureCount() const;
  int SoundPeakCount() const { return static_cast<int>(peaks_.size()); }
  const std::vector<double>& CutPoints() const { return cutPoints_; }
  int CurrentCutPoint() const { return current_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double XOf(double seconds) const;

  double duration_ = 0.0;
  std::vector<QImage> pictures_;  // a null image: not made yet
  std::vector<float> peaks_;
  std::vector<double> cutPoints_;
  int current_ = -1;
  QString status_;
  int left_ = 0;
  int right_ = -1;  // -1: the widget's right edge
};

}  // namespace quillet::ui
