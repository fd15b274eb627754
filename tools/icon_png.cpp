// SPDX-License-Identifier: GPL-3.0-or-later
// icon_png SVG FOLDER NAME SIZE...: writes FOLDER/SIZE/NAME for every SIZE, the SVG drawn
// square at that many pixels. Used by the build for the desktop's icon theme.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: icon_png SVG FOLDER NAME SIZE...\n");
    return 2;
  }
  // Drawing needs no screen; the offscreen platform keeps the build free of one.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "icon_png: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) return 2;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg.render(&painter);
    painter.end();
    const QString folder = QString::fromLocal8Bit(argv[2]) + "/" + QString::number(size);
    if (!QDir().mkpath(folder) || !image.save(folder + "/" + QString::fromLocal8Bit(argv[3]))) {
      std::fprintf(stderr, "icon_png: cannot write the %d pixel icon\n", size);
      return 1;
    }
  }
  return 0;
}
