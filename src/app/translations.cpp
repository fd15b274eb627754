// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace quillet {

Translations::Translations(const QLocale& locale, const std::string& dataFolder) {
  const QString folder = QString::fromStdString(dataFolder + kTranslationsSubfolder);
  for (QString language : locale.uiLanguages()) {
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    // The texts are written in English: a user who puts it first gets no other language.
    if (language == QLatin1String("C") || language.startsWith(QLatin1String("en"))) return;
    // "de_AT" finds quillet_de.qm as well.
    if (!quillet_.load(QStringLiteral("quillet_") + language, folder)) continue;
    QCoreApplication::installTranslator(&quillet_);
    language_ = quillet_.language();
    if (qt_.load(QStringLiteral("qtbase_") + language,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(&qt_);
    }
    return;
  }
}

Translations::~Translations() {
  QCoreApplication::removeTranslator(&qt_);
  QCoreApplication::removeTranslator(&quillet_);
}

}  // namespace quillet
