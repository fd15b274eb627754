// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/folder_picker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "core/paths.h"
#include "ui/kit/control_id.h"
#include "ui/kit/open_dialog.h"

namespace quillet::ui {

namespace {

// The nearest folder at or above `path` that exists, so a folder still to be made is shown
// in its place in the tree.
QString NearestExistingFolder(QString path) {
  // Climbs one level per pass: for /data/new/sub with only /data present it returns /data. A path
  // that names a file is not a folder either, so its parent is used.
  while (!QFileInfo(path).isDir()) {
    const QString parent = QFileInfo(path).absolutePath();
    // The root is its own parent, so this ends the loop even if no level passes the folder test.
    if (parent == path) return QStringLiteral("/");
    path = parent;
  }
  return path;
}

// A path field above a folder tree. The link runs one way: selecting a row writes its path into
// the field, but typing does not move the tree. The field alone decides the result, so a folder
// that does not exist yet can be entered.
class FolderPickerDialog : public QDialog {
 public:
  FolderPickerDialog(const QString& title, const QString& prompt, const QString& initialFolder,
                     QWidget* owner)
      : QDialog(owner) {
    setWindowTitle(title);
    resize(420, 460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* promptLabel = new QLabel(prompt, this);
    promptLabel->setWordWrap(true);
    layout->addWidget(promptLabel);

    field_ = new QLineEdit(this);
    SetControlId(field_, kFolderPathFieldId);
    field_->setMaxLength(static_cast<int>(kMaxPathChars));
    field_->setClearButtonEnabled(true);
    layout->addWidget(field_);

    model_ = new QFileSystemModel(this);
    model_->setIconProvider(&icons_);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setReadOnly(true);
    model_->setRootPath(QStringLiteral("/"));

    tree_ = new QTreeView(this);
    SetControlId(tree_, kFolderTreeId);
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setUniformRowHeights(true);
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(tree_, 1);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);
    okButton_ = buttons_->button(QDialogButtonBox::Ok);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(field_, &QLineEdit::textChanged, this,
            [this](const QString& text) { okButton_->setEnabled(!text.isEmpty()); });
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { TakeTreeSelection(); });

    // textChanged reports changes only, so the empty field has to be matched by hand here.
    // SelectInitialFolder then fills the field, and the connection made above enables the button.
    okButton_->setEnabled(false);
    SelectInitialFolder(initialFolder);
    field_->setFocus();
  }

  // Members are destroyed before the QObject base deletes its children, so without these deletes
  // the model would outlive icons_, to which it holds a bare pointer.
  ~FolderPickerDialog() override {
    // The view and the model go before the icon provider they use.
    delete tree_;
    delete model_;
  }

  // Empty until a folder has passed the checks in accept; meant to be read after the dialog was
  // accepted.
  std::string Path() const { return path_; }

  // Every way of accepting (the button, Enter in the field) goes through the checks.
  void accept() override {
    const std::string path = QFile::encodeName(field_->text()).toStdString();
    // The outcome may arrive after the dialog is gone; the QPointer is null then and the callback
    // does nothing. The path is captured by value, so later typing cannot change what was checked.
    QPointer<FolderPickerDialog> self(this);
    ValidateFolder(this, path, [self, path](int outcome) {
      if (!self) return;
      if (outcome != 0) {
        self->field_->setFocus();
        return;
      }
      self->path_ = path;
      // The qualified call goes straight to the base class; a plain accept() would start the
      // checks again.
      self->QDialog::accept();
    });
  }

 protected:
  // Centring depends on the view's height, which is settled only when the dialog is laid out for
  // showing.
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    CentreSelection();
  }

 private:
  void CentreSelection() {
    tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
  }

  // The folders above the selection are listed in the background and every new row moves it;
  // keep it in the middle of the view until the user takes over the tree.
  void FollowSelectionWhileLoading() {
    centreTimer_.setSingleShot(true);
    connect(&centreTimer_, &QTimer::timeout, this, [this] { CentreSelection(); });
    // Each signal restarts the zero-length single-shot timer, so a burst of inserted rows causes
    // one scroll, once control is back in the event loop.
    const auto follow = [this] { centreTimer_.start(0); };
    followConnections_ = {
        connect(model_, &QAbstractItemModel::rowsInserted, this, follow),
        connect(model_, &QAbstractItemModel::layoutChanged, this, follow),
    };
    // Also stops a pending timer, otherwise one more scroll would follow the user's first action.
    // Running it again is harmless, as the connections are already cut.
    const auto stop = [this] {
      for (const auto& connection : followConnections_) disconnect(connection);
      centreTimer_.stop();
    };
    // actionTriggered comes from scrolling by the user and not from a value set in code, so the
    // scrolling done by CentreSelection does not end the following.
    connect(tree_->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, stop);
    connect(tree_, &QAbstractItemView::pressed, this, stop);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, stop);
  }

  void TakeTreeSelection() {
    const QModelIndexList rows = tree_->selectionModel()->selectedRows();
    // An empty selection clears the field, which in turn disables OK.
    field_->setText(rows.isEmpty() ? QString() : model_->filePath(rows.first()));
  }

  void SelectInitialFolder(const QString& initialFolder) {
    // Makes the path absolute and tidy: with /data/a as the current folder, "../b/" becomes
    // /data/b. An empty initial folder means the current one.
    const QString wanted = QDir::cleanPath(
        QDir::current().absoluteFilePath(initialFolder.isEmpty() ? QDir::currentPath()
                                                                 : initialFolder));
    const QModelIndex index = model_->index(NearestExistingFolder(wanted));
    if (index.isValid()) {
      // Opens every folder above the index so that its row can be seen; the folder itself stays
      // closed.
      for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
      // This also selects the row, and TakeTreeSelection then writes the existing folder's path
      // into the field. The wanted path must therefore be set afterwards.
      tree_->setCurrentIndex(index);
      // Must follow setCurrentIndex: the currentChanged signal ends the following, so connecting
      // earlier would stop it at once.
      FollowSelectionWhileLoading();
    }
    // A folder still to be made keeps its own path in the field, so OK offers to create it.
    field_->setText(wanted);
  }

  QFileIconProvider icons_;
  QLineEdit* field_ = nullptr;
  QTreeView* tree_ = nullptr;
  QFileSystemModel* model_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QTimer centreTimer_;
  std::vector<QMetaObject::Connection> followConnections_;
  std::string path_;
};

}  // namespace

// The dialog's parent is the owner's top-level window, even when a child widget is passed; without
// an owner it has no parent.
FolderPicker::FolderPicker(const QString& title, const QString& prompt,
                           const QString& initialFolder, QWidget* owner)
    : title_(title),
      prompt_(prompt),
      initialFolder_(initialFolder),
      owner_(owner != nullptr ? owner->window() : nullptr) {}

// The callback captures the dialog and `chosen` but not this object, so the FolderPicker may be
// destroyed while the dialog is still open. Cancelling passes nullopt, which keeps it distinct
// from a chosen path.
void FolderPicker::Open(std::function<void(std::optional<std::string> path)> chosen) {
  auto* dialog = new FolderPickerDialog(title_, prompt_, initialFolder_, owner_);
  OpenDialog(dialog, [dialog, chosen = std::move(chosen)](int result) {
    if (!chosen) return;
    if (result != QDialog::Accepted) return chosen(std::nullopt);
    chosen(dialog->Path());
  });
}

}  // namespace quillet::ui
