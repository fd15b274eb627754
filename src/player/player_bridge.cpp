// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/player_bridge.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/format_text.h"
#include "core/time_text.h"
#include "protocol/decode_script.h"

namespace quillet {
namespace {

// Copies `text` into a fixed record buffer; false when it does not fit with its NUL.
template <std::size_t N>
bool CopyText(char (&buffer)[N], const std::string& text) {
  if (text.size() >= N) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// Marks the end of a wait without pumping: consumes the handle's signal.
void ConsumeSignal(int fd) {
  std::uint64_t count;
  while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace

PlayerBridge::PlayerBridge(PlayerContext context) : ctx_(std::move(context)) {
  params_.hDone = kNoDoneHandle;
  ctx_.pump.SetHandler(WM_PLAYER_NOTIFY, [this](std::uint32_t wParam, std::int64_t lParam) {
    OnPlayerNotify(wParam, lParam);
  });
}

PlayerBridge::~PlayerBridge() {
  ctx_.pump.SetHandler(WM_PLAYER_NOTIFY, nullptr);
  ctx_.ready.Cancel();
  // An open or a close under way answers first; a player still loaded is closed.
  if (waiting_) WaitDoneBounded();
  if (IsPlayerLoaded() && !closeAwaited_) {
    SendPlayerCommand(kPlayerClose);
    WaitDoneBounded();
  }
  FreeLibrary();
}

void PlayerBridge::WaitDoneBounded() {
  if (params_.hDone < 0) return;
  // The component closes before it returns; the bound only keeps a broken one from
  // holding the program's exit for good.
  pollfd done{params_.hDone, POLLIN, 0};
  while (poll(&done, 1, 10000) < 0 && errno == EINTR) {}
  ConsumeSignal(params_.hDone);
  waiting_ = false;
}

void PlayerBridge::AwaitDone(Then then) {
  const int done = params_.hDone;
  if (done < 0) return then();  // nothing to wait for: the player never stored a handle
  waiting_ = true;
  ctx_.ready.WatchOnce(done, [this, done, then = std::move(then)] {
    ConsumeSignal(done);
    waiting_ = false;
    then();
  });
}

void PlayerBridge::LoadVideo(const std::string& path) {
  if (busy_) {
    pendingPath_ = path;
    return;
  }
  pendingPath_.clear();
  busy_ = true;
  LoadOne(path, [this] { LoadEnded(); });
}

void PlayerBridge::LoadEnded() {
  if (pendingPath_.empty()) {
    busy_ = false;
    return;
  }
  const std::string next = std::move(pendingPath_);
  pendingPath_.clear();
  LoadOne(next, [this] { LoadEnded(); });
}

void PlayerBridge::LoadOne(const std::string& path, Then then) {
  // Too small to be a video, or no file at all (a pipe would hold the window in open() and
  // the player for ever): refused with the old video left open. A file that cannot be
  // opened for its size goes on and fails in the loads.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    close(fd);
    if (known && !S_ISREG(info.st_mode)) {
      ShowMessage(FormatText(kNotRegularFileText, path.c_str()));
      return then();
    }
    if (known && info.st_size < kSmallestVideoBytes) {
      ShowMessage(FormatText(kFileTooSmallText, path.c_str()));
      return then();
    }
  }
  if (!IsPlayerLoaded()) return LoadWithEngine(path, std::move(then));
  CloseThen([this, path, then = std::move(then)] { LoadWithEngine(path, then); });
}

void PlayerBridge::LoadWithEngine(const std::string& path, Then then) {
  const int engine = ctx_.settings.DecodeEngine;
  auto ended = [this, engine, then](bool loaded) {
    if (!loaded) {
      ShowMessage(engine == kDecodeAuto ? kLoadFailedAutoText : kLoadFailedEngineText);
    }
    then();
  };
  if (engine == kDecodeAuto) {
    // The script path starts from the reset state that a failed direct load leaves.
    LoadDirect(path, [this, path, ended](bool loaded) {
      if (loaded) return ended(true);
      LoadViaScript(path, ended);
    });
  } else if (engine == kDecodeDirectOnly) {
    LoadDirect(path, ended);
  } else {
    LoadViaScript(path, ended);
  }
}

void PlayerBridge::LoadDirect(const std::string& path, Loaded loaded) {
  Load(path, path, false, std::move(loaded));
}

void PlayerBridge::LoadViaScript(const std::string& path, Loaded loaded) {
  if (!WriteDecodeScript(path, ctx_.tempFolder, ctx_.state.m_strScriptPath)) {
    ResetAfterFailedLoad();
    return loaded(false);
  }
  Load(path, ctx_.state.m_strScriptPath, true, std::move(loaded));
}

void PlayerBridge::Load(const std::string& path, const std::string& componentSource, bool viaScript,
                        Loaded loaded) {
  const std::string libraryPath = ctx_.programFolder + kPlayerLibraryName;
  library_ = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  entry_ = library_ ? reinterpret_cast<PlayerEntry>(dlsym(library_, kPlayerEntryName)) : nullptr;
  if (entry_ == nullptr) {
    ResetAfterFailedLoad();
    return loaded(false);
  }

  ctx_.playerWindow.ShowControl(control::kPlaceholderPicture, false);

  // The title is cut to the record's size (the player then may not find the window and
  // plays without a picture); a path that does not fit cannot be opened at all.
  const std::string title = ctx_.playerWindow.WindowTitle();
  std::memcpy(params_.title, title.data(), std::min(title.size(), sizeof params_.title - 1));
  params_.title[std::min(title.size(), sizeof params_.title - 1)] = '\0';
  if (!CopyText(params_.sourcePath, componentSource)) {
    ResetAfterFailedLoad();
    return loaded(false);
  }
  params_.x = areaX_;
  params_.y = areaY_;
  params_.width = areaWidth_;
  params_.height = areaHeight_;
  params_.command = kPlayerOpen;
  params_.hwndParent = ctx_.pump.Pipe().WindowHandle();
  StoreLoadResult(params_, 0);
  // The player stores its own handle; this one keeps a player that does not from leaving
  // the wait on a stale one.
  params_.hDone = kNoDoneHandle;

  entry_(&params_);

  ctx_.seeking = 0;
  ctx_.state.m_bLoadedViaScript = viaScript ? 1 : 0;
  ctx_.state.m_strSourcePath = path;
  ctx_.playerWindow.SetControlText(control::kSourceField, ctx_.state.m_strSourcePath);

  AwaitDone([this, loaded = std::move(loaded)] {
    if (LoadResultOf(params_) != 1) {
      ResetAfterFailedLoad();
      return loaded(false);
    }
    // What the command builder takes for the encoder's size and rate options.
    ctx_.state.m_nVideoWidth = params_.videoWidth;
    ctx_.state.m_nVideoHeight = params_.videoHeight;
    ctx_.state.m_dFrameRate = params_.frameRate;
    // The player opens sound without pictures too, with no size.
    ctx_.state.m_bSoundOnly = params_.videoWidth <= 0 && params_.videoHeight <= 0 ? 1 : 0;
    // The player reports positions only as it plays: the last video's time must not stay.
    ctx_.playerWindow.SetControlText(control::kPositionLabel, kZeroTimeText);
    ctx_.playerWindow.VideoOpened();
    loaded(true);
  });
}

void PlayerBridge::ResetAfterFailedLoad() {
  ctx_.playerWindow.SetControlText(control::kPositionLabel, kZeroTimeText);
  ctx_.playerWindow.SetControlText(control::kDurationLabel, kZeroTimeText);
  ctx_.playerWindow.SetControlText(control::kRangeLabel, kNoRangeText);
  ctx_.playerWindow.ShowControl(control::kPlaceholderPicture, true);
  ctx_.state.m_strSourcePath.clear();
  ctx_.playerWindow.SetControlText(control::kSourceField, ctx_.state.m_strSourcePath);
  FreeLibrary();
}

void PlayerBridge::ClosePlayer(Then closed) {
  if (!IsPlayerLoaded() || busy_) {
    if (closed) closed();
    return;
  }
  busy_ = true;
  CloseThen([this, closed = std::move(closed)] {
    busy_ = false;
    pendingPath_.clear();
    if (closed) closed();
  });
}

void PlayerBridge::CloseThen(Then then) {
  SendPlayerCommand(kPlayerClose);
  closeAwaited_ = true;
  AwaitDone([this, then = std::move(then)] {
    closeAwaited_ = false;
    FreeLibrary();
    then();
  });
}

bool PlayerBridge::PlaybackAllowed() const {
  return ctx_.state.m_bBusy == 0 && !ctx_.state.m_strSourcePath.empty() && IsPlayerLoaded();
}

void PlayerBridge::OnPlay() {
  if (PlaybackAllowed()) SendPlayerCommand(kPlayerPlay);
}

void PlayerBridge::OnPause() {
  if (PlaybackAllowed()) SendPlayerCommand(kPlayerPause);
}

void PlayerBridge::StopPlayback() {
  if (!PlaybackAllowed()) return;
  // The window shows the start before the player has got there.
  ctx_.playerWindow.SetTimelinePosition(0);
  ctx_.playerWindow.SetControlText(control::kPositionLabel, kZeroTimeText);
  SendPlayerCommand(kPlayerStop);
}

void PlayerBridge::OnHiddenButton(int controlId) {
  if (!IsPlayerLoaded()) return;
  if (controlId == control::kFrameBackwardButton) SendPlayerCommand(kPlayerFrameBackward);
  if (controlId == control::kFrameForwardButton) SendPlayerCommand(kPlayerFrameForward);
}

void PlayerBridge::OnWindowMoved() {
  if (library_ == nullptr) return;
  auto move = reinterpret_cast<PlayerMoveEntry>(dlsym(library_, kPlayerMoveEntryName));
  if (move != nullptr) move();
}

void PlayerBridge::SetVideoArea(int x, int y, int width, int height) {
  if (x == areaX_ && y == areaY_ && width == areaWidth_ && height == areaHeight_) return;
  areaX_ = x;
  areaY_ = y;
  areaWidth_ = width;
  areaHeight_ = height;
  if (library_ == nullptr) return;
  // The player reads its place from the record; the move entry puts its picture there.
  params_.x = x;
  params_.y = y;
  params_.width = width;
  params_.height = height;
  OnWindowMoved();
}

void PlayerBridge::SendPlayerCommand(std::int32_t command) {
  if (entry_ == nullptr) return;
  params_.command = command;
  entry_(&params_);
}

int PlayerBridge::OnPlayerNotify(std::uint32_t wParam, std::int64_t lParam) {
  if (wParam == kPlayerNotifyPosition) {
    ctx_.playerWindow.SetTimelinePosition(static_cast<int>(lParam));
    const double seconds = static_cast<double>(lParam) * params_.duration * 0.0001;
    ctx_.playerWindow.SetControlText(control::kPositionLabel, FormatTimeText(seconds));
  } else if (wParam == kPlayerNotifyShownFrame) {
    const double duration = params_.duration;
    if (!(duration > 0) || lParam < 0) return 0;
    const double seconds = static_cast<double>(lParam) / 1e6;
    // The position as the player rounds it for its own report.
    const auto position = static_cast<int>(std::clamp<long long>(
        std::llround(seconds / duration * kTimelineScale), 0, kTimelineScale));
    ctx_.playerWindow.FrameShown(position, seconds);
  } else if (wParam == kPlayerNotifyReady) {
    SplitterState& state = ctx_.state;
    state.m_dDuration = params_.duration;
    state.m_dMarkStart = 0;
    state.m_dMarkEnd = state.m_dDuration;
    ctx_.playerWindow.SetControlText(
        control::kRangeLabel,
        FormatText("%s <--------> %s = %s", FormatTimeText(state.m_dMarkStart).c_str(),
                   FormatTimeText(state.m_dMarkEnd).c_str(),
                   FormatTimeText(state.m_dDuration).c_str()));
    ctx_.playerWindow.SetUpTimelineScale();
    ctx_.playerWindow.SetTimelineSelection(0, kTimelineScale);
    ctx_.playerWindow.SetTimelinePosition(0);
    ctx_.playerWindow.SetControlText(control::kDurationLabel, FormatTimeText(state.m_dDuration));
  }
  return 0;
}

void PlayerBridge::FreeLibrary() {
  if (library_ != nullptr) dlclose(library_);
  library_ = nullptr;
  entry_ = nullptr;
}

void PlayerBridge::ShowMessage(const std::string& text) {
  ctx_.playerWindow.ShowMessage(text, ctx_.displayName, MessageButtons::kOk);
}

}  // namespace quillet
