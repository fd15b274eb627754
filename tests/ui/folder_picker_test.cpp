// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/folder_picker.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/format_text.h"
#include "temp_folder.h"
#include "ui/kit/control_id.h"
#include "ui_test_support.h"

namespace quillet::ui {
namespace {

using testing::MessageBoxRecorder;
using testing::TempFolder;
using testing::WhenModalOpens;

// Runs the folder picker against a temporary folder and checks the path it returns, the message
// boxes it raises and the folders it creates. Each test registers its clicks with WhenModalOpens
// before Run starts the event loop, because Open reports its result later through a callback.
// PickerControls gives those clicks access to the field, the tree and the buttons. Message boxes
// go to the fixture's recorder, whose prepared answers are used up in order, so they must be set
// before the click that needs them.
bool IsDir(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Drops one trailing slash but keeps the root: "/a/" becomes "/a", while "/" stays.
std::string WithoutSlash(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The parts of an open picker a person would use.
struct PickerControls {
  // Looks the controls up once and does not own them, so it is of use only while the dialog lives,
  // inside the WhenModalOpens callback.
  explicit PickerControls(QDialog* dialog)
      : dialog(dialog),
        field(FindControl<QLineEdit>(dialog, kFolderPathFieldId)),
        tree(FindControl<QTreeView>(dialog, kFolderTreeId)),
        buttons(dialog->findChild<QDialogButtonBox*>()) {}

  QPushButton* ok() const { return buttons->button(QDialogButtonBox::Ok); }
  QPushButton* cancel() const { return buttons->button(QDialogButtonBox::Cancel); }
  void Type(const std::string& text) const {
    // insert() adds at the cursor, so the old text has to go first. An empty text simply leaves
    // the field empty.
    field->clear();
    field->insert(QString::fromStdString(text));
  }
  std::string TreePath() const {
    // The view has to use a QFileSystemModel directly; behind a proxy model this cast would give
    // null.
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    return model->filePath(tree->currentIndex()).toStdString();
  }

  QDialog* dialog;
  QLineEdit* field;
  QTreeView* tree;
  QDialogButtonBox* buttons;
};

// Holds what a test and its dialog callback share: the temporary folder, the recorded boxes and
// the last picked path.
class FolderPickerTest : public ::testing::Test {
 protected:
  FolderPicker Picker(const std::string& initial) {
    return FolderPicker("Choose Folder", "Please choose an output folder:",
                        QString::fromStdString(initial), nullptr);
  }

  // Opens the picker and runs the event loop until it has closed: 1 after OK, with the path
  // in picked_, -1 after Cancel.
  int Run(FolderPicker& picker) {
    bool closed = false;
    // Stays 0 if the picker never closes, so that case matches neither OK nor Cancel.
    int result = 0;
    picker.Open([&](std::optional<std::string> path) {
      closed = true;
      result = path ? 1 : -1;
      picked_ = path.value_or("");
    });
    EXPECT_TRUE(testing::WaitFor([&closed] { return closed; }, 10000)) << "it never closed";
    return result;
  }

  TempFolder temp_;
  MessageBoxRecorder boxes_;
  std::string picked_;
};

TEST_F(FolderPickerTest, OpensOnTheInitialFolderAndAcceptsAnExistingOne) {
  const std::string chosen = temp_.File("clips");
  // The folder has to exist beforehand, or OK would ask whether to create it and the check for no
  // boxes would fail.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(chosen)));

  FolderPicker picker = Picker(temp_.path());
  std::string shownAtOpen, treeAtOpen;
  QString title;
  WhenModalOpens([&](QDialog* dialog) {
    PickerControls controls(dialog);
    ASSERT_NE(controls.field, nullptr);
    ASSERT_NE(controls.tree, nullptr);
    title = dialog->windowTitle();
    shownAtOpen = controls.field->text().toStdString();
    treeAtOpen = controls.TreePath();
    controls.Type(chosen);
    controls.ok()->click();
  });
  EXPECT_EQ(Run(picker), 1);
  EXPECT_EQ(title, "Choose Folder");
  EXPECT_EQ(shownAtOpen, WithoutSlash(temp_.path()));
  EXPECT_EQ(treeAtOpen, WithoutSlash(temp_.path()));
  EXPECT_EQ(picked_, chosen);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// The field shows the full path of the working directory, not an empty text.
TEST_F(FolderPickerTest, EmptyInitialFolderMeansTheCurrentFolder) {
  FolderPicker picker = Picker("");
  std::string shown;
  WhenModalOpens([&](QDialog* dialog) {
    shown = PickerControls(dialog).field->text().toStdString();
    dialog->reject();
  });
  EXPECT_EQ(Run(picker), -1);
  EXPECT_EQ(shown, QDir::currentPath().toStdString());
  EXPECT_EQ(picked_, "");
}

// Opening must not create the folder. The field keeps the wanted path without its trailing slash,
// the tree falls back to the parent, and OK stays enabled because creation is only asked about on
// the click.
TEST_F(FolderPickerTest, MissingInitialFolderKeepsItsPathAndShowsItsParentInTheTree) {
  const std::string missing = temp_.File("OutputFolder/");
  FolderPicker picker = Picker(missing);
  std::string shown, tree;
  WhenModalOpens([&](QDialog* dialog) {
    PickerControls controls(dialog);
    shown = controls.field->text().toStdString();
    tree = controls.TreePath();
    EXPECT_TRUE(controls.ok()->isEnabled());
    dialog->reject();
  });
  EXPECT_EQ(Run(picker), -1);
  EXPECT_EQ(shown, WithoutSlash(missing));
  EXPECT_EQ(tree, WithoutSlash(temp_.path()));
  EXPECT_FALSE(IsDir(missing));
}

TEST_F(FolderPickerTest, MissingFolderIsCreatedWhenTheUserAgrees) {
  // Two levels are missing, so a single yes has to create the parent along with the folder itself.
  const std::string outer = temp_.File("new folder");
  const std::string inner = outer + "/clips";
  boxes_.answers = {BoxAnswer::kYes};

  FolderPicker picker = Picker(temp_.path());
  WhenModalOpens([&](QDialog* dialog) {
    PickerControls controls(dialog);
    controls.Type(inner);
    controls.ok()->click();
  });
  EXPECT_EQ(Run(picker), 1);
  EXPECT_EQ(picked_, inner);
  EXPECT_TRUE(IsDir(outer));
  EXPECT_TRUE(IsDir(inner));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  const MessageBoxRequest& box = boxes_.boxes[0];
  EXPECT_EQ(box.text, "The folder:\n\n" + inner +
                          "\n\ndoes not exist. Do you want the folder to be created?");
  EXPECT_EQ(box.buttons, BoxButtons::kYesNo);
  EXPECT_EQ(box.icon, BoxIcon::kQuestion);
  EXPECT_EQ(box.caption, DefaultCaption());
}

TEST_F(FolderPickerTest, TheCreateQuestionWaitsInItsOwnBoxOverThePicker) {
  const std::string missing = temp_.File("made on yes");
  // Must come after the fixture has set up its recorder, which would answer at once and leave no
  // moment to look at the open question.
  SetMessageBoxHook({});  // the real box, which does not answer at once

  FolderPicker picker = Picker(temp_.path());
  bool openWhileAsked = false;
  bool madeBeforeTheAnswer = true;
  WhenModalOpens([&](QDialog* dialog) {
    PickerControls controls(dialog);
    controls.Type(missing);
    controls.ok()->click();
    // The click has returned with the question still open, so the active modal widget is now the
    // question and no longer the picker.
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->parentWidget(), dialog);
    // Both values are read before Yes is pressed: the picker must still be visible, and the folder
    // must not exist yet.
    openWhileAsked = dialog->isVisible();
    madeBeforeTheAnswer = IsDir(missing);
    question->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(Run(picker), 1);
  EXPECT_TRUE(openWhileAsked);
  EXPECT_FALSE(madeBeforeTheAnswer);
  EXPECT_EQ(picked_, missing);
  EXPECT_TRUE(IsDir(missing));
}

// A no is not a cancel: the picker stays open with the typed path, and not even the outer folder
// is made.
TEST_F(FolderPickerTest, DeclinedCreationKeepsTheDialogOpenAndCreatesNothing) {
  const std::string outer = temp_.File("new folder");
  const std::string inner = outer + "/clips";
  boxes_.answers = {BoxAnswer::kNo};

  FolderPicker picker = Picker(temp_.path());
  bool openAfterNo = false;
  std::string textAfterNo;
  WhenModalOpens([&](QDialog* dialog) {
    PickerControls controls(dialog);
    controls.Type(inner);
    controls.ok()->click();
    openAfterNo = dialog->isVisible();
    textAfterNo = controls.field->text().toStdString();
    // Closes the picker, as Run would otherwise wait until its time limit.
    controls.cancel()->click();
  });
  EXPECT_EQ(Run(picker), -1);
  EXPECT_TRUE(openAfterNo);
  EXPECT_EQ(textAfterNo, inner);
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_FALSE(IsDir(outer));
  EXPECT_EQ(picked_, "");
}

TEST_F(FolderPickerTest, RefusedPathsKeepTheDialogOpenWithTheirMessage) {
  temp_.Write("a file", "not a folder");
  const std::string invalid = "The folder:\n\n%s\n\nis invalid. Please reenter.";
  const std::string notCreated = "The folder:\n\n%s\n\ncan not be created. Please double check.";
  // The message is a template; its %s is replaced by the typed path just before the comparison.
  struct Case {
    std::string path;
    std::string message;
  };
  // The first four paths are refused by their form: relative, a question mark, a trailing slash, a
  // leading blank. A trailing slash is dropped from the initial folder but refused when typed.
  const Case cases[] = {
      {"relative/x", invalid},
      {temp_.File("bad?name"), invalid},
      {temp_.File("sub/"), invalid},
      {temp_.File(" lead"), invalid},
      {temp_.File("a file"), notCreated},          // exists, but is no folder
      {temp_.File("a file/sub"), notCreated},      // a file in the way of creation
  };
  // Five cases raise one box each. The sixth first asks whether to create the folder, gets yes,
  // then reports the failure, which makes seven answers.
  boxes_.answers = {BoxAnswer::kOk, BoxAnswer::kOk, BoxAnswer::kOk,
                    BoxAnswer::kOk, BoxAnswer::kOk, BoxAnswer::kYes, BoxAnswer::kOk};

  FolderPicker picker = Picker(temp_.path());
  WhenModalOpens([&](QDialog* dialog) {
    PickerControls controls(dialog);
    for (const Case& c : cases) {
      const std::size_t before = boxes_.boxes.size();
      controls.Type(c.path);
      // Moves the focus away, so finding it in the field afterwards proves that the refusal put it
      // there.
      controls.tree->setFocus();
      controls.ok()->click();
      EXPECT_TRUE(dialog->isVisible()) << c.path;
      EXPECT_EQ(dialog->focusWidget(), controls.field) << c.path;
      EXPECT_EQ(controls.field->text().toStdString(), c.path);
      // Asks for more boxes and not for exactly one more, since the sixth case adds two; the last
      // one is the refusal to compare.
      ASSERT_GT(boxes_.boxes.size(), before) << c.path;
      const MessageBoxRequest& box = boxes_.boxes.back();
      EXPECT_EQ(box.text, FormatText(c.message.c_str(), c.path.c_str()));
      EXPECT_EQ(box.icon, BoxIcon::kExclamation);
      EXPECT_EQ(box.buttons, BoxButtons::kOk);
      EXPECT_EQ(box.owner, dialog);
    }
    controls.cancel()->click();
  });
  EXPECT_EQ(Run(picker), -1);
  EXPECT_EQ(boxes_.boxes.size(), 7u);  // the sixth path also asked before failing
  EXPECT_FALSE(IsDir(temp_.File("a file/sub")));
}

// OK is enabled only while the field has text, and the tree's selection writes to that field.
TEST_F(FolderPickerTest, OkFollowsTheFieldAndTheTreeSelection) {
  const std::string sub = temp_.File("clips");
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(sub)));

  FolderPicker picker = Picker(temp_.path());
  WhenModalOpens([&](QDialog* dialog) {
    PickerControls controls(dialog);
    EXPECT_TRUE(controls.ok()->isEnabled());
    controls.Type("");
    EXPECT_FALSE(controls.ok()->isEnabled());
    controls.Type("/");
    EXPECT_TRUE(controls.ok()->isEnabled());

    // Picking in the tree fills the field; a selection of nothing empties it.
    auto* model = qobject_cast<QFileSystemModel*>(controls.tree->model());
    controls.tree->setCurrentIndex(model->index(QString::fromStdString(sub)));
    EXPECT_EQ(controls.field->text().toStdString(), sub);
    EXPECT_TRUE(controls.ok()->isEnabled());
    // clearSelection() leaves the current index in place, so this shows that the field follows the
    // selection.
    controls.tree->clearSelection();
    EXPECT_EQ(controls.field->text(), "");
    EXPECT_FALSE(controls.ok()->isEnabled());

    // The current index is already this folder, so only the selection changes, and that alone must
    // fill the field again.
    controls.tree->setCurrentIndex(model->index(QString::fromStdString(sub)));
    controls.ok()->click();
  });
  EXPECT_EQ(Run(picker), 1);
  EXPECT_EQ(picked_, sub);
  EXPECT_TRUE(boxes_.boxes.empty());
}

// The root ends in a slash, yet it is exempt from the refusal that meets a typed "sub/", and it
// comes back unshortened.
TEST_F(FolderPickerTest, TheRootIsAcceptedAsItIs) {
  FolderPicker picker = Picker(temp_.path());
  WhenModalOpens([&](QDialog* dialog) {
    PickerControls controls(dialog);
    controls.Type("/");
    controls.ok()->click();
  });
  EXPECT_EQ(Run(picker), 1);
  EXPECT_EQ(picked_, "/");
}

}  // namespace
}  // namespace quillet::ui
