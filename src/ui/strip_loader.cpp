// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/strip_loader.h"

#include <QMetaObject>
#include <QPointer>

#include "media/strip_cache.h"

namespace quillet::ui {
namespace {

// The cache keeps about this much; the oldest strips go first.
constexpr std::uint64_t kCacheBytes = 256ull << 20;

}  // namespace

StripLoader::StripLoader(std::string cacheFolder, QObject* parent)
    : QObject(parent),
      cacheFolder_(std::move(cacheFolder)),
      stop_(std::make_shared<std::atomic<bool>>(false)),
      finished_(std::make_shared<std::atomic<bool>>(true)) {
  // A queued connection to pictureReady or soundReady has to copy the arguments, which needs both
  // types registered under the names the signals use.
  qRegisterMetaType<quillet::media::StripPicture>("quillet::media::StripPicture");
  qRegisterMetaType<std::vector<float>>("std::vector<float>");
}

StripLoader::~StripLoader() { Stop(); }

// The flag only asks; the join then waits until the worker has ended. With no worker, or on a
// second call, the join is skipped.
void StripLoader::Stop() {
  stop_->store(true);
  if (worker_.joinable()) worker_.join();
}

void StripLoader::Start(const std::string& path) {
  // Assigning to a std::thread that is still joinable ends the program, so the last worker is
  // joined first.
  Stop();
  stop_ = std::make_shared<std::atomic<bool>>(false);
  finished_ = std::make_shared<std::atomic<bool>>(false);
  // A picture queued by run 3 may still be waiting when run 4 begins: its 3 no longer equals
  // generation_, so it is dropped.
  const unsigned generation = ++generation_;
  QPointer<StripLoader> self(this);
  // Hands a result to the window's thread, unless a later Start has come since.
  auto post = [self, generation](auto deliver) {
    QMetaObject::invokeMethod(
        self.data(),
        [self, generation, deliver = std::move(deliver)] {
          if (self && self->generation_ == generation) deliver(*self);
        },
        Qt::QueuedConnection);
  };
  // The worker gets copies of the path, the folder and the flags, so a later Start can replace the
  // members without touching this run.
  worker_ = std::thread([post, path, folder = cacheFolder_, stop = stop_, finished = finished_] {
    media::StripRequest request;
    request.path = path;
    const media::StripCache cache(folder);
    if (!folder.empty()) {
      if (std::optional<media::TimelineStrip> kept = cache.Find(request)) {
        const int count = static_cast<int>(kept->pictures.size());
        for (int k = 0; k < count; ++k) {
          post([k, count, picture = kept->pictures[static_cast<std::size_t>(k)]](
                   StripLoader& loader) { emit loader.pictureReady(k, count, picture); });
        }
        // Queued calls run in the order they were posted, so finished comes after the last
        // picture.
        post([peaks = kept->soundPeaks](StripLoader& loader) {
          emit loader.soundReady(peaks);
          emit loader.finished(true);
        });
        finished->store(true);
        return;
      }
    }
    const int count = request.pictures;
    request.pictureMade = [&post, count](int index, const media::StripPicture& picture) {
      post([index, count, picture](StripLoader& loader) {
        emit loader.pictureReady(index, count, picture);
      });
    };
    request.stopRequested = [stop] { return stop->load(); };
    const media::StripResult result = media::MakeTimelineStrip(request);
    if (result.ok) {
      post([peaks = result.strip.soundPeaks](StripLoader& loader) {
        emit loader.soundReady(peaks);
        emit loader.finished(false);
      });
      // Kept only when whole: a stopped strip is made again next time.
      if (!folder.empty() && cache.Store(request, result.strip)) cache.Trim(kCacheBytes);
    }
    // Set on both ways out: the thread stays joinable until the next Stop, and Busy needs this
    // flag to tell that its work is over.
    finished->store(true);
  });
}

}  // namespace quillet::ui
