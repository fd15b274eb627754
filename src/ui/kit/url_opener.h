// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens web and mail addresses, files and folders with the desktop's "open" action
// (xdg-open). Tests replace the opener with a hook so that nothing ever starts a browser.
#include <QUrl>
#include <functional>
#include <string>

namespace quillet::ui {

using UrlOpener = std::function<bool(const QUrl& url, std::string* reason)>;
using OpenFailed = std::function<void(const std::string& reason)>;

// True when the address went to the desktop's opener; otherwise false with a reason the user
// can read. The opener may still find nothing to open it with (no browser, no file manager):
// `failedLater`, when given, then runs with the reason, so the caller can say so instead of
// nothing happening.
bool OpenUrl(const QUrl& url, std::string* reason, OpenFailed failedLater = {});

// Replaces the opener; an empty hook restores the desktop's.
void SetUrlOpenerHook(UrlOpener hook);

}  // namespace quillet::ui
