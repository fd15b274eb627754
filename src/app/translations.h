// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's texts in the user's language: Quillet's own translation and Qt's for its
// dialogs and buttons, as long as this object lives. English needs neither.
#include <QString>
#include <QTranslator>
#include <string>

class QLocale;

namespace quillet {

// Beside the program in a build folder, under share/quillet/ when installed: both are the
// program's data folder.
inline constexpr char kTranslationsSubfolder[] = "translations/";

class Translations {
 public:
  // Takes the first of `locale`'s languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG for the
  // system locale) that is English or that `dataFolder` has a translation for.
  Translations(const QLocale& locale, const std::string& dataFolder);
  ~Translations();
  Translations(const Translations&) = delete;
  Translations& operator=(const Translations&) = delete;

  // The language installed, as in the file name ("de"); empty: English.
  const QString& Language() const { return language_; }

 private:
  QTranslator quillet_;
  QTranslator qt_;
  QString language_;
};

}  // namespace quillet
