#pragma once

#include "settings/ImportUtilities.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class AccountImportAttributes;

namespace mirvo {
class ManagedObjectContext;
}

// One column of the CSV import-order table: which field the file's column
// holds (empty for a column to skip), its header and its width.
struct ImportTableColumn
{
    QString identifier;
    QString title;
    int width = 0;

    bool operator==(const ImportTableColumn &) const = default;
};

// The importing-rules sheet: edits the import settings record of one source
// account (QIF and CSV date formats, the CSV separator and column order).
class ImportAttributes : public ImportUtilities
{
    Q_OBJECT

public:
    // User defaults that remember the entry last chosen in each pop-up (-1: custom).
    static constexpr auto kQifPopupIndexKey = "qifImportDateFormatPopupIndex";
    static constexpr auto kCsvPopupIndexKey = "csvImportDateFormatPopupIndex";
    static constexpr int kBlankColumnWidth = 30;

    explicit ImportAttributes(QWidget *parent = nullptr);
    ~ImportAttributes() override;

    // Shows a record: its column layout (else the default one) and the
    // pop-up entries of its stored formats. Null empties the sheet.
    void setObjectControllerContent(AccountImportAttributes *record);
    AccountImportAttributes *objectControllerContent() const { return m_record; }

    QString sheetTitle() const { return m_sheetTitle; }
    void setSheetTitle(const QString &title);
    mirvo::ManagedObjectContext *managedObjectContext() const { return m_context; }
    void setManagedObjectContext(mirvo::ManagedObjectContext *context) { m_context = context; }
    bool hideQIFCustomDateFormat() const { return m_hideQIFCustomDateFormat; }
    bool hideCSVCustomDateFormat() const { return m_hideCSVCustomDateFormat; }

    // Pop-up actions: the chosen entry's format goes into the record; the
    // custom entry keeps a format already there and starts from mm/dd/yy.
    void QIFDateFormatPopUpChanged();
    void CSVDateFormatPopUpChanged();

    // Help: the import settings topic (the Help button), and the one on
    // QIF date formats (the "?" beside the QIF date format).
    void goToHelpSection();
    void openImportSettingsHelp();

    // Column editing.
    void addTableColumn();
    void removeSelectedTableColumn();
    bool canDeleteTableColumn(const ImportTableColumn &column) const;
    bool shouldSelectTableColumn(int tableIndex) const;
    void selectTableColumn(int tableIndex);
    int selectedTableColumn() const;
    // After the user dragged a column to another place.
    void tableViewDidDragTableColumn();
    // The columns in the order the table shows them.
    QList<ImportTableColumn> tableColumns() const;
    QList<ImportTableColumn> defaultTableColumns() const { return m_defaultColumns; }
    QStringList doNotDeleteTableColumnIdentifiers() const { return m_doNotDeleteIdentifiers; }

    // Takes the import order from the table into the record; the CSV importer
    // also re-reads its text with it.
    virtual void extractImportOrderFromTable();
    void saveAdditionalAttributes();
    void endSheet() override;
    void saveSettings() override { saveAdditionalAttributes(); }
    // Clears the account's formats and column layout.
    void revertToDefaults();

    // The widgets, for the document's tests and screenshots.
    QComboBox *qifDatePopup() const { return m_qifDatePopup; }
    QComboBox *csvDatePopup() const { return m_csvDatePopup; }
    QLineEdit *qifCustomDateFormatField() const { return m_qifCustomField; }
    QLineEdit *csvCustomDateFormatField() const { return m_csvCustomField; }
    QLineEdit *separatorField() const { return m_separatorField; }
    QTableWidget *csvImportOrderTableView() const { return m_table; }

    // The archive forms kept in the record.
    static QByteArray archivedTableColumns(const QList<ImportTableColumn> &columns);
    static QList<ImportTableColumn> unarchivedTableColumns(const QByteArray &data);
    static QStringList unarchivedImportOrder(const QByteArray &data);

private:
    enum class Kind { Qif, Csv };

    void buildWindow();
    void fillDatePopup(QComboBox *popup);
    void selectEntryFromDefaults(QComboBox *popup, const char *key, Kind kind);
    void datePopupChanged(Kind kind);
    void userChoseDateEntry(Kind kind);
    void selectEntryForFormat(QComboBox *popup, Kind kind, const QString &format);
    void setHideCustomField(Kind kind, bool hide);
    void showRecordFields();
    void rebuildTable(const QList<ImportTableColumn> &columns);
    void tableSelectionChanged();

    QString recordFormat(Kind kind) const;
    void setRecordFormat(Kind kind, const QString &format);

    AccountImportAttributes *m_record = nullptr;
    mirvo::ManagedObjectContext *m_context = nullptr;
    QString m_sheetTitle;
    QStringList m_doNotDeleteIdentifiers;
    QList<ImportTableColumn> m_defaultColumns;
    QList<ImportTableColumn> m_columns; // in the table's own (logical) order
    bool m_hideQIFCustomDateFormat = true;
    bool m_hideCSVCustomDateFormat = true;

    QLabel *m_titleLabel = nullptr;
    QComboBox *m_qifDatePopup = nullptr;
    QComboBox *m_csvDatePopup = nullptr;
    QLineEdit *m_qifCustomField = nullptr;
    QLineEdit *m_csvCustomField = nullptr;
    QLineEdit *m_separatorField = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_removeColumnButton = nullptr;
};
