// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets the user choose which output format profiles the Output Format list offers: a tree
// of device makers and format families with a check box for every group and profile.
#include <QDialog>
#include <string>

#include "core/app_settings.h"
#include "core/output_profile.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace quillet::ui {

inline constexpr int kFormatTreeId = 1068;

class FormatVisibilityDialog : public QDialog {
  Q_OBJECT

 public:
  // `displayName` is the caption of the dialog's message box.
  FormatVisibilityDialog(AppSettings& settings, ProfileTable& profiles, std::string displayName,
                         QWidget* parent = nullptr);

  // Valid after OK. The new shown flag of the current profile (settings.OutputFormat); 0
  // when that profile is not in the tree.
  int CurrentStillShown() const { return currentStillShown_; }
  // Valid after OK. The profile index of the first ticked profile in tree order; -1 when none.
  int FirstShown() const { return firstShown_; }

  void accept() override;

 private:
  void BuildTree();
  // After a mouse click has toggled `item`'s box: a group passes its state to all its
  // profiles; a profile makes its group ticked exactly when all the group's profiles are.
  void ApplyClick(QTreeWidgetItem* item);

  AppSettings& settings_;
  ProfileTable& profiles_;
  std::string displayName_;
  QTreeWidget* tree_ = nullptr;
  int currentStillShown_ = 0;
  int firstShown_ = -1;
};

}  // namespace quillet::ui
