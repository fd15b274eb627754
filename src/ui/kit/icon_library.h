// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The icon library beside the program: a shared library that hands out SVG images by
// numeric id. It stays loaded for the rest of the run once opened.
#include <QIcon>
#include <QPixmap>
#include <memory>
#include <string>

namespace quillet::ui {

class IconLibrary {
 public:
  using SvgFunction = const char* (*)(int id);

  // nullptr when the file is missing or is no icon library.
  static std::unique_ptr<IconLibrary> Open(const std::string& path);

  // A null icon for an id the library does not have.
  QIcon Icon(int id) const;
  QPixmap Pixmap(int id, int size) const;

  const std::string& Path() const { return path_; }

 private:
  IconLibrary(std::string path, SvgFunction svg) : path_(std::move(path)), svg_(svg) {}

  std::string path_;
  SvgFunction svg_;
};

// The exported function every icon library has.
inline constexpr const char* kIconSvgSymbol = "QuilletIconSvg";

}  // namespace quillet::ui
