// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/output_settings_panel.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringListModel>

#include "core/format_text.h"
#include "core/maker_groups.h"
#include "core/recent_formats.h"
#include "ui/dialogs/advanced_settings_dialog.h"
#include "ui/dialogs/custom_resolution_dialog.h"
#include "ui/dialogs/format_visibility_dialog.h"
#include "ui/dialogs/option_list.h"
#include "ui/job_control_ids.h"
#include "ui/kit/control_id.h"
#include "ui/kit/message_box.h"
#include "ui/kit/open_dialog.h"
#include "ui/main_window_ids.h"
#include "ui/qt_text.h"
#include "ui/window_parts.h"

namespace quillet::ui {
namespace {

// QT_TRANSLATE_NOOP marks the text for the translators and leaves it as it is; ListFormats
// translates it with tr(). The context named here has to stay this class, or tr() finds no
// translation.
inline constexpr char kHideFormatsEntry[] =
    QT_TRANSLATE_NOOP("quillet::ui::OutputSettingsPanel", "Hide Output Formats...");
inline constexpr char kMoreFormatsEntry[] =
    QT_TRANSLATE_NOOP("quillet::ui::OutputSettingsPanel", "More Output Formats...");
inline constexpr char kCustomPrefix[] = "Custom";
// With this many profiles or fewer the list has no entry for the visibility dialog.
inline constexpr int kProfilesWithoutVisibilityEntry = 6;

// A missing choice counts as hidden, and so does any showprofile value other than 1.
bool IsShown(const ProfileChoice* choice) { return choice != nullptr && choice->showprofile == 1; }

// Under this role an entry of the format list holds its profile index, zero or more, or one of the
// negative marks below. An entry without it would read as 0 through toInt() and pass for the first
// profile, so each kind of entry sets it.
constexpr int kProfileRole = kFormatListProfileRole;
constexpr int kHeadingEntry = -1;
constexpr int kVisibilityEntry = -2;

// A profile's name or short name, however its fixed field ends.
std::string ProfileText(const OutputProfile* profile, bool shortName) {
  if (profile == nullptr) return {};
  const char* text = shortName ? profile->profile_shortname : profile->name;
  const std::size_t size =
      shortName ? sizeof profile->profile_shortname : sizeof profile->name;
  // strnlen stops at the field's size, so a name that fills its field with no closing zero is
  // still read within bounds.
  return std::string(text, ::strnlen(text, size));
}

// The database's own text of the entry, not the translated one the user reads.
bool BeginsWithCustom(const QComboBox* box, int index) {
  if (index >= box->count()) return false;
  // Entries put in with their own text as item data are judged by that; one without data falls
  // back to the text it shows.
  const QVariant own = box->itemData(index);
  return (own.isValid() ? own.toString() : box->itemText(index)).startsWith(kCustomPrefix);
}

}  // namespace

OutputSettingsPanel::OutputSettingsPanel(AppSettings& settings, ProfileTable& profiles,
                                         const SplitterState& source, std::string displayName,
                                         QWidget* parent)
    : QGroupBox(tr("Output Settings"), parent),
      settings_(settings),
      profiles_(profiles),
      source_(source),
      displayName_(std::move(displayName)) {
  // The controls come first: ConnectHandlers uses their pointers and looks up the Advanced button
  // by its id. The format list stays without profiles until FillFormatList runs.
  CreateControls();
  ConnectHandlers();
}

void OutputSettingsPanel::CreateControls() {
  using namespace parts;
  // Made before SetCompact is called, which fetches this grid through layout() and sets its
  // margins and spacing.
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(DluX(3));
  SetCompact(false);

  m_cmbOutputFormat = DropDownList(control::kOutputFormatList);
  // Typing filters the profiles: the completer offers every one whose name has the text.
  m_cmbOutputFormat->setEditable(true);
  // Without this, Enter would add the typed text as a new entry with no profile role, and that
  // would read as profile 0.
  m_cmbOutputFormat->setInsertPolicy(QComboBox::NoInsert);
  m_cmbOutputFormat->lineEdit()->setPlaceholderText(tr("Type to filter"));
  m_cmbOutputFormat->lineEdit()->setAccessibleName(tr("Output format"));
  // A model of its own, holding profile names alone, keeps the group headings and the visibility
  // entry out of the completions. ListFormats refills it.
  filterNames_ = new QStringListModel(this);
  auto* filter = new QCompleter(filterNames_, this);
  filter->setCaseSensitivity(Qt::CaseInsensitive);
  filter->setFilterMode(Qt::MatchContains);
  filter->setCompletionMode(QCompleter::PopupCompletion);
  filter->setMaxVisibleItems(15);
  m_cmbOutputFormat->lineEdit()->setCompleter(filter);
  // The completer hands over the chosen name, not an entry of the format list, so OnFilterChosen
  // has to look the entry up.
  connect(filter, qOverload<const QString&>(&QCompleter::activated), this,
          &OutputSettingsPanel::OnFilterChosen);
  // Enter or leaving the field ends a half-typed filter, and the selected profile's name comes
  // back.
  connect(m_cmbOutputFormat->lineEdit(), &QLineEdit::editingFinished, this,
          &OutputSettingsPanel::ShowSelectedName);
  m_cmbVideoQuality = DropDownList(control::kVideoQualityList);
  sizeLabel_ = StaticText(tr("Width/Height:"), id::kSizeLabel);
  m_cmbVideoSize = DropDownList(control::kVideoSizeList);
  discLabelField_ = Named(new QLineEdit, control::kDiscLabelField);
  discLabelField_->setFixedHeight(DluY(12) + 2);
  discLabelField_->hide();
  frameRateLabel_ = StaticText(tr("FrameRate:"), id::kFrameRateLabel);
  m_cmbFrameRate = DropDownList(control::kFrameRateList);
  m_cmbTvType = DropDownList(control::kTvTypeList);
  m_cmbTvType->hide();
  m_cmbAspect = DropDownList(control::kAspectList);
  m_cmbAudioQuality = DropDownList(control::kAudioQualityList);
  m_chkLetterBox =
      Named(new QCheckBox(tr("Add letter box to keep aspect ratio")), control::kLetterBoxCheck);
  auto* advanced = Sized(new QPushButton(tr("Advanced...")), control::kAdvancedButton, 55, 14);
  // Keeps Enter, which also ends typing in the filter field, from pressing this button when the
  // panel sits in a dialog.
  advanced->setAutoDefault(false);

  grid->addWidget(StaticText(tr("Output Format:")), 0, 0);
  grid->addWidget(m_cmbOutputFormat, 0, 1, 1, 3);
  grid->addWidget(StaticText(tr("Video Quality:")), 1, 0);
  grid->addWidget(m_cmbVideoQuality, 1, 1);
  grid->addWidget(sizeLabel_, 1, 2);
  // The disc label takes the size list's place for disc images; one of them is hidden.
  grid->addWidget(m_cmbVideoSize, 1, 3);
  grid->addWidget(discLabelField_, 1, 3);
  grid->addWidget(frameRateLabel_, 2, 0);
  // Frame rate and TV type share one cell as well: ApplyProfileOptions shows the TV type for disc
  // profiles and the frame rate for the others, and sets the label to match.
  grid->addWidget(m_cmbFrameRate, 2, 1);
  grid->addWidget(m_cmbTvType, 2, 1);
  grid->addWidget(StaticText(tr("Aspect Ratio:")), 2, 2);
  grid->addWidget(m_cmbAspect, 2, 3);
  grid->addWidget(StaticText(tr("Audio Quality:")), 3, 0);
  grid->addWidget(m_cmbAudioQuality, 3, 1);
  grid->addWidget(m_chkLetterBox, 4, 0, 1, 3);
  grid->addWidget(advanced, 4, 3, Qt::AlignRight);
  grid->setColumnStretch(1, 85);
  grid->setColumnStretch(3, 69);
}

void OutputSettingsPanel::SetCompact(bool compact) {
  // The cast relies on CreateControls having installed a QGridLayout; another kind of layout would
  // break it.
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->setContentsMargins(DluX(7), DluY(compact ? 2 : 5), DluX(7), DluY(compact ? 2 : 4));
  grid->setVerticalSpacing(DluY(compact ? 1 : 3));
}

void OutputSettingsPanel::ConnectHandlers() {
  // Only the user's picks count as changes; filling a list from code does not.
  connect(m_cmbOutputFormat, &QComboBox::activated, this,
          &OutputSettingsPanel::OnOutputFormatChange);
  connect(m_cmbVideoSize, &QComboBox::activated, this, &OutputSettingsPanel::OnVideoSizeChange);
  // The pick is remembered per profile index, so MatchDiscStandardToSource leaves that profile's
  // TV type alone from then on. The disc's size depends on the type and is refilled at once.
  connect(m_cmbTvType, &QComboBox::activated, this, [this] {
    tvTypePicked_.insert(settings_.OutputFormat);
    OnTvTypeChange();
  });
  // Marks the profile's aspect as the user's own, which MatchDiscAspectToSource then does not
  // replace.
  connect(m_cmbAspect, &QComboBox::activated, this,
          [this] { aspectPicked_.insert(settings_.OutputFormat); });
  connect(FindControl<QPushButton>(this, control::kAdvancedButton), &QPushButton::clicked, this,
          &OutputSettingsPanel::OnAdvancedSettings);
  // Unlike activated, currentIndexChanged also reports changes made from code, except while
  // ListFormats blocks the list's signals.
  connect(m_cmbOutputFormat, &QComboBox::currentIndexChanged, this,
          &OutputSettingsPanel::formatSelectionChanged);
  for (QComboBox* list : {m_cmbVideoQuality, m_cmbAudioQuality}) {
    connect(list, &QComboBox::currentIndexChanged, this, &OutputSettingsPanel::qualityChanged);
  }
}

// Hands over entry positions, not texts, with -1 for a list that has nothing selected. Hidden
// lists are read too, so the TV type of a non-disc profile is whatever its list last held.
void OutputSettingsPanel::ReadChoices(WindowChoices& choices) const {
  choices.videoQuality = m_cmbVideoQuality->currentIndex();
  choices.videoSize = m_cmbVideoSize->currentIndex();
  choices.tvType = m_cmbTvType->currentIndex();
  choices.videoFrame = m_cmbFrameRate->currentIndex();
  choices.videoAspect = m_cmbAspect->currentIndex();
  choices.letterbox = m_chkLetterBox->isChecked() ? 1 : 0;
  choices.audioQuality = m_cmbAudioQuality->currentIndex();
}

int OutputSettingsPanel::VideoQualityEntry() const { return m_cmbVideoQuality->currentIndex(); }

int OutputSettingsPanel::AudioQualityEntry() const { return m_cmbAudioQuality->currentIndex(); }

bool OutputSettingsPanel::HasVisibilityEntry() const {
  // Six profiles give no entry, seven do.
  return settings_.ProfileCount > kProfilesWithoutVisibilityEntry;
}

void OutputSettingsPanel::FillFormatList() {
  // The list has to be filled first: ApplyProfileOptions takes the profile from the selected entry
  // and writes it back to settings_.OutputFormat.
  ListFormats();
  emit formatListFilled();
  m_nLastFormat = settings_.OutputFormat;
  ApplyProfileOptions();
  // ListFormats selects its entry with signals blocked, so the change is announced here by hand,
  // after the options fit the profile.
  emit formatSelectionChanged();
}

void OutputSettingsPanel::ListFormats() {
  // Rebuilt from code: no entry of it is the user's pick.
  const QSignalBlocker quiet(m_cmbOutputFormat);
  m_cmbOutputFormat->clear();
  // Holds for the model a QComboBox makes for itself; giving the list another kind of model would
  // break this cast.
  auto* model = static_cast<QStandardItemModel*>(m_cmbOutputFormat->model());
  QFont headingFont = m_cmbOutputFormat->font();
  headingFont.setBold(true);
  const auto addHeading = [&](const QString& text) {
    auto* item = new QStandardItem(text);
    // With no flags the heading is neither enabled nor selectable in the popup.
    item->setFlags(Qt::NoItemFlags);
    item->setFont(headingFont);
    item->setData(kHeadingEntry, kProfileRole);
    model->appendRow(item);
  };
  const auto addProfile = [&](int index) {
    auto* item = new QStandardItem(FromStd(ProfileText(profiles_.ProfileAt(index), false)));
    item->setData(index, kProfileRole);
    model->appendRow(item);
  };
  // The count from the settings is capped at kMaxProfiles, and both the loop below and the size of
  // listed rest on it.
  const int count = std::min(settings_.ProfileCount, kMaxProfiles);
  std::vector<int> shown;
  // Collected in rising index order, which the search for the nearest shown profile further down
  // depends on.
  for (int i = 0; i < count; ++i) {
    if (IsShown(profiles_.ChoiceAt(i)) && profiles_.ProfileAt(i) != nullptr) shown.push_back(i);
  }

  std::vector<int> recent;
  // Keeps the order of the remembered names. A name whose profile is hidden or no longer in the
  // database matches nothing and drops out. A recent profile is listed here and again under its
  // group.
  for (const std::string& name : RecentFormatNames(settings_.RecentFormats)) {
    for (const int i : shown) {
      if (ProfileText(profiles_.ProfileAt(i), true) == name) recent.push_back(i);
    }
  }
  if (!recent.empty()) {
    addHeading(tr("Recently used"));
    for (const int i : recent) addProfile(i);
  }
  // Every shown profile under the first group whose prefix its short name has, as the
  // visibility dialog groups them; the few in none come last.
  std::vector<bool> listed(static_cast<std::size_t>(count), false);
  // The heading is added with the group's first profile, so an empty group leaves none. The prefix
  // may stand anywhere in the short name, and a null prefix takes whatever is left. Since listed
  // is shared between the calls, the order of the groups decides where a profile that fits several
  // goes.
  const auto addGroup = [&](const QString& heading, const char* prefix) {
    bool headed = false;
    for (const int i : shown) {
      if (listed[i]) continue;
      if (prefix != nullptr &&
          ProfileText(profiles_.ProfileAt(i), true).find(prefix) == std::string::npos) {
        continue;
      }
      if (!headed) addHeading(heading);
      headed = true;
      listed[i] = true;
      addProfile(i);
    }
  };
  for (const MakerGroup& group : kMakerGroups) {
    addGroup(QString::fromUtf8(group.shownName), group.prefix);
  }
  addGroup(tr("Other formats"), nullptr);

  // The current profile's entry, or the nearest shown one before it when it is hidden.
  const int current = settings_.OutputFormat;
  // With profiles 0, 3 and 7 shown and 5 current, the loop ends on 3. If each shown profile comes
  // after the current one it stays -1, and nothing is selected.
  int selected = -1;
  for (const int i : shown) {
    if (i <= current) selected = i;
  }
  // An index past the database names no profile at all.
  m_cmbOutputFormat->setCurrentIndex(current >= 0 && current < count ? EntryOf(selected) : -1);

  if (HasVisibilityEntry()) {
    // With every profile shown there are only some to hide, so the text offers hiding; otherwise
    // it offers more.
    m_cmbOutputFormat->addItem(static_cast<int>(shown.size()) == settings_.ProfileCount
                                   ? tr(kHideFormatsEntry)
                                   : tr(kMoreFormatsEntry));
    m_cmbOutputFormat->setItemData(m_cmbOutputFormat->count() - 1, kVisibilityEntry,
                                   kProfileRole);
  }
  // What the user types filters the profiles by name.
  QStringList names;
  for (const int i : shown) names << FromStd(ProfileText(profiles_.ProfileAt(i), false));
  // Profiles that share a name are offered once, and OnFilterChosen then takes the first entry
  // with that name.
  names.removeDuplicates();
  filterNames_->setStringList(names);
  ShowSelectedName();
}

int OutputSettingsPanel::EntryOf(int profileIndex) const {
  // Headings carry -1 under the same role, so without this check a search for "no profile" would
  // find the first heading.
  if (profileIndex < 0) return -1;
  // findData gives the first match, so a recently used profile resolves to its entry at the top,
  // not the one under its group.
  return m_cmbOutputFormat->findData(profileIndex, kProfileRole);
}

void OutputSettingsPanel::ShowSelectedName() {
  // The field shows the selected profile, not a half-typed filter.
  const int entry = m_cmbOutputFormat->currentIndex();
  // Changes the text alone; the selected entry stays as it is. With nothing selected the field is
  // emptied, which brings back the placeholder.
  m_cmbOutputFormat->lineEdit()->setText(entry >= 0 ? m_cmbOutputFormat->itemText(entry)
                                                    : QString());
}

void OutputSettingsPanel::OnFilterChosen(const QString& name) {
  for (int entry = 0; entry < m_cmbOutputFormat->count(); ++entry) {
    // The role check passes over a heading or the visibility entry that happens to have the same
    // text as a profile.
    if (m_cmbOutputFormat->itemData(entry, kProfileRole).toInt() >= 0 &&
        m_cmbOutputFormat->itemText(entry) == name) {
      m_cmbOutputFormat->setCurrentIndex(entry);
      // Setting the index from code does not send activated, so the handler for a user's pick is
      // called directly.
      OnOutputFormatChange();
      return;
    }
  }
  ShowSelectedName();
}

int OutputSettingsPanel::ProfileIndexFromSelection() const {
  const int selected = m_cmbOutputFormat->currentIndex();
  const int index =
      selected < 0 ? -1 : m_cmbOutputFormat->itemData(selected, kProfileRole).toInt();
  // No selection, a heading and the visibility entry all become ProfileCount, one past the last
  // profile, which ApplyProfileOptions turns away.
  return index >= 0 ? index : settings_.ProfileCount;
}

void OutputSettingsPanel::ApplyProfileOptions() {
  // Written even when no profile is selected. OutputFormat is then ProfileCount, and the check
  // below leaves the lists as they were and sends no profileApplied.
  settings_.OutputFormat = ProfileIndexFromSelection();
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  const ProfileChoice* choice = profiles_.ChoiceAt(settings_.OutputFormat);
  if (settings_.OutputFormat < 0 || settings_.OutputFormat >= settings_.ProfileCount ||
      profile == nullptr || choice == nullptr) {
    return;
  }

  // The profile supplies the entries on offer, the choice the one remembered for this profile.
  FillComboBox(m_cmbVideoQuality, profile->video_quality, choice->video_quality);
  if (IsDiscProfile(*profile)) {
    const bool image = IsDiscImageProfile(*profile);
    sizeLabel_->setText(image ? tr("Disc Label:") : tr("Width/Height:"));
    discLabelField_->setVisible(image);
    m_cmbVideoSize->setVisible(!image);
    // A disc's size goes with its TV type, so video_tvtype and not video_size picks the single
    // entry. OnTvTypeChange repeats this when the type changes.
    if (!image) FillSingleEntry(m_cmbVideoSize, profile->video_size, choice->video_tvtype);
    m_cmbFrameRate->hide();
    m_cmbTvType->show();
    frameRateLabel_->setText(tr("TV Type:"));
    FillComboBox(m_cmbTvType, profile->video_tvtype, choice->video_tvtype);
  } else {
    m_cmbVideoSize->show();
    discLabelField_->hide();
    sizeLabel_->setText(tr("Width/Height:"));
    FillComboBox(m_cmbVideoSize, profile->video_size, choice->video_size);
    // Entry 1 is the place for a custom size, and a width of 0 means none has been entered yet, so
    // the plain entry stays.
    if (BeginsWithCustom(m_cmbVideoSize, 1) && choice->custom_width != 0) {
      ShowCustomSizeEntry(choice->custom_width, choice->custom_height);
      // Replacing entry 1 can move the selection, so the remembered one is set again; a position
      // outside the list selects nothing.
      m_cmbVideoSize->setCurrentIndex(
          choice->video_size >= 0 && choice->video_size < m_cmbVideoSize->count()
              ? choice->video_size
              : -1);
    }
    m_cmbFrameRate->show();
    m_cmbTvType->hide();
    frameRateLabel_->setText(tr("Frame Rate:"));
    FillComboBox(m_cmbFrameRate, profile->video_frame, choice->video_frame);
  }
  m_chkLetterBox->setChecked(choice->video_letterbox != 0);
  FillComboBox(m_cmbAspect, profile->video_aspect, choice->video_aspect);
  // Runs once the aspect and TV type lists are filled, since it searches their entries and may
  // replace the remembered selection.
  MatchDiscAspectToSource();
  FillComboBox(m_cmbAudioQuality, profile->audio_quality, choice->audio_quality);

  emit profileApplied();
}

void OutputSettingsPanel::MatchDiscAspectToSource() {
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (!profile || !IsDiscProfile(*profile) || aspectPicked_.count(settings_.OutputFormat) ||
      source_.m_nVideoWidth <= 0 || source_.m_nVideoHeight <= 0) {
    return;
  }
  // Wide begins at a tenth above 4:3, about 1.47. For 1920x1080 it compares 5760 with 4752 and is
  // wide; for 640x480 it compares 1920 with 2112 and is not.
  const bool wide = source_.m_nVideoWidth * 3 > source_.m_nVideoHeight * 4 * 1.1;
  const int index = m_cmbAspect->findText(wide ? "16:9" : "4:3", Qt::MatchContains);
  // Set from code, this sends no activated and does not count as the user's pick, so another
  // source can be matched again later.
  if (index >= 0) m_cmbAspect->setCurrentIndex(index);
  MatchDiscStandardToSource();
}

void OutputSettingsPanel::MatchDiscStandardToSource() {
  // A 25 fps video made into an NTSC disc gains a picture in five; the source's rate family
  // names the standard unless the user picked one.
  const double rate = source_.m_dFrameRate;
  // Written as a negated comparison so that a rate that is not a number is turned away along with
  // zero and negative ones.
  if (tvTypePicked_.count(settings_.OutputFormat) || !(rate > 0.0)) return;
  const auto near = [rate](double r) { return std::abs(rate - r) < 0.05 * r; };
  const char* standard = near(25.0) || near(50.0) ? "PAL"
                         : near(30000.0 / 1001) || near(60000.0 / 1001) || near(24000.0 / 1001) ||
                                 near(30.0) || near(60.0)
                             ? "NTSC"
                             : nullptr;
  // A rate near none of these, such as 15, says nothing about the standard, and the TV type stays.
  if (standard == nullptr) return;
  const int index = m_cmbTvType->findText(standard, Qt::MatchContains);
  if (index < 0 || index == m_cmbTvType->currentIndex()) return;
  m_cmbTvType->setCurrentIndex(index);
  // The handler tied to activated does not run for a change from code, so the size for the new
  // standard is filled in here.
  OnTvTypeChange();
}

void OutputSettingsPanel::ShowCustomSizeEntry(int width, int height) {
  // Callers first make sure that entry 1 is the custom one, and select an entry afterwards, since
  // removing this one can move the selection.
  m_cmbVideoSize->removeItem(1);
  const std::string entry = FormatText("Custom (%dx%d)", width, height);
  // For 640 and 360 the own text is "Custom (640x360)". It is kept as item data beside the shown
  // text, so BeginsWithCustom still knows the entry in a translated window.
  m_cmbVideoSize->insertItem(1, ShownOptionEntry(entry), FromStd(entry));
}

void OutputSettingsPanel::OnOutputFormatChange() {
  // Sent while OutputFormat and the lists still belong to the previous profile; after
  // ApplyProfileOptions its picks could no longer be read from them.
  emit choicesNeeded();
  const int entry = m_cmbOutputFormat->currentIndex();
  // No entry at all gives -1, the same as a heading, and so also goes back to the last profile.
  const int picked = entry >= 0 ? m_cmbOutputFormat->itemData(entry, kProfileRole).toInt() : -1;
  if (picked == kHeadingEntry) {
    // A heading names a group; it is no profile (a typed group name lands here).
    m_cmbOutputFormat->setCurrentIndex(EntryOf(m_nLastFormat));
    return;
  }
  if (picked == kVisibilityEntry) {
    auto* dialog = new FormatVisibilityDialog(settings_, profiles_, displayName_, window());
    // The answer comes later through the callback, and the QPointer tells whether the panel still
    // exists by then.
    OpenDialog(dialog, [this, self = QPointer(this), dialog](int result) {
      if (!self) return;
      // Cancelling, or a current profile that is still shown, returns to the last real pick;
      // otherwise the first shown profile takes over. FillFormatList then moves the selection off
      // the visibility entry.
      settings_.OutputFormat = result != QDialog::Accepted || dialog->CurrentStillShown() == 1
                                   ? m_nLastFormat
                                   : dialog->FirstShown();
      FillFormatList();
    });
    return;
  }
  ApplyProfileOptions();
  // Kept as the profile to return to when a heading or the visibility entry is picked next.
  m_nLastFormat = settings_.OutputFormat;
  // The pick goes to the top of the list, under "Recently used".
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (profile == nullptr) return;
  const std::string recent =
      WithRecentFormat(settings_.RecentFormats, ProfileText(profile, true));
  // With the remembered list unchanged the entries would come out the same, so the rebuild is
  // skipped.
  if (recent == settings_.RecentFormats) return;
  settings_.RecentFormats = recent;
  // Rebuilding moves entries, and ListFormats finds the profile again through OutputFormat. The
  // option lists already fit it and need no refill.
  ListFormats();
}

void OutputSettingsPanel::OnVideoSizeChange() {
  // Other entries need no dialog, and in a list without a custom entry position 1 is an ordinary
  // size.
  if (m_cmbVideoSize->currentIndex() != 1 || !BeginsWithCustom(m_cmbVideoSize, 1)) return;
  ProfileChoice* choice = profiles_.ChoiceAt(settings_.OutputFormat);
  if (choice == nullptr) return;
  auto* dialog =
      new CustomResolutionDialog(QString::number(choice->custom_width),
                                 QString::number(choice->custom_height), displayName_, window());
  // The callback holds the choice of the profile that was current when the dialog opened, so the
  // size goes to that profile.
  OpenDialog(dialog, [this, self = QPointer(this), dialog, choice](int result) {
    if (!self) return;
    if (result == QDialog::Accepted) {
      choice->custom_width = LeadingDecimal(dialog->WidthText());
      choice->custom_height = LeadingDecimal(dialog->HeightText());
      // The entry is rebuilt before it is selected, because the rebuild removes the old entry 1.
      ShowCustomSizeEntry(choice->custom_width, choice->custom_height);
      m_cmbVideoSize->setCurrentIndex(1);
    } else if (choice->custom_width == 0) {
      // Cancelled with no custom size entered before: the first size is selected instead of a
      // custom entry without numbers. An earlier custom size stays selected.
      m_cmbVideoSize->setCurrentIndex(0);
    }
  });
}

void OutputSettingsPanel::OnTvTypeChange() {
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (profile == nullptr) return;
  // The position in the TV type list picks which of the profile's sizes becomes the single entry.
  FillSingleEntry(m_cmbVideoSize, profile->video_size, m_cmbTvType->currentIndex());
}

void OutputSettingsPanel::OnAdvancedSettings() {
  // Asks for the picks in the lists before the dialog opens on the same settings and profiles.
  emit choicesNeeded();
  const OutputProfile* profile = profiles_.ProfileAt(settings_.OutputFormat);
  if (profile == nullptr || profiles_.ChoiceAt(settings_.OutputFormat) == nullptr) {
    ShowOkBox(window(), ToStd(tr("Fail to get output format settings. ")), DefaultCaption());
    return;
  }
  // The callback ignores the dialog's result, so advancedSettingsChanged is sent after a cancel
  // too, provided the panel still exists.
  OpenDialog(new AdvancedSettingsDialog(IsDiscProfile(*profile), settings_, profiles_, window()),
             [this, self = QPointer(this)](int) {
               // The copy's cut may have changed.
               if (self) emit advancedSettingsChanged();
             });
}

}  // namespace quillet::ui
