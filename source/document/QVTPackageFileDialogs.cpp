#include "QVTPackageFileDialogs.h"

#include "primary/QVTAccountModelErrors.h"

#include "locale/DateFormatter.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTreeView>

namespace {

constexpr auto kAdoptedProperty = "qvtPackagesAdopted";
constexpr auto kWatchedProperty = "qvtPackagesWatched";

// Packages look like the documents they are.
class PackageIconProvider : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo &info) const override
    {
        if (QVTPackageFileDialogs::isPackage(info.filePath()))
            return QFileIconProvider::icon(QAbstractFileIconProvider::File);
        return QFileIconProvider::icon(info);
    }
    QString type(const QFileInfo &info) const override
    {
        if (QVTPackageFileDialogs::isPackage(info.filePath()))
            return qvtLocalizedString(QStringLiteral("Mirvo Document"));
        return QFileIconProvider::type(info);
    }
};

PackageIconProvider &iconProvider()
{
    static PackageIconProvider provider;
    return provider;
}

// The list's dates as the registers write them, in the interface's
// language: Qt's own column follows the session's formats, which a session
// that chose none leaves English ("26 Dec").
class FileDatesAsTheRegisters : public QIdentityProxyModel
{
public:
    static constexpr int kDateColumn = 3; // name, size, type, date modified

    explicit FileDatesAsTheRegisters(QObject *parent) : QIdentityProxyModel(parent)
    {
        m_formatter.setDateStyle(mirvo::DateFormatter::Style::Short);
        m_formatter.setTimeStyle(mirvo::DateFormatter::Style::Short);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.column() == kDateColumn && role == Qt::DisplayRole)
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return m_formatter.format(files->lastModified(mapToSource(index)));
        return QIdentityProxyModel::data(index, role);
    }

private:
    mirvo::DateFormatter m_formatter;
};

// The size, type and date columns as wide as what they show ("Verzeichnis"
// whole); the name takes the rest.
void fitDetailColumns(QFileDialog *dialog)
{
    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// The dialog's way into a folder: for a package, the package is the choice.
void packageEntered(QFileDialog *dialog, const QString &package)
{
    const QFileInfo info(package);
    dialog->setDirectory(info.path());
    if (dialog->fileMode() == QFileDialog::Directory)
        return; // a folder is chosen here, and a package is none
    dialog->selectFile(info.fileName());
    // The name field answers the dialog's choice; selecting a file leaves
    // it alone while it has the focus.
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        field->setText(info.fileName());
    if (dialog->acceptMode() == QFileDialog::AcceptSave) {
        const auto answer = QMessageBox::warning(
            dialog, dialog->windowTitle(),
            qvtLocalizedString(QStringLiteral("“%1” already exists. Do you want to replace it?")).arg(info.fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    // Not the dialog's accept, which would enter the folder again.
    static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
}

// Every way into a folder (a double click, Open on its row, its path typed
// with Return, the history) moves the list's root there. The dialog makes
// its list when it first shows, so this runs again then.
void watchFolders(QFileDialog *dialog)
{
    auto *model = dialog->findChild<QFileSystemModel *>();
    if (!model || model->property(kWatchedProperty).toBool())
        return;
    model->setProperty(kWatchedProperty, true);
    const QPointer<QFileDialog> guarded(dialog);
    QObject::connect(model, &QFileSystemModel::rootPathChanged, dialog, [guarded](const QString &folder) {
        if (!guarded || !QVTPackageFileDialogs::isPackage(folder))
            return;
        // After the dialog has finished its own step into the folder.
        QMetaObject::invokeMethod(guarded, [guarded, package = QDir::cleanPath(folder)] {
            if (guarded && QDir::cleanPath(guarded->directory().absolutePath()) == package)
                packageEntered(guarded, package);
        }, Qt::QueuedConnection);
    });
}

class FileDialogWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
                QVTPackageFileDialogs::adopt(dialog);
                watchFolders(dialog);
            }
        }
        return false;
    }
};

} // namespace

bool QVTPackageFileDialogs::isPackage(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.suffix().compare(QStringLiteral("mirvo"), Qt::CaseInsensitive) == 0;
}

void QVTPackageFileDialogs::adopt(QFileDialog *dialog)
{
    if (!dialog || dialog->property(kAdoptedProperty).toBool())
        return;
    dialog->setProperty(kAdoptedProperty, true);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setIconProvider(&iconProvider());
    if (!dialog->proxyModel())
        dialog->setProxyModel(new FileDatesAsTheRegisters(dialog));
    fitDetailColumns(dialog);
    // A dialog that starts inside a package starts beside it.
    QString start = dialog->directory().absolutePath();
    while (isPackage(start))
        start = QFileInfo(start).path();
    if (start != dialog->directory().absolutePath())
        dialog->setDirectory(start);
    watchFolders(dialog);
}

void QVTPackageFileDialogs::installApplicationWide()
{
    // The desktop's own dialogs would enter packages: the application's are used.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    static FileDialogWatcher *watcher = [] {
        auto *filter = new FileDialogWatcher(qApp);
        qApp->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(watcher);
}
