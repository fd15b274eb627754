// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/local_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace quillet::ui {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` (bytes, ending in '/') that Qt shows as `name`; empty when none.
std::string EntryShownAs(const std::string& folder, const QString& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (QFile::decodeName(entry->d_name) == name) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

std::string PathOnDisk(const QString& shown) {
  const std::string plain = QFile::encodeName(shown).toStdString();
  if (plain.empty() || Exists(plain) || !shown.startsWith('/')) return plain;

  std::string path = "/";
  const QStringList parts = shown.split('/', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    std::string component = QFile::encodeName(parts[i]).toStdString();
    if (!Exists(path + component)) component = EntryShownAs(path, parts[i]);
    if (component.empty()) return plain;
    path += component;
    if (i + 1 < parts.size() || shown.endsWith('/')) path += '/';
  }
  return path;
}

std::string LocalFileBytes(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // The fully encoded form keeps bytes that are not UTF-8 as %XX; decoding those gives the
  // bytes back, where toLocalFile() would give replacement characters.
  const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  return QByteArray::fromPercentEncoding(encoded).toStdString();
}

}  // namespace quillet::ui
