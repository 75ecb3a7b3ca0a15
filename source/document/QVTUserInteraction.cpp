/*
 * Puts errors, questions, file panels and printing in front of the user through Qt dialogs.
 * Callers reach it through current(), which answers a replaceable instance or else the built-in
 * one. Some methods block until the dialog closes and return the answer; others open the box,
 * return at once and report through a callback. Errors pass through presentError, which sends
 * failed saves down their own path so that one document name has at most one such box showing.
 */
#include "QVTUserInteraction.h"

#include "QVTPackageFileDialogs.h"
#include "QVTPrintOperation.h"
#include "QVTSaveFailure.h"
#include "QVTValidationErrors.h"
#include "base/QVTFLogging.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"

#include <QApplication>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>

namespace {
QVTUserInteraction g_dialogs;
QVTUserInteraction *g_current = nullptr;
} // namespace

QVTUserInteraction::~QVTUserInteraction() = default;

QVTUserInteraction &QVTUserInteraction::current()
{
    return g_current ? *g_current : g_dialogs;
}

void QVTUserInteraction::setCurrent(QVTUserInteraction *interaction)
{
    // The pointer is only borrowed: it must stay valid while it is set, and null brings back the
    // built-in dialogs.
    g_current = interaction;
}

namespace {

// The box of an error: its description, then its reason and suggestion;
// technical details behind the box's Show Details.
QMessageBox *errorBox(const mirvo::Error &shown, QWidget *window)
{
    QString informative = shown.localizedFailureReason();
    const QString suggestion = shown.localizedRecoverySuggestion();
    // Reason and suggestion are separated by a blank line; when the reason is missing the
    // suggestion stands alone, without a leading gap.
    if (!suggestion.isEmpty())
        informative = informative.isEmpty() ? suggestion : informative + QStringLiteral("\n\n") + suggestion;
    auto *box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                shown.localizedDescription(), QMessageBox::Ok, window);
    box->setInformativeText(informative);
    // Only errors worded by QVTSaveFailure carry this key here. For others the text is empty, and
    // Qt then offers no Show Details button.
    box->setDetailedText(shown.userInfo().value(QString::fromLatin1(QVTSaveFailure::kDetailsKey)).toString());
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void showBox(QMessageBox *box, QWidget *window)
{
    // With a window the box opens as a sheet and this returns at once. Without one it blocks in
    // its own event loop until the box is closed.
    if (window) {
        box->setWindowModality(Qt::WindowModal);
        box->open();
    } else {
        box->exec();
    }
}

// The boxes of failed saves showing now, by the document they name.
QHash<QString, QPointer<QMessageBox>> &saveFailureBoxes()
{
    static QHash<QString, QPointer<QMessageBox>> boxes;
    return boxes;
}

} // namespace

void QVTUserInteraction::presentError(const mirvo::Error &error, QWidget *window)
{
    // Tested first, so such an error shows no box even when it came from a save.
    if (qvtIsChangeTakenBack(error))
        return;
    if (QVTSaveFailure::isSaveFailure(error)) {
        presentSaveFailure(error, window);
        return;
    }
    showBox(errorBox(qvtErrorForPresentation(error), window), window);
}

void QVTUserInteraction::presentSaveFailure(const mirvo::Error &error, QWidget *window)
{
    // A save the model refused, or one already worded (the document that
    // cannot be written), is shown in its own words.
    const mirvo::Error shown = QVTSaveFailure::causeOf(error) == QVTSaveFailure::Cause::None
        ? qvtErrorForPresentation(error)
        : QVTSaveFailure::forPresentation(error);
    const QString document = QVTSaveFailure::documentName(error);
    // The key is the document's name, not its path; errors that name no document share the empty
    // key.
    QPointer<QMessageBox> &showing = saveFailureBoxes()[document];
    // The pointer turns null once the closed box is deleted, so entries need no removal. The
    // visibility test covers a box that is closed but still waiting for its deletion.
    if (showing && showing->isVisible()) {
        qCInfo(qvtfLogCategory).noquote() << "save failure already shown:" << shown.localizedDescription();
        return;
    }
    QMessageBox *box = errorBox(shown, window);
    box->setObjectName(QStringLiteral("saveFailureBox"));
    // Recorded before showing, because without a window showBox runs an event loop in which the
    // same save may fail again and must find this box. The reference is not used after that call,
    // since another document's failure could insert into the hash and move its entries.
    showing = box;
    showBox(box, window);
}

void QVTUserInteraction::runAlert(const QString &message, const QString &informativeText)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), message, QMessageBox::Ok);
    box.setInformativeText(informativeText);
    box.setWindowModality(Qt::ApplicationModal);
    // Blocks until the alert is dismissed, which is why the box can live on the stack.
    box.exec();
}

void QVTUserInteraction::askSaveChanges(const QString &documentName, QWidget *window,
                                        std::function<void(SaveChangesAnswer)> answer)
{
    auto *box = new QMessageBox(
        QMessageBox::Warning, QApplication::applicationDisplayName(),
        qvtLocalizedString(QStringLiteral("Do you want to save the changes made to the document “%1”?")).arg(documentName),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    box->setInformativeText(qvtLocalizedString(QStringLiteral("Your changes will be lost if you don’t save them.")));
    box->setDefaultButton(QMessageBox::Save);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The answer arrives after this method has returned, so whatever the callback captures must
    // live until then. The clicked button is read instead of the result code.
    QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) {
        const auto button = box->standardButton(box->clickedButton());
        // Anything but Save or Discard counts as Cancel, including Escape and closing the box, so
        // no changes are dropped without an explicit choice.
        answer(button == QMessageBox::Save      ? SaveChangesAnswer::Save
               : button == QMessageBox::Discard ? SaveChangesAnswer::DontSave
                                                : SaveChangesAnswer::Cancel);
    });
    box->open();
}

void QVTUserInteraction::confirmDestructive(const QString &message, const QString &informativeText,
                                            const QString &destructiveTitle, QWidget *window,
                                            std::function<void(bool)> done)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), message,
                                QMessageBox::NoButton, window);
    box->setObjectName(QStringLiteral("confirmDestructiveSheet"));
    box->setInformativeText(informativeText);
    QAbstractButton *destructive = box->addButton(destructiveTitle, QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel); // Return cancels
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Reports true only for a click on the destructive button itself; Cancel, Escape and closing
    // the box all report false.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, destructive, done = std::move(done)](int) { done(box->clickedButton() == destructive); });
    box->open();
}

bool QVTUserInteraction::askToSaveACopy(const QString &message, QWidget *window)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), message, QMessageBox::NoButton, window);
    box.setObjectName(QStringLiteral("saveACopySheet"));
    QPushButton *copy = box.addButton(qvtLocalizedString(QStringLiteral("Save a Copy…")), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Return saves a copy here, while Escape cancels and gives false.
    box.setDefaultButton(copy);
    box.setEscapeButton(cancel);
    box.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Answered before the change goes on: the save that asked waits for it.
    box.exec();
    return box.clickedButton() == copy;
}

void QVTUserInteraction::showInformation(const QString &message, const QString &informativeText, QWidget *window)
{
    auto *box = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(), message,
                                QMessageBox::Ok, window);
    box->setInformativeText(informativeText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Returns at once; nothing tells the caller when the box is closed.
    box->open();
}

QString QVTUserInteraction::runOpenPanel(QWidget *parent)
{
    // A package is one item: choosing it chooses it, and so does choosing
    // its data file (the document controller resolves both).
    QFileDialog dialog(parent, qvtLocalizedString(QStringLiteral("Open")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({qvtLocalizedString(QStringLiteral("Mirvo documents (*.mirvo *.mirvoxml *.qif)")),
                           qvtLocalizedString(QStringLiteral("All files (*)"))});
    QVTPackageFileDialogs::adopt(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // An empty string means that nothing was chosen. value(0) gives the same for an empty list,
    // where indexing would be out of range.
    return dialog.selectedFiles().value(0);
}

QString QVTUserInteraction::runSavePanel(QWidget *parent, const QString &title, const QString &suggestedName,
                                         const QString &filter)
{
    // Empty when the user cancels, so callers must test the path before writing.
    return QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
}

void QVTUserInteraction::beep()
{
    QApplication::beep();
}

void QVTUserInteraction::preparePrinter(QPrinter &printer, const QVTPrintOperation &operation)
{
    printer.setPageLayout(operation.printInfo());
    // A PDF printed to a file takes it as its title.
    printer.setDocName(operation.jobTitle());
}

void QVTUserInteraction::runPrintOperation(QVTPrintOperation &operation, QWidget *window)
{
    QPrinter printer(QPrinter::HighResolution);
    // Done before the panel is created, so that it starts from the operation's page layout and
    // title.
    preparePrinter(printer, operation);
    QPrintDialog panel(&printer, window);
    // Cancelling the panel is no error: nothing is printed and nothing is shown.
    if (panel.exec() != QDialog::Accepted)
        return;
    mirvo::Error error;
    if (!operation.runOnDevice(printer, &error))
        presentError(error, window);
}
