// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player bridge needs of the main window: message boxes, its title, labels, the
// placeholder picture and the timeline slider. The Qt window implements it; tests use a
// recording fake, so the bridge runs without a screen.
#include <string>

#include "engine/job_reporter.h"

namespace quillet {

namespace control {
inline constexpr int kTimeline = 1003;
inline constexpr int kPositionLabel = 1006;
inline constexpr int kDurationLabel = 1007;
inline constexpr int kPlayButton = 1012;
inline constexpr int kPauseButton = 1013;
inline constexpr int kStopPlayButton = 1014;
inline constexpr int kSourceField = 1018;
inline constexpr int kFrameBackwardButton = 1022;  // hidden
inline constexpr int kFrameForwardButton = 1023;   // hidden
inline constexpr int kRangeLabel = 1025;
inline constexpr int kPlaceholderPicture = 1057;
}  // namespace control

class PlayerWindow {
 public:
  virtual ~PlayerWindow() = default;

  // A modal message box; returns the button pressed.
  virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                                    MessageButtons buttons) = 0;
  virtual void SetControlText(int controlId, const std::string& text) = 0;

  // The window's current title; the player finds the window by it.
  virtual std::string WindowTitle() const = 0;
  virtual void ShowControl(int controlId, bool shown) = 0;

  // The timeline slider; every call redraws it.
  virtual void SetTimelinePosition(int position) = 0;
  virtual void SetTimelineSelection(int start, int end) = 0;
  // Range 0..10000, a tick every 1000 and one more at 1, line and page size 1.
  virtual void SetUpTimelineScale() = 0;
  // A video has opened; its size is in the shared state.
  virtual void VideoOpened() {}
  // The player shows the picture of `seconds`, whose nearest timeline position is
  // `position`.
  virtual void FrameShown(int /*position*/, double /*seconds*/) {}
};

}  // namespace quillet
