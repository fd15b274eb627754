// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/hyperlink_label.h"

#include <QPointer>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>
#include <string>

#include "ui/kit/message_box.h"
#include "ui/kit/url_opener.h"

namespace quillet::ui {

// Makes a plain label act as a link that mouse and keyboard can both open. Each constructor runs
// Init once for the look and the tab focus, and SetTarget stores the address that is opened later.
// A left click, Space, Return or Enter all end in OpenTarget, which passes the address to OpenUrl,
// tells a failure in a box and then emits Opened with the result.
HyperlinkLabel::HyperlinkLabel(QWidget* parent) : QLabel(parent) { Init(); }

HyperlinkLabel::HyperlinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  Init();
}

void HyperlinkLabel::Init() {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette pal = palette();
  const QColor link = pal.color(QPalette::Link);
  // Both groups are set so the link keeps its colour when its window is not the active one.
  pal.setColor(QPalette::Active, QPalette::WindowText, link);
  pal.setColor(QPalette::Inactive, QPalette::WindowText, link);
  setPalette(pal);
}

void HyperlinkLabel::SetTarget(const QString& url) {
  target_ = url;
  setToolTip(url);
}

bool HyperlinkLabel::OpenTarget() {
  std::string reason;
  const QString target = target_;
  QPointer<HyperlinkLabel> self(this);
  // Holds a guarded pointer and its own copy of the address, so it can run without the label; the
  // box then has no owner.
  const auto tell = [self, target](const std::string& why) {
    ShowOkBox(self ? self->window() : nullptr,
              tr("Unable to open hyperlink:\n%1\n%2")
                  .arg(QString::fromStdString(why), target)
                  .toStdString(),
              DefaultCaption(), BoxIcon::kExclamation);
  };
  const bool ok = OpenUrl(QUrl(target_, QUrl::TolerantMode), &reason, tell);
  if (!ok) tell(reason);
  emit Opened(ok);
  return ok;
}

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed, so dragging off the label before letting
  // go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    OpenTarget();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void HyperlinkLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    event->accept();
    OpenTarget();
    return;
  }
  QLabel::keyPressEvent(event);
}

void HyperlinkLabel::changeEvent(QEvent* event) {
  // A font set later (a dialog's own font) must not lose the underline.
  if (event->type() == QEvent::FontChange && !font().underline()) {
    QFont underlined = font();
    underlined.setUnderline(true);
    // This raises another FontChange, but the font is underlined by then, so the nested call stops
    // at the test above.
    setFont(underlined);
  }
  QLabel::changeEvent(event);
}

}  // namespace quillet::ui
