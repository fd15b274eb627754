// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/format_visibility_dialog.h"

#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/maker_groups.h"
#include "ui/kit/control_id.h"
#include "ui/kit/message_box.h"

namespace quillet::ui {
namespace {

// Shows a two-level tree of check boxes, maker groups above their profiles, and turns the ticks
// into the profiles' showprofile flags on OK. BuildTree stores a profile index in each leaf, which
// is how accept gets from a box back to the profile table. While the dialog is open the tree items
// hold the state: a mouse click passes from CheckClickDelegate to ApplyClick, which brings group
// and leaf boxes in line. accept first collects the leaves, refuses when none is ticked, and only
// then changes the profiles and the two results that the caller reads.
constexpr char kNothingTickedMessage[] = QT_TRANSLATE_NOOP(
    "quillet::ui::FormatVisibilityDialog", "\n   You must select one output format at least.\n\n");
constexpr int kProfileIndexRole = Qt::UserRole;

// Tells which check boxes a mouse click toggled. The space bar goes through the same
// delegate but is not reported, so it changes only its own box.
class CheckClickDelegate : public QStyledItemDelegate {
 public:
  CheckClickDelegate(std::function<void(const QModelIndex&)> onClick, QObject* parent)
      : QStyledItemDelegate(parent), onClick_(std::move(onClick)) {}

  // The base class decides whether a click hit the box and toggles it, so a click is recognised by
  // comparing the check state before and after its call. A click on the row's text leaves the
  // state equal and is not reported. The space bar arrives as a key event and fails the type test.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    // Must be read before the base call, which is what changes the model.
    const QVariant before = index.data(Qt::CheckStateRole);
    const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() == QEvent::MouseButtonRelease && index.isValid() &&
        index.data(Qt::CheckStateRole) != before) {
      // By now the model holds the new state, so ApplyClick can read it from the item.
      onClick_(index);
    }
    return handled;
  }

 private:
  std::function<void(const QModelIndex&)> onClick_;
};

Qt::CheckState StateOf(bool ticked) { return ticked ? Qt::Checked : Qt::Unchecked; }

// True for a group without children, so a group that no profile falls into starts ticked.
bool AllChildrenTicked(const QTreeWidgetItem* group) {
  for (int i = 0; i < group->childCount(); ++i) {
    if (group->child(i)->checkState(0) != Qt::Checked) return false;
  }
  return true;
}

}  // namespace

// The settings and the profile table are kept by reference and must outlive the dialog.
FormatVisibilityDialog::FormatVisibilityDialog(AppSettings& settings, ProfileTable& profiles,
                                               std::string displayName, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      profiles_(profiles),
      displayName_(std::move(displayName)) {
  setWindowTitle(tr("Show/Hide Output Formats"));

  tree_ = new QTreeWidget(this);
  SetControlId(tree_, kFormatTreeId);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setRootIsDecorated(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setAllColumnsShowFocus(true);
  tree_->setDragDropMode(QAbstractItemView::NoDragDrop);
  tree_->setUniformRowHeights(true);
  // A view does not take ownership of its delegate, so the tree is made its parent. The lambda's
  // `this` stays valid as long as the delegate can call it, because the dialog in turn owns the
  // tree.
  tree_->setItemDelegate(new CheckClickDelegate(
      [this](const QModelIndex& index) {
        if (QTreeWidgetItem* item = tree_->itemFromIndex(index)) ApplyClick(item);
      },
      tree_));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &FormatVisibilityDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &FormatVisibilityDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(buttons);
  resize(320, 400);

  // Fills the tree before the lines below ask for its first top-level item.
  BuildTree();
  tree_->setFocus();
  if (QTreeWidgetItem* first = tree_->topLevelItem(0)) {
    first->setExpanded(true);
    tree_->setCurrentItem(first);
  }
}

void FormatVisibilityDialog::BuildTree() {
  // Plain items: no tooltips, no dragging, no automatic partial states.
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
  // With an empty profile table the inner loop below is skipped, and the groups are still listed,
  // ticked and without children.
  bool anyProfile = false;
  for (int i = 0; i < kMaxProfiles; ++i) anyProfile = anyProfile || profiles_.ProfileAt(i);

  // Each profile goes under the first group whose prefix its short name contains, so every
  // profile has one box; profiles in no group are not offered.
  bool placed[kMaxProfiles] = {};
  for (const MakerGroup& group : kMakerGroups) {
    auto* groupItem = new QTreeWidgetItem(tree_, QStringList(QString::fromUtf8(group.shownName)));
    groupItem->setFlags(flags);
    for (int i = 0; anyProfile && i < kMaxProfiles; ++i) {
      const OutputProfile* profile = profiles_.ProfileAt(i);
      if (!profile || placed[i]) continue;
      // strnlen stops at the size of the field, so a name that fills it without a terminating zero
      // is not read past its end.
      const std::string_view shortName(
          profile->profile_shortname,
          ::strnlen(profile->profile_shortname, sizeof profile->profile_shortname));
      // The prefix may stand anywhere in the short name, so the order of kMakerGroups matters: a
      // name holding the prefixes of the second and the fifth group goes to the second. An empty
      // prefix would match every profile still unplaced.
      if (shortName.find(group.prefix) == std::string_view::npos) continue;
      placed[i] = true;
      const std::string_view name(profile->name, ::strnlen(profile->name, sizeof profile->name));
      auto* item = new QTreeWidgetItem(
          groupItem,
          QStringList(QString::fromUtf8(name.data(), static_cast<int>(name.size()))));
      item->setFlags(flags | Qt::ItemNeverHasChildren);
      // This is the slot in the profile table, not the row in the tree; accept needs it to find
      // the profile again.
      item->setData(0, kProfileIndexRole, i);
      const ProfileChoice* choice = profiles_.ChoiceAt(i);
      // A profile without a choice record starts ticked, and any nonzero flag counts as shown.
      item->setCheckState(0, StateOf(!choice || choice->showprofile != 0));
    }
    // Comes after the inner loop because it depends on the finished set of children.
    groupItem->setCheckState(0, StateOf(AllChildrenTicked(groupItem)));
  }
}

// Expects the item to hold its new state already. The boxes set here do not come back as clicks,
// since only the delegate reports them. In a group of three ticked profiles, unticking one unticks
// the group and leaves the other two; ticking it again ticks the group.
void FormatVisibilityDialog::ApplyClick(QTreeWidgetItem* item) {
  const Qt::CheckState state = item->checkState(0);
  if (QTreeWidgetItem* group = item->parent()) {
    group->setCheckState(0, StateOf(AllChildrenTicked(group)));
  } else {
    for (int i = 0; i < item->childCount(); ++i) item->child(i)->setCheckState(0, state);
  }
}

void FormatVisibilityDialog::accept() {
  struct Box {
    int profileIndex;
    bool ticked;
  };
  std::vector<Box> boxes;
  for (int g = 0; g < tree_->topLevelItemCount(); ++g) {
    const QTreeWidgetItem* group = tree_->topLevelItem(g);
    // Only the leaves are collected. A group's own box, which the space bar can change without
    // touching its profiles, has no effect on the result.
    for (int i = 0; i < group->childCount(); ++i) {
      const QTreeWidgetItem* item = group->child(i);
      boxes.push_back({item->data(0, kProfileIndexRole).toInt(),
                       item->checkState(0) == Qt::Checked});
    }
  }

  // The first ticked box in tree order, which need not have the lowest index: if profile 12 stands
  // above profile 3 and both are ticked, this becomes 12. Table indexes start at 0, so -1 can mean
  // that nothing is ticked.
  int first = -1;
  for (const Box& box : boxes) {
    if (box.ticked) {
      first = box.profileIndex;
      break;
    }
  }
  // Returning without the base call keeps the dialog open, and no profile flag has been changed
  // yet.
  if (first < 0) {
    ShowOkBox(this, tr(kNothingTickedMessage).toStdString(), displayName_);
    return;
  }

  int currentStillShown = 0;
  for (const Box& box : boxes) {
    if (ProfileChoice* choice = profiles_.ChoiceAt(box.profileIndex)) {
      choice->showprofile = box.ticked ? 1 : 0;
    }
    if (box.profileIndex == settings_.OutputFormat) currentStillShown = box.ticked ? 1 : 0;
  }
  firstShown_ = first;
  currentStillShown_ = currentStillShown;
  // Closes the dialog and emits its signals, so the results must be stored before it.
  QDialog::accept();
}

}  // namespace quillet::ui
