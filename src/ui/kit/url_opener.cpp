/*
 * Opens an address through an installed hook or, with none set, through the desktop, which is not
 * handed an empty or invalid address.
 */
#include "ui/kit/url_opener.h"

#include <QDesktopServices>
#include <utility>

namespace quillet::ui {
namespace {

UrlOpener& Hook() {
  static UrlOpener hook;
  return hook;
}

}  // namespace

void SetUrlOpenerHook(UrlOpener hook) { Hook() = std::move(hook); }

bool OpenUrl(const QUrl& url, std::string* reason) {
  // A hook gets the address before the validity checks below.
  if (Hook()) return Hook()(url, reason);
  if (url.isEmpty() || !url.isValid()) {
    if (reason != nullptr) *reason = "The address is not valid.";
    return false;
  }
  if (!QDesktopServices::openUrl(url)) {
    if (reason != nullptr) *reason = "No application is registered to open this address.";
    return false;
  }
  return true;
}

}  // namespace quillet::ui
