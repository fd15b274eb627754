// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/timeline_strip_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace quillet::ui {
namespace {

// The pictures take y 0 to 36, a gap of 2 follows, and the sound takes 38 to 52. The fixed height,
// both size hints and paintEvent each repeat that sum, so the gap has to change in all of them
// together.
constexpr int kPicturesHeight = 36;
constexpr int kSoundHeight = 14;
const QColor kSoundColour(40, 120, 200);
const QColor kCutPointColour(220, 40, 160);

}  // namespace

TimelineStripView::TimelineStripView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(kPicturesHeight + kSoundHeight + 2);
  setToolTip(tr("Pictures of the video along the timeline, and its sound's loudness under "
                "them. Coloured lines: cut points found in the video."));
}

// Drops what belongs to the previous video but keeps the span and the status text. Until a
// duration above 0 is given, XOf puts every cut point at the left edge.
void TimelineStripView::Clear(double durationSeconds) {
  duration_ = durationSeconds;
  pictures_.clear();
  peaks_.clear();
  cutPoints_.clear();
  current_ = -1;
  update();
}

// Fills one of `count` slots, in whatever order the pictures come. The bytes must be packed RGB
// without row padding, as the stride of width * 3 below expects: a 64x36 picture needs exactly
// 6912 bytes, and any other size is ignored.
void TimelineStripView::SetPicture(int index, int count, const media::StripPicture& picture) {
  if (index < 0 || count <= 0 || index >= count || picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != static_cast<std::size_t>(picture.width) * picture.height * 3) {
    return;
  }
  // A new count empties every slot; with the same count the pictures already set stay.
  if (static_cast<int>(pictures_.size()) != count) pictures_.assign(static_cast<std::size_t>(count), QImage());
  // Copied out of the strip's buffer: the image must not refer to memory it does not own.
  pictures_[static_cast<std::size_t>(index)] =
      QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
             QImage::Format_RGB888)
          .copy();
  update();
}

void TimelineStripView::SetSoundPeaks(std::vector<float> peaks) {
  peaks_ = std::move(peaks);
  update();
}

void TimelineStripView::SetCutPoints(std::vector<double> seconds, int current) {
  cutPoints_ = std::move(seconds);
  // Checked against the list just moved in, so an index past its end becomes -1 and no line stands
  // out.
  current_ = current >= 0 && current < static_cast<int>(cutPoints_.size()) ? current : -1;
  update();
}

// A negative `right` stands for the widget's last pixel, worked out at each use so that it follows
// a resize.
void TimelineStripView::SetSpan(int left, int right) {
  left_ = left;
  right_ = right;
  update();
}

void TimelineStripView::SetStatusText(const QString& text) {
  status_ = text;
  update();
}

int TimelineStripView::PictureCount() const {
  return static_cast<int>(std::count_if(pictures_.begin(), pictures_.end(),
                                        [](const QImage& image) { return !image.isNull(); }));
}

QSize TimelineStripView::sizeHint() const { return {200, kPicturesHeight + kSoundHeight + 2}; }

QSize TimelineStripView::minimumSizeHint() const {
  return {60, kPicturesHeight + kSoundHeight + 2};
}

// With a span of 10 to 210 and a duration of 50, second 20 lands at 10 + 0.4 * 200 = 90. Times
// outside the video are held at the ends.
double TimelineStripView::XOf(double seconds) const {
  const double right = right_ < 0 ? width() - 1 : right_;
  if (!(duration_ > 0)) return left_;
  return left_ + std::clamp(seconds / duration_, 0.0, 1.0) * (right - left_);
}

void TimelineStripView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const double right = right_ < 0 ? width() - 1 : right_;
  const double span = right - left_;
  if (span <= 0) return;
  const QRectF pictureBand(left_, 0, span, kPicturesHeight);
  const QRectF soundBand(left_, kPicturesHeight + 2, span, kSoundHeight);
  painter.fillRect(pictureBand, palette().color(QPalette::Mid));

  // As many cells as pictures of their own shape fit; each shows the picture made nearest
  // to its middle, cut to the cell's shape from its middle. A wider window shows more.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const int made = static_cast<int>(pictures_.size());
  // The first picture present gives the shape for all cells. Finding one also means `made` is at
  // least 1, which the clamp below needs.
  const QImage* sample = nullptr;
  for (const QImage& image : pictures_) {
    if (!image.isNull()) {
      sample = &image;
      break;
    }
  }
  if (sample != nullptr) {
    const double pictureWidth =
        kPicturesHeight * static_cast<double>(sample->width()) / sample->height();
    const int cells = std::clamp(static_cast<int>(std::lround(span / pictureWidth)), 1, made);
    for (int c = 0; c < cells; ++c) {
      // A span of 640 with 64x36 pictures gives 10 cells; of 100 slots, cell 0 shows slot 5 and
      // cell 9 slot 95. Cells never outnumber slots, so no slot is shown twice.
      const int k = std::min(made - 1, static_cast<int>((c + 0.5) * made / cells));
      const QImage& image = pictures_[static_cast<std::size_t>(k)];
      // The band's background stays visible where a picture has not been set.
      if (image.isNull()) continue;
      const QRectF cell(left_ + span * c / cells, 0, span / cells, kPicturesHeight);
      const double cellAspect = cell.width() / cell.height();
      const double imageAspect = static_cast<double>(image.width()) / image.height();
      QRectF source(0, 0, image.width(), image.height());
      // A 64x36 picture in a 48x36 cell keeps its middle 48 columns, from x = 8. One narrower than
      // its cell loses top and bottom instead.
      if (imageAspect > cellAspect) {
        const double w = image.height() * cellAspect;
        source = QRectF((image.width() - w) / 2, 0, w, image.height());
      } else {
        const double h = image.width() / cellAspect;
        source = QRectF(0, (image.height() - h) / 2, image.width(), h);
      }
      painter.drawImage(cell, image, source);
    }
  }

  // The loudness: one bar per device pixel, the loudest of the stretches under it.
  if (!peaks_.empty()) {
    const double ratio = devicePixelRatioF();
    const int columns = std::max(1, static_cast<int>(std::lround(span * ratio)));
    QPainterPath bars;
    const double middle = soundBand.center().y();
    const std::size_t n = peaks_.size();
    // Drawn against the loudest moment, so a quiet recording still shows its shape.
    const float loudest = *std::max_element(peaks_.begin(), peaks_.end());
    // Near silence is left unscaled, or faint noise would fill the band.
    const float scale = loudest > 0.001f ? 1.0f / loudest : 1.0f;
    for (int c = 0; c < columns; ++c) {
      const std::size_t from = n * static_cast<std::size_t>(c) / static_cast<std::size_t>(columns);
      std::size_t to = n * static_cast<std::size_t>(c + 1) / static_cast<std::size_t>(columns);
      // With fewer peaks than columns `from` and `to` can be equal; each column still reads one
      // peak, so neighbours repeat it.
      to = std::max(to, from + 1);
      float peak = 0.0f;
      for (std::size_t i = from; i < std::min(to, n); ++i) peak = std::max(peak, peaks_[i]);
      // At least one device pixel high, so silence shows as a thin line.
      const double half = std::max(0.5 / ratio, peak * scale * soundBand.height() / 2);
      const double x = left_ + c / ratio;
      bars.addRect(QRectF(x, middle - half, 1.0 / ratio, 2 * half));
    }
    painter.fillPath(bars, kSoundColour);
  }

  // Cut points over both bands; the one stepped to stands out.
  for (std::size_t i = 0; i < cutPoints_.size(); ++i) {
    const bool current = static_cast<int>(i) == current_;
    painter.setPen(QPen(kCutPointColour, current ? 3.0 : 1.5));
    const double x = XOf(cutPoints_[i]);
    painter.drawLine(QPointF(x, 0), QPointF(x, soundBand.bottom()));
  }

  if (!status_.isEmpty()) {
    const QRectF box = pictureBand.adjusted(4, kPicturesHeight / 4.0, -4, -kPicturesHeight / 4.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(box, 3, 3);
    // Text is drawn with the pen, which was switched off for the box's outline.
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, status_);
  }
}

}  // namespace quillet::ui
