// SPDX-License-Identifier: GPL-3.0-or-later
#include "video_surface.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace quillet::vplayer {

// QPointer: the window may delete our widget with itself before we get to it.
struct VideoSurface::Widget {
  QPointer<QWidget> widget;
};

namespace {

QWidget* FindWindowTitled(const QString& title) {
  QWidget* hidden = nullptr;
  for (QWidget* candidate : QApplication::topLevelWidgets()) {
    if (!candidate->isWindow() || candidate->windowTitle() != title) continue;
    if (candidate->isVisible()) return candidate;
    if (hidden == nullptr) hidden = candidate;
  }
  return hidden;
}

}  // namespace

bool HasScreen() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
         QGuiApplication::primaryScreen() != nullptr;
}

std::unique_ptr<VideoSurface> VideoSurface::Create(const std::string& windowTitle,
                                                   const VideoArea& area) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return nullptr;
  // Widgets belong to the GUI thread; a call from elsewhere plays without a picture rather
  // than crash inside Qt.
  if (QThread::currentThread() != app->thread()) return nullptr;
  // libmpv embeds through an X11 window id; the other platforms have none to give it.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  if (QGuiApplication::primaryScreen() == nullptr) return nullptr;
  QWidget* window = FindWindowTitled(QString::fromUtf8(windowTitle.c_str()));
  if (window == nullptr) return nullptr;

  // Qt would otherwise turn every sibling of a native widget native as well, and the window's
  // layout containers, lying over the video area, would then cover the picture.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  auto* video = new QWidget(window);
  // A native window of its own for mpv to draw into; its ancestors stay as they are.
  video->setAttribute(Qt::WA_DontCreateNativeAncestors);
  video->setAttribute(Qt::WA_NativeWindow);
  // Until the first frame arrives the area is black, as a player's is.
  QPalette palette = video->palette();
  palette.setColor(QPalette::Window, Qt::black);
  video->setPalette(palette);
  video->setAutoFillBackground(true);
  video->setGeometry(area.x, area.y, area.width, area.height);
  video->show();
  video->raise();
  const auto windowId = static_cast<std::int64_t>(video->winId());

  auto holder = std::make_unique<Widget>();
  holder->widget = video;
  return std::unique_ptr<VideoSurface>(new VideoSurface(std::move(holder), windowId));
}

VideoSurface::VideoSurface(std::unique_ptr<Widget> widget, std::int64_t windowId)
    : widget_(std::move(widget)), windowId_(windowId) {}

VideoSurface::~VideoSurface() { delete widget_->widget.data(); }

void VideoSurface::Place(const VideoArea& area) {
  QWidget* video = widget_->widget.data();
  if (video == nullptr) return;
  video->setGeometry(area.x, area.y, area.width, area.height);
  video->raise();
}

}  // namespace quillet::vplayer
