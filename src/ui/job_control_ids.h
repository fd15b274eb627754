// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ids of the main window's controls that show a job and that a job locks.
namespace quillet {

// Controls of the job: its progress, Stop, and those locked while a job runs.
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

}  // namespace quillet
