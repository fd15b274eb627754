// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's side of the player component: loads vplayer.so for each video, hands it the
// file (directly or through the decode script), waits for it while the window keeps
// dispatching its messages, turns its reports into the timeline and the labels, and sends
// play, pause, stop and close. Everything runs on the window's thread.
#include <cstdint>
#include <string>

#include "core/app_settings.h"
#include "engine/message_pump.h"
#include "engine/splitter_state.h"
#include "player/player_params.h"
#include "player/player_window.h"

namespace quillet {

inline constexpr char kFileTooSmallText[] =
    "    Failed to load the file: %s\n\n    Unsupported  file!\n";
inline constexpr char kNotRegularFileText[] =
    "    Failed to load the file: %s\n\n    It is not a regular file (a pipe, a device or a "
    "folder).\n";
inline constexpr char kLoadFailedAutoText[] =
    "    Failed to load the video file.\n\n    Unsupported  file or the file is damaged!\n";
inline constexpr char kLoadFailedEngineText[] =
    "    Failed to load the video file.\n\n    Please change the \"Video decode engine\" to try "
    "again.\n";
inline constexpr char kZeroTimeText[] = "00:00:00.0";
inline constexpr char kNoRangeText[] = "00:00:00.0 <--------> 00:00:00.0 =  00:00:00.0";

// DecodeEngine values; any other value means the decode script only.
inline constexpr int kDecodeAuto = 0;
inline constexpr int kDecodeDirectOnly = 1;

// The video area over the placeholder picture at the window's default size, in window
// pixels; the window moves it as it grows (SetVideoArea).
inline constexpr int kVideoAreaX = 12;
inline constexpr int kVideoAreaY = 96;
inline constexpr int kVideoAreaWidth = 420;
inline constexpr int kVideoAreaHeight = 280;

inline constexpr int kPlayerWaitSliceMs = 5;
// Files smaller than this are refused before the player is asked.
inline constexpr std::int64_t kSmallestVideoBytes = 1024;

struct PlayerContext {
  PlayerWindow& playerWindow;
  MessagePump& pump;  // the player posts to its pipe; the waits pump it
  SplitterState& state;
  const AppSettings& settings;  // DecodeEngine
  int& seeking;                 // the timeline's drag flag, cleared by every load
  std::string programFolder;    // holds vplayer.so; ends in '/'
  std::string tempFolder;       // the decode script goes here; ends in '/'
  std::string displayName;      // caption of the message boxes
};

class PlayerBridge {
 public:
  // Takes WM_PLAYER_NOTIFY from the pump.
  explicit PlayerBridge(PlayerContext context);
  // Closes a player still loaded, waiting without pumping: the window is going away.
  ~PlayerBridge();
  PlayerBridge(const PlayerBridge&) = delete;
  PlayerBridge& operator=(const PlayerBridge&) = delete;

  // Opens a video for the Open button and for drops; failures are shown to the user.
  // Asked again while a load or a close is waiting for the player (the pump may run the
  // window's Open handler), the newest path is kept and opened once the wait is over, so
  // the fields end up describing the file the user asked for last.
  void LoadVideo(const std::string& path);
  bool LoadDirect(const std::string& path);
  bool LoadViaScript(const std::string& path);
  void ResetAfterFailedLoad();
  void ClosePlayer();

  // Button handlers.
  void OnPlay();
  void OnPause();
  void StopPlayback();
  void OnHiddenButton(int controlId);  // 1022 and 1023
  void OnWindowMoved();
  // Where the player's picture goes in the window (window pixels); a loaded player is moved
  // there at once, later loads start there.
  void SetVideoArea(int x, int y, int width, int height);

  void SendPlayerCommand(std::int32_t command);
  void WaitPlayerDone();
  int OnPlayerNotify(std::uint32_t wParam, std::int64_t lParam);

  bool IsPlayerLoaded() const { return entry_ != nullptr; }
  bool IsWaiting() const { return waiting_; }
  // The record the timeline handlers read (duration, playState) and fill (seekPos).
  PlayerParams& Params() { return params_; }

 private:
  void LoadOne(const std::string& path);
  bool Load(const std::string& path, const std::string& componentSource, bool viaScript);
  bool PlaybackAllowed() const;
  void FreeLibrary();
  void ShowMessage(const std::string& text);

  PlayerContext ctx_;
  PlayerParams params_{};
  void* library_ = nullptr;
  PlayerEntry entry_ = nullptr;
  bool waiting_ = false;
  std::string pendingPath_;  // asked for during a wait; opened when it is over
  int areaX_ = kVideoAreaX;
  int areaY_ = kVideoAreaY;
  int areaWidth_ = kVideoAreaWidth;
  int areaHeight_ = kVideoAreaHeight;
};

}  // namespace quillet
