#pragma once
// What the splitting engine needs of the main window. The Qt window implements it; tests use
// a recording fake, so the engine runs and is tested without a screen.
#include <cstdint>
#include <string>

#include "core/app_settings.h"

namespace quillet {

// Control ids the engine talks about.
namespace control {
inline constexpr int kProgressBar = 1026;
inline constexpr int kPhaseLabel = 1036;
inline constexpr int kTimeLabel = 1037;
inline constexpr int kStopButton = 1039;
inline constexpr int kOutputFormatList = 1043;
inline constexpr int kModeOneBlock = 1027;
inline constexpr int kModeClips = 1028;
inline constexpr int kModeSeconds = 1029;
inline constexpr int kModeMegabytes = 1076;
inline constexpr int kClipsField = 1030;
inline constexpr int kSecondsField = 1031;
inline constexpr int kMegabytesField = 1032;
inline constexpr int kClipsUnit = 1041;
inline constexpr int kSecondsUnit = 1042;
inline constexpr int kMegabytesUnit = 1077;
inline constexpr int kAudioQualityList = 1066;
inline constexpr int kAspectList = 1054;
inline constexpr int kLetterBoxCheck = 1050;
inline constexpr int kFrameRateList = 1049;
inline constexpr int kVideoSizeList = 1064;
inline constexpr int kVideoQualityList = 1061;
inline constexpr int kTvTypeList = 1055;
inline constexpr int kDiscLabelField = 1065;
inline constexpr int kAdvancedButton = 1071;
}  // namespace control

enum class MessageButtons { kOk, kOkCancel };
enum class MessageAnswer { kOk, kCancel };

class SplitterWindow {
 public:
  virtual ~SplitterWindow() = default;

  // A modal message box; returns the button pressed.
  virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                                    MessageButtons buttons) = 0;

  virtual void SetProgressRange(int low, int high) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void SetControlText(int controlId, const std::string& text) = 0;
  virtual void EnableControl(int controlId, bool enabled) = 0;

  // Copies the controls' current values into the shared state (SplitterState) and returns
  // the choices that the settings store keeps.
  virtual WindowChoices ReadControls() = 0;

  // Stops the player as its Stop button does, when a video is loaded.
  virtual void StopPlayback() = 0;

  // Handles the window system's pending events (input, paint) without waiting.
  virtual void ProcessWindowEvents() = 0;

  // Ends the whole program at once. Real windows never return; a test fake throws.
  [[noreturn]] virtual void EndProcess(int exitCode) = 0;
};

}  // namespace quillet
