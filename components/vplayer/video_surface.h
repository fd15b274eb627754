// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the picture goes: a native child widget of the program's window, which libmpv draws
// into through its X11 window id. Only this file touches Qt.
#include <cstdint>
#include <memory>
#include <string>

namespace quillet::vplayer {

struct VideoArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// False in a process that shows nothing: no Qt application, or one on a platform without a
// screen (offscreen, minimal). Such a process gets neither picture nor sound.
bool HasScreen();

class VideoSurface {
 public:
  // A surface inside the top-level window titled `windowTitle`, or nothing when this
  // process cannot show one: no QApplication, not on the GUI thread, a platform other than
  // X11 (offscreen, Wayland, ...), no screen, or no such window. The player then runs
  // without video output.
  static std::unique_ptr<VideoSurface> Create(const std::string& windowTitle,
                                              const VideoArea& area);
  ~VideoSurface();  // deletes the widget; only on the GUI thread
  VideoSurface(const VideoSurface&) = delete;
  VideoSurface& operator=(const VideoSurface&) = delete;

  std::int64_t NativeWindowId() const { return windowId_; }
  // Puts the widget back at `area` of its window and above its siblings.
  void Place(const VideoArea& area);

 private:
  struct Widget;
  explicit VideoSurface(std::unique_ptr<Widget> widget, std::int64_t windowId);

  std::unique_ptr<Widget> widget_;
  std::int64_t windowId_ = 0;
};

}  // namespace quillet::vplayer
