// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/program_resources.h"

#include <QtCore/qglobal.h>
#include <QPainter>
#include <QSvgRenderer>

// The resources live in a static library, so the linker keeps them only when asked to.
static void EnsureProgramResources() {
  // The static's initialiser runs on the first call only. Q_INIT_RESOURCE cannot be used inside a
  // namespace, which is why this function stands outside quillet::ui.
  static const bool loaded = [] {
    Q_INIT_RESOURCE(program);
    return true;
  }();
  (void)loaded;
}

namespace quillet::ui {
namespace {

QString ResourcePath(int id) {
  switch (id) {
    case kAppIconId: return QStringLiteral(":/quillet/app_icon.svg");
    case kOpenVideoIconId: return QStringLiteral(":/quillet/open_video.svg");
    case kOutputFolderIconId: return QStringLiteral(":/quillet/output_folder.svg");
    case kPlaceholderPictureId: return QStringLiteral(":/quillet/placeholder.svg");
    default: return QString();
  }
}

// Stretches the drawing to fill `size` without keeping its shape. An empty path or unreadable SVG
// gives a null pixmap, which callers can test.
QPixmap Render(const QString& path, QSize size) {
  EnsureProgramResources();
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return QPixmap();
  // A new pixmap's contents are undefined, so it is cleared before drawing.
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, true);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

}  // namespace

QIcon ProgramIcon(int id) {
  const QString path = ResourcePath(id);
  if (path.isEmpty() || id == kPlaceholderPictureId) return QIcon();
  QIcon icon;
  // Each size is drawn from the vector source, so small icons are not scaled-down large ones. One
  // failed size gives up the whole icon.
  for (int size : {16, 20, 24, 32, 48, 64, 128, 256}) {
    const QPixmap pixmap = Render(path, QSize(size, size));
    if (pixmap.isNull()) return QIcon();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QPixmap PlaceholderPicture() {
  return Render(ResourcePath(kPlaceholderPictureId), QSize(420, 280));
}

QPixmap PlaceholderPicture(QSize size, qreal devicePixelRatio) {
  if (size.isEmpty() || devicePixelRatio <= 0) return QPixmap();
  // A size of 420 x 280 at ratio 1.5 renders 630 x 420 pixels; setting the ratio afterwards makes
  // it measure 420 x 280 again.
  QPixmap pixmap = Render(ResourcePath(kPlaceholderPictureId), size * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace quillet::ui
