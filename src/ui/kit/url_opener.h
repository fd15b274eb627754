#pragma once
// Opens web and mail addresses with the desktop's "open" action. Tests replace the opener
// with a hook so that nothing ever starts a browser.
#include <QUrl>
#include <functional>
#include <string>

namespace quillet::ui {

using UrlOpener = std::function<bool(const QUrl& url, std::string* reason)>;

// True when the desktop took the address; otherwise false with a reason the user can read.
bool OpenUrl(const QUrl& url, std::string* reason);

// Replaces the opener; an empty hook restores the desktop's.
void SetUrlOpenerHook(UrlOpener hook);

}  // namespace quillet::ui
