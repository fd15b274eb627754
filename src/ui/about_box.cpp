// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/format_text.h"
#include "ui/kit/control_id.h"
#include "ui/kit/hyperlink_label.h"
#include "ui/kit/program_resources.h"
#include "ui/main_window_ids.h"
#include "ui/qt_text.h"

namespace quillet::ui {

// Builds the whole About dialog in its constructor from a ProductInfo: the icon on the left, the
// name, two links and the maker's notice beside it, and OK below. The widgets are children of the
// dialog, which deletes them with itself.
AboutBox::AboutBox(const ProductInfo& product, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("About %1").arg(FromStd(product.productName)));

  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon(kAppIconId).pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  auto* name = new QLabel(FromStd(product.productFullName), this);
  SetControlId(name, 1002);
  QFont bold = name->font();
  bold.setBold(true);
  // Scaled from the label's own font, so a 10 point font gives 12.5.
  bold.setPointSizeF(bold.pointSizeF() * 1.25);
  name->setFont(bold);

  auto* homepage = new HyperlinkLabel(this);
  SetControlId(homepage, 1003);
  homepage->setText(tr("Visit Our Homepage"));
  homepage->SetTarget(FromStd(product.homepageUrl));

  auto* support = new HyperlinkLabel(this);
  SetControlId(support, 1005);
  support->setText(tr("Technical Support"));
  // The format takes the address first and the product name second; a product named Foo gives the
  // subject "Foo --Technical Support".
  support->SetTarget(FromStd(FormatText(kSupportLinkFormat, product.supportMail.c_str(),
                                        product.productName.c_str())));

  // The format is translated before it is filled in, so a translation must keep %d for the year
  // ahead of %s for the name.
  auto* notice = new QLabel(FromStd(FormatText(ToStd(tr(kMakerNoticeFormat)).c_str(),
                                               product.copyrightYear, product.makerName.c_str())),
                            this);
  SetControlId(notice, 1058);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->setHorizontalSpacing(16);
  // The icon spans the four text rows, and its top alignment keeps it level with the name.
  layout->addWidget(icon, 0, 0, 4, 1);
  layout->addWidget(name, 0, 1);
  layout->addWidget(homepage, 1, 1);
  layout->addWidget(support, 2, 1);
  layout->addWidget(notice, 3, 1);
  layout->addWidget(buttons, 4, 0, 1, 2);
  // Holds the dialog at the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace quillet::ui
