#pragma once
// The record that the window and the player component share, byte for byte: the window
// fills it and calls the component's "mplayer" entry with its address; the component
// answers in it and through WM_PLAYER_NOTIFY. Kept free of anything but the standard
// library, since the component includes it too.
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

inline constexpr std::int32_t kTimelineScale = 10000;  // the whole video
inline constexpr std::int32_t kNoDoneHandle = -1;

struct alignas(8) PlayerParams {
  std::int32_t command;
  std::uint32_t hwndParent;  // the window's message pipe (write end)
  std::int32_t hDone;        // eventfd the component signals when an open or close is over
  char title[1024];          // the window's title, NUL-terminated
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
  std::int32_t loadResult;  // 1 once the file is open
  std::int32_t playState;   // 1 while playing
  char sourcePath[1024];
  std::uint32_t padding;
  double duration;  // seconds
  std::int32_t videoWidth;
  std::int32_t videoHeight;
  float frameRate;
  std::int32_t seekPos;  // 0..10000 for kPlayerSeek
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

// The component's exports, both C linkage.
using PlayerEntry = void (*)(PlayerParams*);
using PlayerMoveEntry = void (*)();

}  // namespace quillet
