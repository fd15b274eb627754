// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ids of the main window's controls beyond those the engine and the player bridge name.
namespace quillet::ui::id {

inline constexpr int kOpen = 1001;
inline constexpr int kSplit = 1004;
inline constexpr int kAbout = 1008;
inline constexpr int kHome = 1009;
inline constexpr int kHelp = 1010;
inline constexpr int kExit = 1011;
inline constexpr int kMarkStart = 1015;
inline constexpr int kMarkEnd = 1016;
inline constexpr int kClearMark = 1017;
inline constexpr int kBrowseSource = 1019;
inline constexpr int kOutputField = 1020;
inline constexpr int kBrowseOutput = 1021;
inline constexpr int kSettings = 1024;
inline constexpr int kClipsSpin = 1034;
inline constexpr int kSecondsSpin = 1035;
inline constexpr int kMegabytesSpin = 1038;
inline constexpr int kTimelineStartLabel = 1040;
inline constexpr int kFrameRateLabel = 1069;
inline constexpr int kSizeLabel = 1072;
inline constexpr int kJobSummaryLabel = 1090;  // what Split will make
inline constexpr int kMarkStartField = 1091;   // the start mark as a typed time
inline constexpr int kMarkEndField = 1092;
inline constexpr int kAddSegmentButton = 1093;  // the marked range as a segment
inline constexpr int kAddToQueueButton = 1094;  // the open file and its choices as a queued file

}  // namespace quillet::ui::id

namespace quillet::ui {

inline constexpr int kWindowWidthDlu = 535;
inline constexpr int kWindowHeightDlu = 340;

}  // namespace quillet::ui
