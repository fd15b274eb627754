// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/icon_library.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

namespace quillet::ui {
namespace {

// Sizes rendered up front, so every place an icon is drawn gets a sharp image.
constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 96};

QPixmap Render(const char* svg, int size) {
  QSvgRenderer renderer{QByteArray(svg)};
  if (!renderer.isValid() || size <= 0) return QPixmap();
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  renderer.render(&painter, QRectF(0, 0, size, size));
  return pixmap;
}

}  // namespace

std::unique_ptr<IconLibrary> IconLibrary::Open(const std::string& path) {
  // Never closed: icons made from it may be drawn until the program ends.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  auto svg = reinterpret_cast<SvgFunction>(dlsym(handle, kIconSvgSymbol));
  if (svg == nullptr) {
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<IconLibrary>(new IconLibrary(path, svg));
}

QIcon IconLibrary::Icon(int id) const {
  const char* svg = svg_(id);
  if (svg == nullptr) return QIcon();
  QIcon icon;
  for (int size : kIconSizes) {
    const QPixmap pixmap = Render(svg, size);
    if (pixmap.isNull()) return QIcon();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QPixmap IconLibrary::Pixmap(int id, int size) const {
  const char* svg = svg_(id);
  if (svg == nullptr) return QPixmap();
  return Render(svg, size);
}

}  // namespace quillet::ui
