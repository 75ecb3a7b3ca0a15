#pragma once

#include "csvsetup/QVTImportCSVSetupWindowController.h"
#include "datechooser/QVTDateFormatChooserWindowController.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class MultiViewImportController;
class QVTDocumentImporter;
class QVTPrimaryAccount;

// Joins one document's import roads to its windows: the review window
// (made on first use, kept for the document), the CSV column set-up sheet
// and the date-format chooser. A CSV file opens an empty review for its
// account, asks for its columns on the review window and fills that review;
// the chooser asks for the date format when the dates do not tell.
class QVTDocumentImportWindows : public QObject
{
    Q_OBJECT

public:
    // Lives as the importer's child.
    explicit QVTDocumentImportWindows(QVTDocumentImporter &importer);
    ~QVTDocumentImportWindows() override;

    // Gives the importer the roads to these windows it has none for yet.
    static QVTDocumentImportWindows *install(QVTDocumentImporter &importer);

    MultiViewImportController *multiViewImportController();
    // The import window when it is on the screen (for the Window menu); null
    // otherwise, and never made for asking.
    QWidget *visibleImportWindow() const;
    void importCSVString(const QString &text, QVTPrimaryAccount *account);
    void chooseDateFormat(const QString &sample, std::function<void(std::optional<QString>)> done);
    // One tab per review the file's registers make (one per named register
    // of a file of several accounts).
    void runImport(const QVariantList &registers, QVTPrimaryAccount *account, const QString &fileName = {});
    void showImportWindow();
    // The document's new-account sheet, asked for from the import window.
    void makeNewAccount();

    // The sheets open now, for tests and the menus.
    QVTImportCSVSetupWindowController *csvSetupSheet() const { return m_csvSetupSheet; }
    QVTDateFormatChooserWindowController *dateFormatChooser() const { return m_dateFormatChooser; }

private:
    QWidget *sheetParent();

    QVTDocumentImporter &m_importer;
    std::unique_ptr<MultiViewImportController> m_multiView;
    QPointer<QVTImportCSVSetupWindowController> m_csvSetupSheet;
    QPointer<QVTDateFormatChooserWindowController> m_dateFormatChooser;
};
