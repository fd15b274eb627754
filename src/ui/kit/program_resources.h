// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Images built into the program itself (not the icon library).
#include <QIcon>
#include <QPixmap>

namespace quillet::ui {

inline constexpr int kAppIconId = 128;
inline constexpr int kOpenVideoIconId = 141;
inline constexpr int kOutputFolderIconId = 142;
inline constexpr int kPlaceholderPictureId = 150;

// A null icon for an unknown id.
QIcon ProgramIcon(int id);
// The dark panel shown where the video plays before one is opened (420 x 280).
QPixmap PlaceholderPicture();
// The same at `size` (device-independent pixels) drawn for `devicePixelRatio`.
QPixmap PlaceholderPicture(QSize size, qreal devicePixelRatio);

}  // namespace quillet::ui
