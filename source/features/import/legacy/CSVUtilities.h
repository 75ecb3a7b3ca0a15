#pragma once

#include "readers/LegacyCSVReader.h"
#include "settings/ImportAttributes.h"

#include "decimal/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QLabel;
class QPlainTextEdit;
class QTableWidget;

class AccountImportAttributes;
class CSVUtilities;

// Told when the older CSV importer is done.
class CSVUtilitiesDelegate
{
public:
    virtual ~CSVUtilitiesDelegate() = default;
    // csvUtilities:finishedParsingTransactions:
    virtual void csvUtilities(CSVUtilities &importer, const QVariantList &registers) = 0;
};

// The older CSV importer window: the file's text, the column order as the
// columns of the import-order table (dragged, added and removed as in the
// importing-rules sheet), the separator and the date format, and the rows
// as they read with them. Continue hands the rows to the delegate. Rows
// that do not read are listed below the table and left out.
class CSVUtilities : public ImportAttributes
{
    Q_OBJECT

public:
    explicit CSVUtilities(QWidget *parent = nullptr);
    ~CSVUtilities() override;

    // The interface's name, for the log line of a window that cannot be made.
    static QString windowNibName() { return QStringLiteral("CSVImporter"); }

    QString CSVString() const { return m_csvString; }
    void setCSVString(const QString &text);
    QString separatorString() const { return m_reader.separatorString(); }
    // Also re-reads the text.
    void setSeparatorString(const QString &separator);
    QString dateFormat() const { return m_reader.dateFormat(); }
    void setDateFormat(const QString &format);
    QStringList importOrder() const { return m_reader.importOrder(); }
    void setImportOrder(const QStringList &order);
    CSVUtilitiesDelegate *delegate() const { return m_delegate; }
    void setDelegate(CSVUtilitiesDelegate *delegate) { m_delegate = delegate; }
    LegacyCSVReader &reader() { return m_reader; }

    // The account's settings: its CSV date format, separator and columns.
    void setAttributes(AccountImportAttributes *attributes);
    void saveSettings() override;
    // The date pop-up: the custom entry shows the custom field, any other
    // sets the format of its title and re-reads the text.
    void formatPopUpChanged();

    // Reads the text and shows the rows; a window not up as a sheet goes on
    // to continueParsing() at once.
    void parseCSVString();
    // Ends the sheet when there is one and hands the rows to the delegate.
    void continueParsing();

    const QList<QVariantMap> &items() const { return m_items; }
    const QVTImportProblems &problems() const { return m_reader.problems(); }
    QVariantList registers() const { return LegacyCSVReader::registersForItems(m_items); }

    static mirvo::Decimal decimalNumberFromFormattedString(const QString &text);

    QTableWidget *itemsTableView() const { return m_itemsTable; }
    QLabel *problemsLabel() const { return m_problemsLabel; }

    void extractImportOrderFromTable() override;

private:
    static QStringList importOrderFromColumns(const QList<ImportTableColumn> &columns);
    void buildImporterParts();
    void reloadItems();
    void showItems();
    QString displayText(const QVariant &value) const;

    LegacyCSVReader m_reader;
    QString m_csvString;
    QList<QVariantMap> m_items;
    CSVUtilitiesDelegate *m_delegate = nullptr;

    QPlainTextEdit *m_contentField = nullptr;
    QTableWidget *m_itemsTable = nullptr;
    QLabel *m_problemsLabel = nullptr;
};
