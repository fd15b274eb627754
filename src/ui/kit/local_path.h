// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names are bytes; Qt shows them as text. A name that is not valid UTF-8 does not come
// back from its text unchanged, so these find the bytes again.
#include <QString>
#include <QUrl>
#include <string>

namespace quillet::ui {

// The bytes of a path that Qt shows as `shown` (from a file dialog, say). When the plain
// encoding names nothing on disk, every component is looked up among its folder's entries
// for the one that Qt shows the same way. Falls back to the plain encoding.
std::string PathOnDisk(const QString& shown);

// The bytes of a local file URL as the file system has them (a dropped file's "%E9" stays the
// byte 0xE9). Empty for a URL that names no local file.
std::string LocalFileBytes(const QUrl& url);

}  // namespace quillet::ui
