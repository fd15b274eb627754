#pragma once
// The main window's members that the splitting engine reads and writes. The window owns one
// and keeps it in step with its controls (ReadControls).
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
  std::string m_strScriptPath;

  // Job progress.
  int m_bBusy = 0;
  std::uint32_t m_dwStartTick = 0;
  std::uint32_t m_dwLastProgressTick = 0;
  int m_nClipIndex = 0;
  int m_nClipCount = 0;
  std::string m_strClipName;
  std::uint32_t m_nDiscStepTotal = 0;
  std::string m_strImageBase;
};

}  // namespace quillet
