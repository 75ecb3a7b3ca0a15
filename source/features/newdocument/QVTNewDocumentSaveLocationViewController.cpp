/*
 * Gets the path for the new document, checks it against the source file and stores it in the run's
 * setup info, from which the build takes it. The button made in loadView() leads to next(), which
 * obtains a path from the host's hook or the file dialog and hands it to savePanelDidEnd(). From
 * there a conversion goes straight to the progress step, while other source options pass through
 * the currency choice first. A cancelled dialog or a refused path leaves the user on this step
 * with nothing stored.
 */
#include "QVTNewDocumentSaveLocationViewController.h"

#include "QVTNewDocumentCurrencyChoiceViewController.h"
#include "QVTNewDocumentOptions.h"
#include "QVTNewDocumentProgressViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

void QVTNewDocumentSaveLocationViewController::assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant)
{
    QVTNewDocumentAssistantViewControllerBase::assistantWindowControllerWillLoadView(assistant);
    // Must be settled before loadView() runs, which passes it to the button bar. An assistant that
    // holds no view controllers yet offers no way back.
    m_canGoBack = !assistant.viewControllers().isEmpty();
}

void QVTNewDocumentSaveLocationViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    auto *text = new QLabel(tr("Choose where to save your new document. Click \"Continue\" to choose a name and a "
                               "folder."));
    text->setWordWrap(true);
    layout->addWidget(text);
    // A run begun by opening a file says which file the new document is made from.
    if (const QString source = setupInfo().sourceFilePath; !source.isEmpty()) {
        const QString sentence = setupInfo().sourceFileOption == QVTNewDocumentConvert
            ? tr("The new document is made from “%1”, which is not changed.")
            : tr("The new document is made from the data of “%1”.");
        auto *from = new QLabel(sentence.arg(QFileInfo(source).fileName()));
        from->setObjectName(QStringLiteral("sourceFile"));
        from->setWordWrap(true);
        from->setToolTip(source);
        layout->addWidget(from);
    }
    layout->addStretch(1);
    connect(makeButtonBar(m_canGoBack, tr("Continue")), &QPushButton::clicked, this,
            &QVTNewDocumentSaveLocationViewController::next);
}

void QVTNewDocumentSaveLocationViewController::next()
{
    // A host that supplies askSavePath replaces the file dialog. Both answers take the same road
    // below, and an empty path means the user cancelled.
    const auto ask = run()->host.askSavePath;
    QString path = ask ? ask(window())
                       : QFileDialog::getSaveFileName(window(), tr("Save New Document"), proposedSavePath(),
                                                      tr("Mirvo Documents (*.mirvo)"));
    if (path.isEmpty())
        return;
    // Case is ignored, so "Budget.MIRVO" stays as it is, while "Budget.txt" becomes
    // "Budget.txt.mirvo".
    if (!path.endsWith(QLatin1String(".mirvo"), Qt::CaseInsensitive))
        path += QStringLiteral(".mirvo");
    savePanelDidEnd(path);
}

QString QVTNewDocumentSaveLocationViewController::proposedSavePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name no documents folder, or one that does not exist; the home folder then stands in.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString base = tr("My Finances");
    QString path = QDir(folder).filePath(base + QStringLiteral(".mirvo"));
    // Numbering starts at 2: with "My Finances.mirvo" and "My Finances 2.mirvo" present, the
    // proposal is "My Finances 3.mirvo". A folder of that name counts as taken too.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 %2.mirvo").arg(base).arg(n));
    return path;
}

void QVTNewDocumentSaveLocationViewController::savePanelDidEnd(const QString &path)
{
    QVTNewDocumentSetupInfo &info = setupInfo();
    // Checked before anything is stored, so a conflicting path never reaches the setup info and
    // the user can simply choose again.
    if (QVTNewDocumentOptions::savePathConflictsWithSource(info.sourceFilePath, path)) {
        alert(QVTNewDocumentOptions::sameSourceAndDestinationMessage(),
              QVTNewDocumentOptions::sameSourceAndDestinationInformative());
        return;
    }
    info.savePath = path;
    if (info.sourceFileOption == QVTNewDocumentConvert) {
        auto progress = std::make_unique<QVTNewDocumentProgressViewController>(run());
        // push() takes the ownership away, so only a guarded pointer can tell afterwards whether
        // the step still exists. The build is started after the push because it counts its delay
        // from the step being shown.
        QPointer<QVTNewDocumentProgressViewController> pushed = progress.get();
        push(std::move(progress));
        if (pushed)
            pushed->applySetupInfoLater();
        return;
    }
    push(std::make_unique<QVTNewDocumentCurrencyChoiceViewController>(run()));
}
