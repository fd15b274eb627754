// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/option_list.h"

#include <QCoreApplication>

#include <cstring>

namespace quillet::ui {
namespace {

// The words the shipped profiles' lists use, longest first so that "Small file" goes before
// a shorter word inside it.
constexpr const char* kOptionWords[] = {
    QT_TRANSLATE_NOOP("ProfileOptions", "Same as source"),
    QT_TRANSLATE_NOOP("ProfileOptions", "Small file"),
    QT_TRANSLATE_NOOP("ProfileOptions", "Widescreen"),
    QT_TRANSLATE_NOOP("ProfileOptions", "Standard"),
    QT_TRANSLATE_NOOP("ProfileOptions", "Custom"),
    QT_TRANSLATE_NOOP("ProfileOptions", "Normal"),
    QT_TRANSLATE_NOOP("ProfileOptions", "High"),
    QT_TRANSLATE_NOOP("ProfileOptions", "Low"),
};

// Digits count as part of a word, in addition to letters of any script; blanks, brackets and
// punctuation end one.
bool IsWordCharacter(QChar c) { return c.isLetterOrNumber(); }

}  // namespace

// Takes the words one after another, each pass working on the result of the passes before it. In
// "High (1500 kbps)" the word "High" is found at 0 and ends at 4, where a blank follows, so it is
// replaced and the rest stays.
QString ShownOptionEntry(std::string_view entry) {
  QString shown = QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
  for (const char* word : kOptionWords) {
    const QString english = QString::fromLatin1(word);
    const QString translated = QCoreApplication::translate("ProfileOptions", word);
    if (translated == english) continue;
    // Whole words only: "Low" in "Lowpass" stays.
    for (qsizetype at = shown.indexOf(english); at >= 0; at = shown.indexOf(english, at)) {
      const qsizetype end = at + english.size();
      const bool whole = (at == 0 || !IsWordCharacter(shown[at - 1])) &&
                         (end == shown.size() || !IsWordCharacter(shown[end]));
      if (!whole) {
        // Steps past the partial match; otherwise indexOf would find the same place again without
        // end.
        at = end;
        continue;
      }
      shown.replace(at, english.size(), translated);
      // Continues behind the inserted text, so a translation that itself contains the English word
      // is not replaced again.
      at += translated.size();
    }
  }
  return shown;
}

void AddOptionEntry(QComboBox* box, std::string_view entry) {
  box->addItem(ShownOptionEntry(entry),
               QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
}

void FillComboBox(QComboBox* box, const char (*entries)[kListEntryBytes], int capacity,
                  int selected) {
  box->clear();
  // The capacity is tested first, so a full list without an empty entry is not read beyond its
  // end.
  for (int i = 0; i < capacity && entries[i][0] != '\0'; ++i) {
    AddOptionEntry(box, std::string_view(entries[i], ::strnlen(entries[i], kListEntryBytes)));
  }
  // Set explicitly even for "no selection", because a combo box selects its first item by itself
  // when one is added to an empty list.
  box->setCurrentIndex(selected >= 0 && selected < box->count() ? selected : -1);
}

}  // namespace quillet::ui
