// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's members that its parts share (the player bridge, the timeline and the
// job's start). The window owns one and keeps it in step with its controls.
#include <cstdint>
#include <string>

#include "core/split_choices.h"

namespace quillet {

struct SplitterState {
  std::string m_strSourcePath;
  std::string m_strOutputFolder;  // ends in '/'
  std::string m_strDiscLabel;
  SplitChoices m_split;  // the mode buttons and the values of the three number fields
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
