// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's side of the player component: loads vplayer.so for each video, hands it the
// file (directly or through the decode script), goes on when its done handle is signalled
// (the window's event loop watches it), turns its reports into the timeline and the labels,
// and sends play, pause, stop and close. Everything runs on the window's thread.
#include <cstdint>
#include <functional>
#include <string>

#include "core/app_settings.h"
#include "engine/message_pump.h"
#include "engine/splitter_state.h"
#include "player/player_params.h"
#include "player/player_window.h"
#include "player/ready_watcher.h"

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

// Files smaller than this are refused before the player is asked.
inline constexpr std::int64_t kSmallestVideoBytes = 1024;

struct PlayerContext {
  PlayerWindow& playerWindow;
  MessagePump& pump;    // the player posts to its pipe
  ReadyWatcher& ready;  // tells when the player's done handle is signalled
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
  // Closes a player still loaded, waiting (bounded) without pumping: the window is going
  // away.
  ~PlayerBridge();
  PlayerBridge(const PlayerBridge&) = delete;
  PlayerBridge& operator=(const PlayerBridge&) = delete;

  using Then = std::function<void()>;
  using Loaded = std::function<void(bool loaded)>;

  // Opens a video for the Open button and for drops; returns at once and goes on as the
  // player answers; failures are shown to the user. Asked again while a load or a close is
  // under way, the newest path is kept and opened once it is over, so the fields end up
  // describing the file the user asked for last.
  void LoadVideo(const std::string& path);
  void LoadDirect(const std::string& path, Loaded loaded);
  void LoadViaScript(const std::string& path, Loaded loaded);
  void ResetAfterFailedLoad();
  // Closes the player; `closed` runs once it has (at once when none is loaded, or while a
  // load is under way, which is left alone).
  void ClosePlayer(Then closed = {});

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
  int OnPlayerNotify(std::uint32_t wParam, std::int64_t lParam);

  bool IsPlayerLoaded() const { return entry_ != nullptr; }
  // A load or a close is under way.
  bool IsWaiting() const { return busy_; }
  // The record the timeline handlers read (duration, playState) and fill (seekPos).
  PlayerParams& Params() { return params_; }

 private:
  // One requested load, its checks, the close of the last player and the engine's steps;
  // `then` when it is over, whatever the outcome.
  void LoadOne(const std::string& path, Then then);
  void LoadWithEngine(const std::string& path, Then then);
  // The load under way is over: the newest path asked for meanwhile is next.
  void LoadEnded();
  void Load(const std::string& path, const std::string& componentSource, bool viaScript,
            Loaded loaded);
  void CloseThen(Then then);
  // Goes on with `then` once the done handle is signalled.
  void AwaitDone(Then then);
  // The destructor's wait: bounded, without the event loop.
  void WaitDoneBounded();
  bool PlaybackAllowed() const;
  void FreeLibrary();
  void ShowMessage(const std::string& text);

  PlayerContext ctx_;
  PlayerParams params_{};
  void* library_ = nullptr;
  PlayerEntry entry_ = nullptr;
  bool busy_ = false;          // a load or a close is under way
  bool waiting_ = false;       // for the done handle
  bool closeAwaited_ = false;  // the close command is sent and not yet done
  std::string pendingPath_;    // asked for during a load; opened when it is over
  int areaX_ = kVideoAreaX;
  int areaY_ = kVideoAreaY;
  int areaWidth_ = kVideoAreaWidth;
  int areaHeight_ = kVideoAreaHeight;
};

}  // namespace quillet
