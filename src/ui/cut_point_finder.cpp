// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cut_point_finder.h"

#include <QMetaObject>

namespace quillet::ui {

// Runs a cut point search on a worker thread and brings its progress and result back as queued
// calls on this object's thread. The worker uses its own copies of the arguments and checks the
// shared atomic flag to see whether to stop; busy_ and found_ are written outside it, by Start and
// the queued calls. Each Start joins the previous worker first, then raises the generation so that
// calls still queued from the earlier search do nothing.
CutPointFinder::CutPointFinder(QObject* parent)
    : QObject(parent), stop_(std::make_shared<std::atomic<bool>>(false)) {
  qRegisterMetaType<std::vector<double>>("std::vector<double>");
}

CutPointFinder::~CutPointFinder() { Stop(); }

// Blocks until the worker has returned. The generation stays the same, so the stopped search still
// delivers its finished signal later, and busy_ stays true until then.
void CutPointFinder::Stop() {
  stop_->store(true);
  if (worker_.joinable()) worker_.join();
}

void CutPointFinder::Start(const std::string& path, media::CutPointKind kind,
                           const media::CutPointSettings& settings) {
  Stop();
  stop_ = std::make_shared<std::atomic<bool>>(false);
  busy_ = true;
  const unsigned generation = ++generation_;
  // The object outlives the thread (its destructor joins it); a result of an earlier search
  // is dropped.
  auto post = [this, generation](auto deliver) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, deliver = std::move(deliver)] {
          if (generation_ == generation) deliver();
        },
        Qt::QueuedConnection);
  };
  worker_ = std::thread([this, post, path, kind, settings, stop = stop_] {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Set one second back so that the first report passes the 200 ms limit.
    Clock::time_point lastTold = start - std::chrono::seconds(1);
    media::CutPointSearch search;
    search.path = path;
    search.kinds = {kind};
    search.settings = settings;
    search.stopRequested = [stop] { return stop->load(); };
    search.progress = [&](double fraction) {
      const Clock::time_point now = Clock::now();
      // A few reports a second are enough for a bar.
      if (now - lastTold < std::chrono::milliseconds(200)) return;
      lastTold = now;
      const double spent = std::chrono::duration<double>(now - start).count();
      // Assumes a steady pace: 10 s spent at fraction 0.25 gives 10 * 0.75 / 0.25 = 30 s left. Up
      // to 0.02 the guess is too rough, and zero would divide by zero, so -1 is sent.
      const double left = fraction > 0.02 ? spent * (1 - fraction) / fraction : -1.0;
      post([this, fraction, left] { emit progressed(fraction, left); });
    };
    const media::CutPointResult result = media::FindCutPoints(search);
    std::vector<double> points;
    for (const media::CutPoint& point : result.points) points.push_back(point.seconds);
    const bool stopped = result.stopped;
    const QString error = result.ok || stopped ? QString() : QString::fromStdString(result.error);
    post([this, points = std::move(points), found = result.points, stopped, error] {
      busy_ = false;
      found_ = stopped ? std::vector<media::CutPoint>{} : found;
      emit finished(points, stopped, error);
    });
  });
}

}  // namespace quillet::ui
