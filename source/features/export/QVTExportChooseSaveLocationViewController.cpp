/*
 * Asks for a path, writes the export there and ends the assistant once the file is written. A
 * first write refuses amounts without an exchange rate; only if the person agrees does a second
 * write run that accepts them. The panel, the question and the error alert each go through a
 * replaceable function shared by all instances of this step, so the flow can run without real
 * dialogs.
 */
#include "QVTExportChooseSaveLocationViewController.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTAssistantWindowController.h"
#include "QVTExportErrors.h"
#include "QVTExportWriting.h"

#include "locale/Locale.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// An empty member means that the matching built-in function below is used.
struct Hooks
{
    QVTExportChooseSaveLocationViewController::SavePanel savePanel;
    QVTExportChooseSaveLocationViewController::MissingRatesQuestion missingRates;
    QVTExportChooseSaveLocationViewController::ErrorPresenter errors;
};

Hooks &hooks()
{
    // Made on first use, so a replacement can be set before any step exists.
    static Hooks hooks;
    return hooks;
}

QString runSavePanel(QWidget *window, const QString &fileType, const QString &suggestedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = QFileDialog::getSaveFileName(window, qvtLocalizedString(QStringLiteral("Export")), QDir(folder).filePath(suggestedName),
                                                qvtLocalizedString(QStringLiteral("%1 files (*.%2)")).arg(fileType.toUpper(), fileType));
    // The suffix is added when it is missing, whatever its case: for a txf export "taxes" becomes
    // "taxes.txf", "taxes.TXF" stays, and "taxes.txt" becomes "taxes.txt.txf". An empty path must
    // stay empty, as it means cancelled.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('.') + fileType, Qt::CaseInsensitive))
        path += QLatin1Char('.') + fileType;
    return path;
}

bool askAboutMissingRates(QWidget *window, const QString &pairs)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                    qvtLocalizedString(QStringLiteral("Some amounts have no exchange rate.")), QMessageBox::Cancel, window);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(qvtLocalizedString(QStringLiteral("No rate is known for %1. Exported anyway, these amounts count one to one."))
                               .arg(pairs));
    QPushButton *anyway = box.addButton(qvtLocalizedString(QStringLiteral("Export Anyway")), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Whatever closes the box other than this button, Escape included, counts as a no.
    return box.clickedButton() == anyway;
}

void presentError(QWidget *window, const mirvo::Error &error)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), error.localizedDescription(),
                    QMessageBox::Ok, window);
    // As plain text, a character such as "<" in the message shows as typed instead of being read
    // as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void QVTExportChooseSaveLocationViewController::setSavePanel(SavePanel panel)
{
    hooks().savePanel = std::move(panel);
}

void QVTExportChooseSaveLocationViewController::setMissingRatesQuestion(MissingRatesQuestion question)
{
    hooks().missingRates = std::move(question);
}

void QVTExportChooseSaveLocationViewController::setErrorPresenter(ErrorPresenter presenter)
{
    hooks().errors = std::move(presenter);
}

QString QVTExportChooseSaveLocationViewController::allowedFileType() const
{
    // Any type other than TXF, and a missing export info too, gives "qif".
    return exportInfo() && exportInfo()->exportType() == QVTExportInfo::TXF ? QStringLiteral("txf") : QStringLiteral("qif");
}

void QVTExportChooseSaveLocationViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    auto *text = new QLabel(qvtLocalizedString(QStringLiteral("Choose where to save the %1 file. Nothing in the document changes."))
                                .arg(allowedFileType().toUpper()));
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch(1);
    makeButtonBar(true, qvtLocalizedString(QStringLiteral("Save…")));
}

bool QVTExportChooseSaveLocationViewController::writeToPath(const QString &path)
{
    if (!exportInfo())
        return false;
    const mirvo::Calendar days = calendar();
    mirvo::Error error;
    QVTMissingExchangeRates missing;
    // With false, a missing rate makes the write fail with its own error code and leaves the pairs
    // in `missing` for the question.
    bool written = QVTExportWriting::writeToPath(*exportInfo(), path, false, days, now(), mirvo::Locale::current(), nullptr,
                                                 &missing, &error);
    if (!written && error.domain() == QLatin1String(kQVTExportErrorDomain)
        && error.code() == QVTExportMissingExchangeRatesError) {
        const auto ask = hooks().missingRates ? hooks().missingRates : askAboutMissingRates;
        // A no ends here without an error alert, since the person has just been told the reason.
        if (!ask(window(), QVTExportWriting::describeMissingRates(missing)))
            return false;
        // Cleared so that a failure of the second write is not reported with the missing rates of
        // the first.
        error = mirvo::Error();
        written = QVTExportWriting::writeToPath(*exportInfo(), path, true, days, now(), mirvo::Locale::current(), nullptr,
                                                nullptr, &error);
    }
    if (!written) {
        const auto present = hooks().errors ? hooks().errors : presentError;
        present(window(), error);
    }
    return written;
}

void QVTExportChooseSaveLocationViewController::next()
{
    const QString type = allowedFileType();
    const auto panel = hooks().savePanel ? hooks().savePanel : runSavePanel;
    const QString path = panel(window(), type, qvtLocalizedString(QStringLiteral("Export")) + QLatin1Char('.') + type);
    if (path.isEmpty())
        return; // a cancelled panel leaves the assistant here
    // Without an assistant the file is still written; there is just nothing to end.
    if (writeToPath(path) && assistantWindowController())
        assistantWindowController()->done();
}
