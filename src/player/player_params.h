// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record that the window and the player component share, byte for byte: the window
// fills it and calls the component's "mplayer" entry with its address; the component
// answers in it and through WM_PLAYER_NOTIFY. Kept free of anything but the standard
// library, since the component includes it too.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quillet {

inline constexpr char kPlayerLibraryName[] = "vplayer.so";
inline constexpr char kPlayerEntryName[] = "mplayer";
inline constexpr char kPlayerMoveEntryName[] = "movewindow_proc";

// Command codes.
inline constexpr std::int32_t kPlayerOpen = 0;
inline constexpr std::int32_t kPlayerPlay = 1;
inline constexpr std::int32_t kPlayerStop = 2;
inline constexpr std::int32_t kPlayerPause = 3;
inline constexpr std::int32_t kPlayerSeek = 4;
inline constexpr std::int32_t kPlayerDragStep = 5;     // before each seek of a thumb drag
inline constexpr std::int32_t kPlayerDragRelease = 6;  // the thumb was let go
inline constexpr std::int32_t kPlayerFrameForward = 7;   // hidden button 1023
inline constexpr std::int32_t kPlayerFrameBackward = 8;  // hidden button 1022
inline constexpr std::int32_t kPlayerClose = 9;

// WM_PLAYER_NOTIFY wParam values.
inline constexpr std::uint32_t kPlayerNotifyPosition = 0;  // lParam 0..10000
inline constexpr std::uint32_t kPlayerNotifyReady = 2;
// lParam: the time of the picture shown, in microseconds; posted after a position report.
inline constexpr std::uint32_t kPlayerNotifyShownFrame = 4;

inline constexpr std::int32_t kTimelineScale = 10000;  // the whole video
inline constexpr std::int32_t kNoDoneHandle = -1;

// Threads: "window" is the window's thread, which fills the record and calls the entries;
// "player" is the component's own event thread. A field that both touch while a video is
// open is read and written only through the accessors below.
struct alignas(8) PlayerParams {
  std::int32_t command;      // window writes; player reads inside the entry call
  std::uint32_t hwndParent;  // the window's message pipe (write end); window writes
  std::int32_t hDone;        // eventfd the component signals when an open or close is over;
                             // player writes inside the entry call, window reads after it
  char title[1024];          // the window's title, NUL-terminated; window writes
  std::int32_t x;            // x, y, width, height: window writes before an open
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
  std::int32_t loadResult;  // 1 once the file is open; window writes 0 before an open,
                            // player stores 1 (release); window loads it (acquire)
  std::int32_t playState;   // 1 while playing; player stores it whenever playback
                            // starts or stops, window loads it (PlayStateOf)
  char sourcePath[1024];    // window writes before an open
  std::uint32_t padding;
  double duration;  // seconds; duration and the three below: player writes before it stores
  std::int32_t videoWidth;   // loadResult 1, window reads after loading that
  std::int32_t videoHeight;
  float frameRate;
  std::int32_t seekPos;  // 0..10000 for kPlayerSeek; window writes before the entry call
};

static_assert(sizeof(PlayerParams) == 2112);
static_assert(alignof(PlayerParams) == 8);
static_assert(offsetof(PlayerParams, command) == 0);
static_assert(offsetof(PlayerParams, hwndParent) == 4);
static_assert(offsetof(PlayerParams, hDone) == 8);
static_assert(offsetof(PlayerParams, title) == 12);
static_assert(offsetof(PlayerParams, x) == 1036);
static_assert(offsetof(PlayerParams, y) == 1040);
static_assert(offsetof(PlayerParams, width) == 1044);
static_assert(offsetof(PlayerParams, height) == 1048);
static_assert(offsetof(PlayerParams, loadResult) == 1052);
static_assert(offsetof(PlayerParams, playState) == 1056);
static_assert(offsetof(PlayerParams, sourcePath) == 1060);
static_assert(offsetof(PlayerParams, padding) == 2084);
static_assert(offsetof(PlayerParams, duration) == 2088);
static_assert(offsetof(PlayerParams, videoWidth) == 2096);
static_assert(offsetof(PlayerParams, videoHeight) == 2100);
static_assert(offsetof(PlayerParams, frameRate) == 2104);
static_assert(offsetof(PlayerParams, seekPos) == 2108);
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

// The fields two threads share, each read and written as one atomic value.
// (atomic_ref needs a non-const object even to load; a load changes nothing.)
inline std::int32_t LoadResultOf(const PlayerParams& params) {
  return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(params.loadResult))
      .load(std::memory_order_acquire);
}
inline void StoreLoadResult(PlayerParams& params, std::int32_t value) {
  // Release: the duration and frame facts written before it are seen with it.
  std::atomic_ref<std::int32_t>(params.loadResult).store(value, std::memory_order_release);
}
inline std::int32_t PlayStateOf(const PlayerParams& params) {
  return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(params.playState))
      .load(std::memory_order_relaxed);
}
inline void StorePlayState(PlayerParams& params, std::int32_t value) {
  std::atomic_ref<std::int32_t>(params.playState).store(value, std::memory_order_relaxed);
}
static_assert(std::atomic_ref<std::int32_t>::required_alignment <= alignof(std::int32_t));

// The component's exports, both C linkage.
using PlayerEntry = void (*)(PlayerParams*);
using PlayerMoveEntry = void (*)();

}  // namespace quillet
