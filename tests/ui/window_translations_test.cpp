// SPDX-License-Identifier: GPL-3.0-or-later
// The window in German and French leaves no English text behind: every text a user reads in
// the main window and the Advanced dialog differs from the one the C locale shows.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLocale>
#include <QRegularExpression>
#include <set>

#include "app/translations.h"
#include "main_window_fixture.h"

namespace quillet::testing {
namespace {

// Names and units that read the same in every language.
const std::set<QString> kSameEverywhere = {"Quillet", "Test Splitter", "MB.", "OK", "&OK"};

// A list entry mixes words with units and names ("High (1500 kbps)", "720x480 (NTSC)",
// "MP2"): only its words must not be English.
const QString kEntryMark = QStringLiteral("entry:");

struct Language {
  QLocale::Language language;
  const char* name;
  std::set<QString> sameWords;  // written alike in English and this language
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

// The English words of a list entry: not units, not names in capitals or with digits.
QStringList EnglishWords(const QString& entry, const std::set<QString>& sameWords) {
  QStringList words;
  QRegularExpressionMatchIterator it =
      QRegularExpression("[A-Za-z0-9]*[A-Za-z][A-Za-z0-9]*").globalMatch(entry);
  while (it.hasNext()) {
    const QString word = it.next().captured();
    const bool name = word == word.toUpper() || word.contains(QRegularExpression("[0-9]"));
    const bool unit = word == "kbps" || word == "Hz" || word == "x";
    if (!name && !unit && sameWords.count(word) == 0) words << word;
  }
  return words;
}

class WindowTranslationsTest : public MainWindowTest,
                               public ::testing::WithParamInterface<Language> {
 protected:
  // Every text shown by `root` and its widgets, with the widget that shows it.
  static void Collect(QWidget* root, std::set<QString>& texts,
                      std::vector<std::pair<QString, QString>>* where = nullptr) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
      QStringList shown = {widget->toolTip(), widget->accessibleName()};
      if (widget->isWindow()) shown << widget->windowTitle();
      if (auto* label = qobject_cast<QLabel*>(widget)) shown << label->text();
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown << button->text();
      if (auto* group = qobject_cast<QGroupBox*>(widget)) shown << group->title();
      // The entries of the lists too, but not the profiles' names.
      if (auto* combo = qobject_cast<QComboBox*>(widget);
          combo != nullptr && combo->objectName() != ui::ControlName(control::kOutputFormatList)) {
        for (int i = 0; i < combo->count(); ++i) shown << kEntryMark + combo->itemText(i);
      }
      for (const QString& text : shown) {
        if (text.trimmed().isEmpty()) continue;
        texts.insert(text);
        if (where != nullptr) where->emplace_back(text, widget->objectName());
      }
    }
  }

  // The main window's texts and the Advanced dialog's for `profile`.
  std::vector<std::pair<QString, QString>> TextsWith(const char* profile) {
    PickProfile(profile);
    std::vector<std::pair<QString, QString>> where;
    std::set<QString> texts;
    Collect(window.get(), texts, &where);
    bool opened = false;
    WhenModalOpens([&](QDialog* dialog) {
      opened = true;
      Collect(dialog, texts, &where);
      dialog->reject();
    });
    Click(control::kAdvancedButton);
    WaitForModalWatchers();
    EXPECT_TRUE(opened) << profile;
    return where;
  }
};

TEST_P(WindowTranslationsTest, NoEnglishTextIsLeft) {
  // A copy profile has the Copy Cut list, a disc profile TV types and chapters, a disc image
  // profile its label field.
  for (const char* profile : {"generic-original", "disc-dvd", "disc-dvdimg"}) {
    SCOPED_TRACE(profile);
    OpenWindow();
    std::set<QString> english;
    for (const auto& [text, widget] : TextsWith(profile)) english.insert(text);
    ASSERT_TRUE(english.count("Splitting Mode")) << "the English window is not the C locale's";

    const Translations translations(QLocale(GetParam().language), QUILLET_RUNTIME_DIR);
    ASSERT_EQ(translations.Language().left(2), GetParam().name);
    OpenWindow();
    for (const auto& [text, widget] : TextsWith(profile)) {
      // Times and numbers are in no language.
      if (kSameEverywhere.count(text) != 0 || !text.contains(QRegularExpression("[A-Za-z]"))) {
        continue;
      }
      if (text.startsWith(kEntryMark)) {
        if (english.count(text) != 0) {
          EXPECT_TRUE(EnglishWords(text.mid(kEntryMark.size()), GetParam().sameWords).isEmpty())
              << "English list entry \"" << text.toStdString() << "\" in "
              << widget.toStdString();
        }
        continue;
      }
      EXPECT_EQ(english.count(text), 0u)
          << "English \"" << text.toStdString() << "\" in " << widget.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTranslationsTest,
                         ::testing::Values(Language{QLocale::German, "de", {"Normal", "Standard"}},
                                           Language{QLocale::French, "fr", {"Standard"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillet::testing
