// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/custom_resolution_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>
#include <utility>

#include "ui/kit/control_id.h"
#include "ui/kit/message_box.h"

namespace quillet::ui {
namespace {

// Asks for a width and a height in two short text fields and closes with OK only when both are in
// range. The fields accept any characters; accept turns each text into a number with
// LeadingDecimal, so a caller that reads the texts back the same way gets the numbers that were
// checked. A refused entry brings up a message box and leaves the dialog open with the texts as
// typed.
constexpr int kMaxDigits = 4;

constexpr char kRangeMessage[] =
    QT_TRANSLATE_NOOP("quillet::ui::CustomResolutionDialog",
                      "\n   The width and height must be greater than 16 and less  than 1920.\n\n");

// The length limit also cuts the initial text, so a passed "12345" shows as "1234". No validator
// is set, so letters can be typed and are dealt with when the text is read.
QLineEdit* NewSideEdit(QWidget* parent, int id, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  SetControlId(edit, id);
  edit->setMaxLength(kMaxDigits);
  edit->setFixedWidth(DluX(60));
  return edit;
}

// Both limits are included: 16 and 1920 pass, 15 and 1921 do not.
bool InRange(int value) { return value >= kMinCustomSide && value <= kMaxCustomSide; }

}  // namespace

int LeadingDecimal(const QString& text) {
  constexpr int kLimit = std::numeric_limits<int>::max();
  int value = 0;
  for (const QChar c : text) {
    // Only the digits 0 to 9 count, and the first other character ends the number: "640x" gives
    // 640, while " 640" and "-5" give 0, which InRange refuses.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
    const int digit = c.unicode() - '0';
    // The test comes before the multiplication, which could overflow. With the usual limit
    // 2147483647 and value 214748364, digit 7 has the bound 214748364 and gives exactly the limit;
    // digit 8 has the bound 214748363 and saturates. Once saturated, further digits leave the
    // value there.
    value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
  }
  return value;
}

CustomResolutionDialog::CustomResolutionDialog(const QString& widthText,
                                               const QString& heightText,
                                               std::string displayName, QWidget* parent)
    : QDialog(parent), displayName_(std::move(displayName)) {
  setWindowTitle(tr("Custom Resolution"));
  setObjectName(QStringLiteral("dialog_%1").arg(kCustomResolutionTemplate));

  m_editWidth = NewSideEdit(this, 1066, widthText);
  m_editHeight = NewSideEdit(this, 1067, heightText);
  auto* widthLabel = new QLabel(tr("Width:"), this);
  auto* heightLabel = new QLabel(tr("Height:"), this);
  widthLabel->setBuddy(m_editWidth);
  heightLabel->setBuddy(m_editHeight);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(DluX(6));
  grid->setVerticalSpacing(DluY(4));
  grid->setContentsMargins(DluX(8), 0, 0, 0);
  grid->addWidget(widthLabel, 0, 0);
  grid->addWidget(m_editWidth, 0, 1);
  grid->addWidget(heightLabel, 1, 0);
  grid->addWidget(m_editHeight, 1, 1);
  grid->setColumnStretch(2, 1);

  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  SetControlId(ok, 1);                                         // IDOK
  SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);  // IDCANCEL
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CustomResolutionDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CustomResolutionDialog::reject);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(DluX(7), DluY(7), DluX(7), DluY(7));
  outer->setSpacing(DluY(6));
  outer->addWidget(new QLabel(tr("Please input the resolution:"), this));
  outer->addLayout(grid);
  outer->addSpacing(DluY(2));
  outer->addWidget(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);

  // With the width selected, typing replaces the old value at once.
  m_editWidth->setFocus();
  m_editWidth->selectAll();
}

QString CustomResolutionDialog::WidthText() const { return m_editWidth->text(); }
QString CustomResolutionDialog::HeightText() const { return m_editHeight->text(); }

void CustomResolutionDialog::accept() {
  if (InRange(LeadingDecimal(WidthText())) && InRange(LeadingDecimal(HeightText()))) {
    QDialog::accept();
    return;
  }
  ShowOkBox(this, tr(kRangeMessage).toStdString(), displayName_);
  m_editWidth->setFocus();
}

}  // namespace quillet::ui
