// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/advanced_settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "core/copy_cut_mode.h"
#include "ui/dialogs/option_list.h"
#include "ui/kit/control_id.h"

namespace quillet::ui {
namespace {

// The volume left as it is.
constexpr char kOriginalVolume[] =
    QT_TRANSLATE_NOOP("quillet::ui::AdvancedSettingsDialog", "Original");
// Both fixed lists belong to the dialog, not to the profile database.
const char* const kVolumeTexts[] = {"20%",  "30%",  "40%",  "50%",      "60%",  "70%",
                                    "80%",  "90%",  kOriginalVolume, "125%", "150%", "175%",
                                    "200%", "225%", "250%", "275%",     "300%"};
// The position in this table is what settings_.DVDChapter stores, so reordering or inserting
// entries changes the meaning of saved settings: 2 stands for 15 minutes.
const char* const kChapterTexts[] = {
    QT_TRANSLATE_NOOP("quillet::ui::AdvancedSettingsDialog", "No Split Chapter"),
    QT_TRANSLATE_NOOP("quillet::ui::AdvancedSettingsDialog", "10minutes/chapter"),
    QT_TRANSLATE_NOOP("quillet::ui::AdvancedSettingsDialog", "15minutes/chapter"),
    QT_TRANSLATE_NOOP("quillet::ui::AdvancedSettingsDialog", "20minutes/chapter"),
    QT_TRANSLATE_NOOP("quillet::ui::AdvancedSettingsDialog", "30minutes/chapter")};

// Every list keeps one width, so long profile names are elided instead of stretching the
// dialog.
constexpr int kListChars = 28;

// The size policy makes the width follow the minimum contents length instead of the longest entry,
// so both calls are needed to keep the lists equally wide.
QComboBox* NewList(QWidget* parent, int id) {
  auto* box = new QComboBox(parent);
  SetControlId(box, id);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(kListChars);
  return box;
}

// Appends one row below the existing ones. The row number is read once, before the label is added,
// because adding the label raises rowCount and would push the list one row further down.
void AddRow(QGridLayout* grid, QLabel* label, QComboBox* box) {
  const int row = grid->rowCount();
  label->setBuddy(box);
  grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(box, row, 1);
}

// An index outside the list selects nothing instead of a wrong entry. With the 17 volume texts, 16
// selects "300%", while 17 or -1 leaves the list blank.
void SelectIfPresent(QComboBox* box, int index) {
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

}  // namespace

// Keeps a reference to the settings and a pointer to the profile's choice, so both must outlive
// the dialog. The profile is looked up before BuildControls, which needs it to decide whether the
// copy cut row exists.
AdvancedSettingsDialog::AdvancedSettingsDialog(bool discVariant, AppSettings& settings,
                                               ProfileTable& profiles, QWidget* parent)
    : QDialog(parent), disc_(discVariant), settings_(settings) {
  setWindowTitle(tr("Advanced Settings"));
  setObjectName(QStringLiteral("dialog_%1")
                    .arg(disc_ ? kAdvancedDiscTemplate : kAdvancedPlainTemplate));
  profile_ = profiles.ProfileAt(settings_.OutputFormat);
  choice_ = profile_ != nullptr ? profiles.ChoiceAt(settings_.OutputFormat) : nullptr;
  // Keeps the two pointers both set or both null, so the other methods can test profile_ alone
  // before using choice_.
  if (choice_ == nullptr) profile_ = nullptr;

  BuildControls();
  FillFromProfile();
}

// Rows appear in the order of the AddRow calls. Lists that do not belong to the variant or the
// profile are not created and their members stay null, so code that uses them must test the
// pointer or the condition they were created under.
void AdvancedSettingsDialog::BuildControls() {
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(DluX(6));
  grid->setVerticalSpacing(DluY(4));
  grid->setColumnStretch(1, 1);

  m_cmbOutputFormat = NewList(this, 1043);
  // Only shows which profile is being edited; its single entry is added in FillFromProfile and
  // accept does not read it.
  m_cmbOutputFormat->setEnabled(false);
  AddRow(grid, new QLabel(tr("Output Format:"), this), m_cmbOutputFormat);

  m_cmbVideoCodec = NewList(this, 1045);
  AddRow(grid, new QLabel(tr("Video Codec:"), this), m_cmbVideoCodec);
  if (disc_) {
    m_cmbVideoSize = NewList(this, 1064);
    AddRow(grid, new QLabel(tr("Width/Height:"), this), m_cmbVideoSize);
    m_cmbFrameRate = NewList(this, 1049);
    AddRow(grid, new QLabel(tr("Frame Rate:"), this), m_cmbFrameRate);
  }
  m_cmbAudioCodec = NewList(this, 1046);
  AddRow(grid, new QLabel(tr("Audio Codec:"), this), m_cmbAudioCodec);
  m_cmbSampleRate = NewList(this, 1068);
  AddRow(grid, new QLabel(tr("Sample Rate:"), this), m_cmbSampleRate);
  m_cmbVolume = NewList(this, 1067);
  AddRow(grid, new QLabel(tr("Audio Volume:"), this), m_cmbVolume);
  // The list index is stored as settings_.Volume, so the entries must keep the table's order, and
  // "Original" must stay at kOriginalVolumeIndex: eight entries, "20%" to "90%", come before it.
  for (const char* text : kVolumeTexts) m_cmbVolume->addItem(tr(text));
  // Only the plain variant with an original profile gets this row. A null m_cmbCopyCut later tells
  // accept to leave the stored copy_cut alone.
  if (!disc_ && profile_ != nullptr && IsOriginalProfile(*profile_)) {
    m_cmbCopyCut = NewList(this, kCopyCutListId);
    AddRow(grid, new QLabel(tr("Copy Cut:"), this), m_cmbCopyCut);
    for (const char* text : kCopyCutTexts) m_cmbCopyCut->addItem(tr(text));
    m_cmbCopyCut->setToolTip(
        tr("Exact: the clip holds the marked frames; only the pictures up to the first key frame "
           "and after the last are encoded again.\nKey frames: everything is copied and each clip "
           "starts at the first key frame at or after its start."));
  }
  if (disc_) {
    m_cmbChapter = NewList(this, 1073);
    m_lblChapter = new QLabel(tr("DVD Chapter:"), this);
    SetControlId(m_lblChapter, 1075);
    AddRow(grid, m_lblChapter, m_cmbChapter);
    for (const char* text : kChapterTexts) m_cmbChapter->addItem(tr(text));
  }

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), 1);  // IDOK
  SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);  // IDCANCEL
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &AdvancedSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &AdvancedSettingsDialog::reject);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(DluX(7), DluY(7), DluX(7), DluY(7));
  outer->setSpacing(DluY(6));
  outer->addLayout(grid);
  outer->addWidget(line);
  outer->addWidget(buttons);
  // A fixed dialog: it takes the size its contents need and cannot be resized.
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

// Runs once, after BuildControls. The volume and chapter texts are already in their lists by then,
// so here they are only selected, or cleared when there is no profile.
void AdvancedSettingsDialog::FillFromProfile() {
  if (profile_ == nullptr) {
    // No current profile: every list stays empty, the fixed ones included.
    m_cmbVolume->clear();
    if (m_cmbChapter != nullptr) {
      m_cmbChapter->clear();
      m_lblChapter->hide();
      m_cmbChapter->hide();
    }
    return;
  }

  // The name is a fixed-size array; strnlen stops at its end, so a name that fills it without a
  // closing zero is not read past.
  m_cmbOutputFormat->addItem(
      QString::fromUtf8(profile_->name, static_cast<int>(::strnlen(profile_->name,
                                                                   sizeof profile_->name))));
  m_cmbOutputFormat->setCurrentIndex(0);

  FillComboBox(m_cmbVideoCodec, profile_->video_codec, choice_->video_codec);
  FillComboBox(m_cmbAudioCodec, profile_->audio_codec, choice_->audio_codec);
  FillComboBox(m_cmbSampleRate, profile_->audio_sample, choice_->audio_sample);

  if (!disc_ && IsOriginalProfile(*profile_)) {
    // The original sound is copied, so no volume change can apply.
    m_cmbVolume->setCurrentIndex(kOriginalVolumeIndex);
    m_cmbVolume->setEnabled(false);
    if (m_cmbCopyCut != nullptr)
      m_cmbCopyCut->setCurrentIndex(static_cast<int>(CopyCutFromSetting(choice_->copy_cut)));
  } else {
    SelectIfPresent(m_cmbVolume, settings_.Volume);
  }

  if (disc_) {
    // Both lists take the stored TV standard as their index, which keeps frame size and rate a
    // matching pair. accept reads neither back.
    FillSingleEntry(m_cmbVideoSize, profile_->video_size, choice_->video_tvtype);
    FillSingleEntry(m_cmbFrameRate, profile_->video_frame, choice_->video_tvtype);
    // The chapter length applies only to profiles with the DVD image marker. For others the row is
    // hidden and nothing is selected, and accept repeats this test so that the empty selection
    // does not replace the stored length.
    const bool chapters = HasKindMarker(*profile_, kind::kDvdImage);
    m_lblChapter->setVisible(chapters);
    m_cmbChapter->setVisible(chapters);
    if (chapters) SelectIfPresent(m_cmbChapter, settings_.DVDChapter);
  }
}

// The choices are written only here, so Cancel leaves the records untouched. Without a profile
// there is nothing to store and the dialog just closes.
void AdvancedSettingsDialog::accept() {
  if (profile_ != nullptr) {
    choice_->video_codec = m_cmbVideoCodec->currentIndex();
    choice_->audio_codec = m_cmbAudioCodec->currentIndex();
    choice_->audio_sample = m_cmbSampleRate->currentIndex();
    // The volume is shared by all profiles. An original profile has its list forced to "Original",
    // and storing that would overwrite the volume chosen for the others.
    if (!IsOriginalProfile(*profile_)) settings_.Volume = m_cmbVolume->currentIndex();
    // Only index 1, key frames, is stored as 1; index 0 and an empty selection both become 0, the
    // exact cut.
    if (m_cmbCopyCut != nullptr) choice_->copy_cut = m_cmbCopyCut->currentIndex() == 1 ? 1 : 0;
    if (disc_ && HasKindMarker(*profile_, kind::kDvdImage)) {
      settings_.DVDChapter = m_cmbChapter->currentIndex();
    }
  }
  QDialog::accept();
}

}  // namespace quillet::ui
