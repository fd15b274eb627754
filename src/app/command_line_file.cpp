// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line_file.h"

#include <QDir>
#include <QUrl>

namespace quillet {

std::vector<std::string> FilesFromArguments(const QStringList& arguments) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments.at(i);
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    // Options of ours do not exist; one that looks like an option is not a file to open.
    if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) continue;
    if (argument.isEmpty()) continue;
    QString path = argument;
    if (argument.startsWith(QLatin1String("file://"))) {
      const QUrl url(argument);
      if (!url.isLocalFile()) continue;
      path = url.toLocalFile();
    }
    files.push_back(QDir::cleanPath(QDir::current().absoluteFilePath(path)).toStdString());
  }
  return files;
}

}  // namespace quillet
