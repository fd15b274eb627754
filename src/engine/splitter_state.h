// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's members that its parts share (the player bridge, the timeline and the
// job's start). The window owns one and keeps it in step with its controls.
#include <cstdint>
#include <string>

namespace quillet {

struct SplitterState {
  std::string m_strSourcePath;
  std::string m_strOutputFolder;  // ends in '/'
  std::string m_strDiscLabel;
  int m_nSplitMode = 0;
  double m_dClipsValue = 4;        // value of the clip-count field
  double m_dSecondsValue = 600;    // value of the seconds field
  double m_dMegabytesValue = 740;  // value of the megabytes field
  double m_dDuration = 0.0;
  double m_dMarkStart = 0.0;
  double m_dMarkEnd = 0.0;

  // The opened video as the player reported it.
  int m_nVideoWidth = 0;
  int m_nVideoHeight = 0;
  double m_dFrameRate = 0.0;
  int m_bLoadedViaScript = 0;
  int m_bSoundOnly = 0;  // the player opened sound without pictures
  std::string m_strScriptPath;

  // 1 while a job runs: the guard of every handler that must not run then.
  int m_bBusy = 0;
};

}  // namespace quillet
