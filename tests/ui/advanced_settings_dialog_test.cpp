// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/advanced_settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "ui/kit/control_id.h"

namespace quillet::ui {
namespace {

// Drives the advanced settings dialog as a user would and checks both what it shows and what it
// writes back. The fixture fills a profile table and the app settings; Open makes one slot current
// and shows the dialog on it, List finds a control by id, and Press clicks a button. On OK the
// dialog writes into the same settings and table the fixture holds, so the tests read the outcome
// there right after the click. Cancel, or a slot without a profile, must leave both as they were.
constexpr int kPlain = 0;
constexpr int kOriginal = 1;
constexpr int kVcdImage = 2;
constexpr int kDvdImage = 3;
// SetUp adds no profile at this index, so the slot stays empty.
constexpr int kEmptySlot = 9;

// Compares raw bytes, so a change in a field that no test names is noticed too. This suits only a
// plain struct: padding would count, and pointers would be compared by address.
bool SameChoice(const ProfileChoice& a, const ProfileChoice& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class AdvancedSettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddProfile(kPlain, "MP4 Video", "mp4");
    AddProfile(kOriginal, "Original Copy", "original");
    AddProfile(kVcdImage, "VCD Image", "disc-vcdimg");
    AddProfile(kDvdImage, "DVD Image", "disc-dvdimg");
    // Index 1 picks the second size and frame rate of AddProfile, 352x288 and 25, for the disc
    // profiles.
    profiles.ChoiceAt(kVcdImage)->video_tvtype = 1;
    profiles.ChoiceAt(kDvdImage)->video_tvtype = 1;
    // Both values are list indexes: 5 presets entry 5 of the volume list, and 2 presets
    // "15minutes/chapter".
    settings.Volume = 5;
    settings.DVDChapter = 2;
  }

  void AddProfile(int index, const char* name, const char* shortname) {
    OutputProfile& p = profiles.NewProfile(index);
    std::strcpy(p.name, name);
    std::strcpy(p.profile_shortname, shortname);
    std::strcpy(p.video_codec[0], "mpeg4");
    std::strcpy(p.video_codec[1], "h264");
    // Three codecs filled here give a list of three entries in the dialog; unfilled places add
    // none.
    std::strcpy(p.audio_codec[0], "aac");
    std::strcpy(p.audio_codec[1], "mp3");
    std::strcpy(p.audio_codec[2], "ac3");
    std::strcpy(p.audio_sample[0], "44100");
    std::strcpy(p.audio_sample[1], "48000");
    std::strcpy(p.video_size[0], "352x240");
    std::strcpy(p.video_size[1], "352x288");
    std::strcpy(p.video_frame[0], "29.97");
    std::strcpy(p.video_frame[1], "25");
    ProfileChoice& c = profiles.NewChoice(index);
    c.video_codec = 0;
    c.audio_codec = 0;
    c.audio_sample = 0;
    c.video_quality = 3;  // a field the dialog never touches
  }

  // Sets the current slot before the dialog is built, because the dialog gets its profile through
  // the settings and not as an argument. The dialog works on the fixture's own objects, so it must
  // not outlive the test.
  std::unique_ptr<AdvancedSettingsDialog> Open(int slot) {
    settings.OutputFormat = slot;
    const OutputProfile* p = profiles.ProfileAt(slot);
    // The null test has to come first: an empty slot has no profile to ask and counts as no disc.
    const bool disc = p != nullptr && IsDiscProfile(*p);
    auto dialog = std::make_unique<AdvancedSettingsDialog>(disc, settings, profiles);
    // Child widgets report isVisible() as true only once their window is shown, and VisibleLabels
    // relies on that.
    dialog->show();
    return dialog;
  }

  // Gives null when the dialog has no such control, which some tests expect. The ids used here are
  // 1043 format, 1045 video codec, 1046 audio codec, 1068 sample rate, 1067 volume, 1064 size,
  // 1049 frame rate and 1073 chapter.
  static QComboBox* List(const QDialog& dialog, int id) {
    return FindControl<QComboBox>(&dialog, id);
  }

  // The texts come in the order of the object tree, not by screen position, so the expected lists
  // depend on the order in which the dialog holds its labels.
  static QStringList VisibleLabels(const QDialog& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      if (label->isVisible()) texts << label->text();
    }
    return texts;
  }

  // click() runs the connected handlers before it returns, so results can be checked on the next
  // line.
  static void Press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    dialog.findChild<QDialogButtonBox*>()->button(which)->click();
  }

  AppSettings settings;
  ProfileTable profiles;
};

TEST_F(AdvancedSettingsDialogTest, PlainVariantShowsProfileAndOkStoresTheNamedFieldsOnly) {
  auto dialog = Open(kPlain);
  EXPECT_EQ(dialog->windowTitle(), "Advanced Settings");
  EXPECT_EQ(VisibleLabels(*dialog),
            QStringList({"Output Format:", "Video Codec:", "Audio Codec:", "Sample Rate:",
                         "Audio Volume:"}));
  QComboBox* format = List(*dialog, 1043);
  ASSERT_NE(format, nullptr);
  EXPECT_FALSE(format->isEnabled());
  EXPECT_EQ(format->count(), 1);
  EXPECT_EQ(format->currentText(), "MP4 Video");
  EXPECT_EQ(List(*dialog, 1046)->count(), 3);
  EXPECT_EQ(List(*dialog, 1046)->itemText(2), "ac3");
  // The volume list is checked at its size, at "Original" in entry 8 and at its last entry,
  // because the stored volume is an index and a shifted list would change its meaning.
  EXPECT_EQ(List(*dialog, 1067)->count(), 17);
  EXPECT_EQ(List(*dialog, 1067)->itemText(8), "Original");
  EXPECT_EQ(List(*dialog, 1067)->itemText(16), "300%");
  EXPECT_EQ(List(*dialog, 1067)->currentIndex(), 5);
  EXPECT_TRUE(List(*dialog, 1067)->isEnabled());
  // The plain variant does not build the size and chapter lists at all, while the disc variant may
  // build one and hide it.
  EXPECT_EQ(List(*dialog, 1064), nullptr);
  EXPECT_EQ(List(*dialog, 1073), nullptr);

  // Each list moves off its preset, so a value that OK failed to store would show up below.
  List(*dialog, 1045)->setCurrentIndex(1);
  List(*dialog, 1046)->setCurrentIndex(2);
  List(*dialog, 1068)->setCurrentIndex(1);
  List(*dialog, 1067)->setCurrentIndex(12);
  Press(*dialog, QDialogButtonBox::Ok);

  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Starts from a zeroed choice and sets what is known: quality 3 from AddProfile, then the three
  // new indexes. Comparing the whole struct also proves that OK changed no other field.
  ProfileChoice expected = ProfileChoice{};
  expected.video_quality = 3;
  expected.video_codec = 1;
  expected.audio_codec = 2;
  expected.audio_sample = 1;
  EXPECT_TRUE(SameChoice(*profiles.ChoiceAt(kPlain), expected));
  EXPECT_EQ(settings.Volume, 12);
  EXPECT_EQ(settings.DVDChapter, 2);
  EXPECT_EQ(settings.OutputFormat, kPlain);
}

// The list is pinned to "Original" although the shared volume is 5. OK must not store the pinned
// entry, or the other profiles would lose their volume; the codec choice is still stored.
TEST_F(AdvancedSettingsDialogTest, OriginalProfileKeepsVolumeOnOriginalAndOkLeavesIt) {
  auto dialog = Open(kOriginal);
  QComboBox* volume = List(*dialog, 1067);
  EXPECT_EQ(volume->currentText(), "Original");
  EXPECT_FALSE(volume->isEnabled());
  List(*dialog, 1045)->setCurrentIndex(1);
  Press(*dialog, QDialogButtonBox::Ok);

  EXPECT_EQ(settings.Volume, 5);
  EXPECT_EQ(profiles.ChoiceAt(kOriginal)->video_codec, 1);
}

// The copy profile offers how its copy is cut, preset from its choice; OK stores it, Cancel
// does not; other profiles have no such list.
TEST_F(AdvancedSettingsDialogTest, CopyCutIsOfferedForTheCopyProfile) {
  profiles.ChoiceAt(kOriginal)->copy_cut = 1;
  // Cancel has to go first: it leaves copy_cut at 1, which the second round expects as its preset.
  // After OK the value is 0.
  for (const bool ok : {false, true}) {
    auto dialog = Open(kOriginal);
    EXPECT_TRUE(VisibleLabels(*dialog).contains("Copy Cut:"));
    QComboBox* cut = List(*dialog, kCopyCutListId);
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->count(), 2);
    EXPECT_EQ(cut->currentIndex(), 1);
    cut->setCurrentIndex(0);
    Press(*dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    EXPECT_EQ(profiles.ChoiceAt(kOriginal)->copy_cut, ok ? 0 : 1);
  }
  for (const int other : {kPlain, kDvdImage}) {
    auto dialog = Open(other);
    EXPECT_EQ(List(*dialog, kCopyCutListId), nullptr) << other;
  }
}

TEST_F(AdvancedSettingsDialogTest, DiscVariantShowsTvTypeEntriesAndChapterOnlyForDvdImage) {
  struct Case {
    int slot;
    bool chapter;
    int chapterAfterOk;
  };
  // DVDChapter starts at 2 in each round. Only the DVD image may turn it into 4; for the VCD image
  // the list is hidden and 2 must survive.
  for (const Case c : {Case{kVcdImage, false, 2}, Case{kDvdImage, true, 4}}) {
    SCOPED_TRACE(c.slot);
    settings.DVDChapter = 2;
    auto dialog = Open(c.slot);
    QComboBox* size = List(*dialog, 1064);
    QComboBox* frame = List(*dialog, 1049);
    ASSERT_NE(size, nullptr);
    ASSERT_NE(frame, nullptr);
    // The single entry has index 0 while video_tvtype is 1, so storing the list index on OK would
    // wrongly turn 1 into 0; the last check of the loop guards this.
    EXPECT_EQ(size->count(), 1);
    EXPECT_EQ(size->currentText(), "352x288");
    EXPECT_EQ(frame->count(), 1);
    EXPECT_EQ(frame->currentText(), "25");
    EXPECT_TRUE(List(*dialog, 1067)->isEnabled());
    QStringList labels({"Output Format:", "Video Codec:", "Width/Height:", "Frame Rate:",
                        "Audio Codec:", "Sample Rate:", "Audio Volume:"});
    if (c.chapter) labels << "DVD Chapter:";
    EXPECT_EQ(VisibleLabels(*dialog), labels);

    // Both disc variants hold the chapter list and its label, so existence and visibility are
    // checked apart.
    QComboBox* chapter = List(*dialog, 1073);
    auto* label = FindControl<QLabel>(dialog.get(), 1075);
    ASSERT_NE(chapter, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(chapter->isVisible(), c.chapter);
    EXPECT_EQ(label->isVisible(), c.chapter);
    EXPECT_EQ(label->text(), "DVD Chapter:");
    ASSERT_EQ(chapter->count(), 5);
    EXPECT_EQ(chapter->itemText(0), "No Split Chapter");
    EXPECT_EQ(chapter->itemText(4), "30minutes/chapter");
    if (c.chapter) {
      EXPECT_EQ(chapter->currentText(), "15minutes/chapter");
    }

    // Works on the hidden list as well, so the VCD round proves that OK ignores a hidden value.
    chapter->setCurrentIndex(4);
    List(*dialog, 1068)->setCurrentIndex(1);
    Press(*dialog, QDialogButtonBox::Ok);

    EXPECT_EQ(settings.DVDChapter, c.chapterAfterOk);
    EXPECT_EQ(profiles.ChoiceAt(c.slot)->audio_sample, 1);
    EXPECT_EQ(profiles.ChoiceAt(c.slot)->video_tvtype, 1);  // shown, never stored
  }
}

TEST_F(AdvancedSettingsDialogTest, CancelWritesNothingInEitherVariant) {
  for (const int slot : {kPlain, kDvdImage}) {
    SCOPED_TRACE(slot);
    // Copies the choice by value, because ChoiceAt points into the table that the dialog could
    // change.
    const ProfileChoice before = *profiles.ChoiceAt(slot);
    auto dialog = Open(slot);
    for (const int id : {1045, 1046, 1068}) List(*dialog, id)->setCurrentIndex(1);
    List(*dialog, 1067)->setCurrentIndex(0);
    // The plain variant has no chapter list, hence the null test.
    if (QComboBox* chapter = List(*dialog, 1073)) chapter->setCurrentIndex(0);
    Press(*dialog, QDialogButtonBox::Cancel);

    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(SameChoice(*profiles.ChoiceAt(slot), before));
    EXPECT_EQ(settings.Volume, 5);
    EXPECT_EQ(settings.DVDChapter, 2);
  }
}

// The volume lives in the settings and not in a profile's choice, so a value stored through one
// profile presets the others. The original profile is left out because its list is pinned.
TEST_F(AdvancedSettingsDialogTest, VolumeIsOneValueForAllProfiles) {
  auto first = Open(kPlain);
  List(*first, 1067)->setCurrentIndex(List(*first, 1067)->findText("150%"));
  Press(*first, QDialogButtonBox::Ok);

  for (const int slot : {kVcdImage, kDvdImage}) {
    auto other = Open(slot);
    EXPECT_EQ(List(*other, 1067)->currentText(), "150%") << slot;
  }
}

TEST_F(AdvancedSettingsDialogTest, NoCurrentProfileLeavesListsEmptyAndOkWritesNothing) {
  for (const int slot : {kEmptySlot, -1}) {
    SCOPED_TRACE(slot);
    for (const bool disc : {false, true}) {
      settings.OutputFormat = slot;
      // Built directly and not through Open, which would pass false for a slot without a profile;
      // here both variants are wanted.
      AdvancedSettingsDialog dialog(disc, settings, profiles);
      dialog.show();
      for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
        EXPECT_EQ(box->count(), 0) << box->objectName().toStdString();
      }
      Press(dialog, QDialogButtonBox::Ok);
      // An empty combo box has index -1, so storing it unchecked would replace the volume 5 with
      // -1.
      EXPECT_EQ(settings.Volume, 5);
      EXPECT_EQ(settings.DVDChapter, 2);
      EXPECT_EQ(settings.OutputFormat, slot);
    }
  }
}

}  // namespace
}  // namespace quillet::ui
