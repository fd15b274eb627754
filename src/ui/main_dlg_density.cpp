// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's vertical spacing: the original design's at the default height and above,
// a tighter one below it, where the design's spacing would squeeze the controls themselves.
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>

#include "ui/kit/control_id.h"
#include "ui/kit/icon_button.h"
#include "ui/main_dlg.h"

namespace quillet::ui {
namespace {

// Vertical sizes in dialog units: the design's and the tight one.
struct Spacing {
  int normal;
  int compact;
  int Pixels(bool tight) const { return DluY(tight ? compact : normal); }
};

constexpr Spacing kRootTop{2, 1};
constexpr Spacing kRootBottom{4, 2};
constexpr Spacing kRootRows{2, 1};
constexpr Spacing kToolbarRows{2, 1};
constexpr Spacing kToolbarButton{40, 30};
constexpr Spacing kRightGroups{4, 2};
constexpr Spacing kGroupTop{5, 2};
constexpr Spacing kGroupBottom{4, 2};
constexpr Spacing kFilesTop{6, 3};
constexpr Spacing kFilesBottom{5, 3};
constexpr Spacing kFieldRows{2, 1};
constexpr Spacing kModeRows{4, 1};
constexpr Spacing kProgressBottom{3, 2};

void SetVerticalMargins(QLayout* layout, int top, int bottom) {
  const QMargins now = layout->contentsMargins();
  layout->setContentsMargins(now.left(), top, now.right(), bottom);
}

}  // namespace

void MainDlg::UseCompactSpacing(bool compact) {
  compact_ = compact;
  auto* root = static_cast<QBoxLayout*>(layout());
  SetVerticalMargins(root, kRootTop.Pixels(compact), kRootBottom.Pixels(compact));
  root->setSpacing(kRootRows.Pixels(compact));

  toolbar_->layout()->setSpacing(kToolbarRows.Pixels(compact));
  for (IconButton* button :
       {m_btnOpen, m_btnSplit, m_btnSettings, m_btnAbout, m_btnHome, m_btnHelp, m_btnExit}) {
    button->setFixedHeight(kToolbarButton.Pixels(compact));
    button->SetIconPixelSize(compact ? 32 : 48);
  }

  rightColumn_->layout()->setSpacing(kRightGroups.Pixels(compact));
  auto* files = static_cast<QGridLayout*>(filesGroup_->layout());
  SetVerticalMargins(files, kFilesTop.Pixels(compact), kFilesBottom.Pixels(compact));
  files->setVerticalSpacing(kFieldRows.Pixels(compact));
  QLayout* modes = splitModeGroup_->layout();
  SetVerticalMargins(modes, kGroupTop.Pixels(compact), kGroupBottom.Pixels(compact));
  modes->setSpacing(kModeRows.Pixels(compact));
  outputPanel_->SetCompact(compact);
  auto* progress = static_cast<QGridLayout*>(progressGroup_->layout());
  SetVerticalMargins(progress, kGroupTop.Pixels(compact), kProgressBottom.Pixels(compact));
  progress->setVerticalSpacing(kFieldRows.Pixels(compact));
  // At once, within the resize that asked for it, not one event round later.
  root->activate();
}

}  // namespace quillet::ui
