// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cut_point_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet::ui {
namespace {

// Asks what kind of cut point to look for and within what limits. The constructor fills the fields
// of the three kinds from the given settings and files each row under its kind, and ShowKind shows
// the chosen kind's rows whenever the combo box changes. The widgets themselves hold the choices:
// Kind() and Settings() read them afresh when Find emits findRequested.
QDoubleSpinBox* Field(double low, double high, double step, int decimals, double value,
                      const QString& suffix = {}) {
  auto* field = new QDoubleSpinBox;
  field->setRange(low, high);
  field->setSingleStep(step);
  field->setDecimals(decimals);
  // Set after the range and the decimals, because the spin box clamps and rounds what it is given:
  // a shortest black stretch of 0.01 shows as 0.04.
  field->setValue(value);
  if (!suffix.isEmpty()) field->setSuffix(suffix);
  return field;
}

}  // namespace

CutPointDialog::CutPointDialog(media::CutPointKind kind, const media::CutPointSettings& s,
                               QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Find Cut Points"));
  auto* column = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  kind_ = new QComboBox;
  // The order of the items must follow the numbering of CutPointKind, since the index is cast from
  // the enum below and back to it in Kind().
  kind_->addItems({tr("Scene changes"), tr("Black stretches"), tr("Silences")});
  kind_->setCurrentIndex(static_cast<int>(kind));
  form->addRow(tr("Look for:"), kind_);

  const QString seconds = tr(" s");
  sceneThreshold_ = Field(1, 100, 1, 0, s.sceneThreshold);
  sceneThreshold_->setToolTip(tr("How different a picture must be from the one before to start "
                                 "a scene (0 to 100)"));
  minScene_ = Field(0.04, 3600, 0.5, 2, s.minSceneSeconds, seconds);
  blackPicture_ = Field(0.5, 1, 0.01, 2, s.blackPicture);
  blackPicture_->setToolTip(tr("The share of a picture's pixels that must be dark"));
  blackPixel_ = Field(0, 0.5, 0.01, 2, s.blackPixel);
  blackPixel_->setToolTip(tr("How dark a pixel must be, 0 (black) to 1 (white)"));
  minBlack_ = Field(0.04, 3600, 0.1, 2, s.blackMinSeconds, seconds);
  silenceDb_ = Field(-90, -10, 1, 0, s.silenceDb, tr(" dB"));
  minSilence_ = Field(0.05, 3600, 0.1, 2, s.silenceMinSeconds, seconds);
  // The label is made as a widget and filed with its field, so that ShowKind can hide both; hiding
  // the field alone would leave its text standing.
  auto row = [form](const QString& label, QWidget* field, std::vector<QWidget*>& kindRows) {
    auto* text = new QLabel(label);
    form->addRow(text, field);
    kindRows.push_back(text);
    kindRows.push_back(field);
  };
  row(tr("Scene change from:"), sceneThreshold_, sceneRows_);
  row(tr("Shortest scene:"), minScene_, sceneRows_);
  row(tr("Dark share of a picture:"), blackPicture_, blackRows_);
  row(tr("Darkest pixel level:"), blackPixel_, blackRows_);
  row(tr("Shortest black stretch:"), minBlack_, blackRows_);
  row(tr("Quieter than:"), silenceDb_, silenceRows_);
  row(tr("Shortest silence:"), minSilence_, silenceRows_);
  column->addLayout(form);
  stretchEnds_ = new QCheckBox(tr("A point at each end of a stretch, so segments leave it out"));
  stretchEnds_->setChecked(s.stretchEnds);
  column->addWidget(stretchEnds_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  // The accept role makes a click on this button raise the box's accepted signal, which is
  // connected below.
  QPushButton* find = buttons->addButton(tr("Find"), QDialogButtonBox::AcceptRole);
  find->setDefault(true);
  column->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // Emitted before accept(), so a directly connected receiver runs while the dialog is still
    // open.
    emit findRequested(static_cast<int>(Kind()), Settings());
    accept();
  });
  connect(kind_, &QComboBox::currentIndexChanged, this, &CutPointDialog::ShowKind);
  // The index was set before the signal was connected, so the first display has to be asked for
  // here.
  ShowKind();
}

media::CutPointKind CutPointDialog::Kind() const {
  return static_cast<media::CutPointKind>(kind_->currentIndex());
}

media::CutPointSettings CutPointDialog::Settings() const {
  // Hidden fields are read as well, so the result carries the limits of the three kinds whichever
  // one is chosen.
  media::CutPointSettings s;
  s.sceneThreshold = sceneThreshold_->value();
  s.minSceneSeconds = minScene_->value();
  s.blackPicture = blackPicture_->value();
  s.blackPixel = blackPixel_->value();
  s.blackMinSeconds = minBlack_->value();
  s.silenceDb = silenceDb_->value();
  s.silenceMinSeconds = minSilence_->value();
  s.stretchEnds = stretchEnds_->isChecked();
  return s;
}

void CutPointDialog::ShowKind() {
  const media::CutPointKind kind = Kind();
  for (QWidget* w : sceneRows_) w->setVisible(kind == media::CutPointKind::kScene);
  for (QWidget* w : blackRows_) w->setVisible(kind == media::CutPointKind::kBlack);
  for (QWidget* w : silenceRows_) w->setVisible(kind == media::CutPointKind::kSilence);
  // A black stretch or a silence has two ends to mark, while a scene change is a single point.
  stretchEnds_->setVisible(kind != media::CutPointKind::kScene);
  // Fits the window to the rows now visible; a scene search shows two, a search for black
  // stretches three.
  adjustSize();
}

}  // namespace quillet::ui
