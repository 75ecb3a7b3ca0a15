/*
 * Shows CSV text as a table of transactions and passes the readable rows to a delegate. The reader
 * member holds the separator, date format and column order; a change to one of these or to the
 * text parses the whole text again and redraws the table, so the rows shown are the rows handed
 * over. The column order comes from the inherited column table, whose identifiers serve as the
 * keys of each row. Continue, or parseCSVString on a window that is not visible, ends in the
 * delegate call.
 */
#include "legacy/CSVUtilities.h"

#include "settings/AccountImportAttributes.h"

#include "base/XNSDecimalNumber.h"
#include "primary/QVTAccountModelErrors.h"

#include "archive/KeyedArchiver.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace CSVUtilitiesDetail {

// Problems listed under the table before the rest are summed up.
constexpr int kListedProblems = 5;

} // namespace CSVUtilitiesDetail

// The widgets must exist before the order is set, because setting it re-reads the text and fills
// the table and the problems label.
CSVUtilities::CSVUtilities(QWidget *parent) : ImportAttributes(parent)
{
    buildImporterParts();
    setImportOrder(importOrderFromColumns(tableColumns()));
}

CSVUtilities::~CSVUtilities() = default;

// Empty identifiers are kept, since a key's place in the list is its column in the file: "date",
// "", "amount" stays three long, with the amount still third.
QStringList CSVUtilities::importOrderFromColumns(const QList<ImportTableColumn> &columns)
{
    QStringList order;
    for (const ImportTableColumn &column : columns)
        order.append(column.identifier);
    return order;
}

void CSVUtilities::buildImporterParts()
{
    setObjectName(windowNibName());
    setWindowTitle(qvtLocalizedString(QStringLiteral("Import CSV")));
    setSheetTitle(qvtLocalizedString(QStringLiteral("Check the columns, then continue")));

    // The importing-rules sheet's QIF row has no place in a CSV import.
    if (auto *form = findChild<QFormLayout *>()) {
        // The row is found by the QIF pop-up inside its field layout. It is hidden and not
        // removed, so the inherited code can go on using its widgets.
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
            if (field && field->layout() && field->layout()->indexOf(qifDatePopup()) >= 0)
                form->setRowVisible(row, false);
        }
    }

    auto *layout = qobject_cast<QVBoxLayout *>(this->layout());
    m_contentField = new QPlainTextEdit(this);
    m_contentField->setObjectName(QStringLiteral("csvString"));
    m_contentField->setReadOnly(true);
    m_contentField->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_contentField->setMaximumHeight(90);
    m_itemsTable = new QTableWidget(this);
    m_itemsTable->setObjectName(QStringLiteral("items"));
    m_itemsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_itemsTable->verticalHeader()->hide();
    m_itemsTable->horizontalHeader()->setStretchLastSection(true);
    m_problemsLabel = new QLabel(this);
    m_problemsLabel->setObjectName(QStringLiteral("problems"));
    m_problemsLabel->setWordWrap(true);
    m_problemsLabel->setVisible(false);
    // Above the buttons: the file, then the rows as they read.
    const int buttonsIndex = layout ? layout->count() - 1 : 0;
    // The button box is taken to be the layout's last item. With three items the index is 2: the
    // five new widgets take places 2 to 6 and the buttons move to 7. The table alone gets a
    // stretch, so it takes up the extra height.
    if (layout) {
        layout->insertWidget(buttonsIndex, new QLabel(qvtLocalizedString(QStringLiteral("File:")), this));
        layout->insertWidget(buttonsIndex + 1, m_contentField);
        layout->insertWidget(buttonsIndex + 2, new QLabel(qvtLocalizedString(QStringLiteral("Transactions:")), this));
        layout->insertWidget(buttonsIndex + 3, m_itemsTable, 1);
        layout->insertWidget(buttonsIndex + 4, m_problemsLabel);
    }

    if (auto *buttons = findChild<QDialogButtonBox *>()) {
        // This cuts whatever the base class connected from the button box to this window;
        // otherwise its handlers would run beside the ones set here. The standard buttons are set
        // before the Ok button is looked up, as that lookup gives null for a button not in the
        // set.
        buttons->disconnect(this);
        buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setText(qvtLocalizedString(QStringLiteral("Continue")));
        connect(buttons, &QDialogButtonBox::accepted, this, &CSVUtilities::continueParsing);
        // Cancelling ends the sheet without a word to the delegate.
        connect(buttons, &QDialogButtonBox::rejected, this, [this] { ImportUtilities::endSheet(); });
    }

    connect(csvDatePopup(), &QComboBox::activated, this, &CSVUtilities::formatPopUpChanged);
    // Leaving the field also counts as finishing, so the text is taken only while the custom
    // format is in use.
    connect(csvCustomDateFormatField(), &QLineEdit::editingFinished, this, [this] {
        if (!hideCSVCustomDateFormat())
            setDateFormat(csvCustomDateFormatField()->text());
    });
    separatorField()->setText(m_reader.separatorString());
    // textEdited fires for typing only, so the setText in setSeparatorString does not call back
    // into it.
    connect(separatorField(), &QLineEdit::textEdited, this, &CSVUtilities::setSeparatorString);
    m_itemsTable->setMinimumHeight(160);
    resize(640, 640);
}

void CSVUtilities::setCSVString(const QString &text)
{
    m_csvString = text;
    m_contentField->setPlainText(text);
    reloadItems();
}

void CSVUtilities::setSeparatorString(const QString &separator)
{
    m_reader.setSeparatorString(separator);
    // While the person types, the field already holds this text; setting it again would move the
    // cursor to the end.
    if (separatorField()->text() != separator)
        separatorField()->setText(separator);
    reloadItems();
}

void CSVUtilities::setDateFormat(const QString &format)
{
    m_reader.setDateFormat(format);
    reloadItems();
}

void CSVUtilities::setImportOrder(const QStringList &order)
{
    m_reader.setImportOrder(order);
    reloadItems();
}

void CSVUtilities::setAttributes(AccountImportAttributes *attributes)
{
    setObjectControllerContent(attributes);
    // Null empties the controller but leaves the reader's settings and the rows as they are.
    if (!attributes)
        return;
    // Settings the account has not saved leave the reader's present ones in force. They are set on
    // the reader directly, so the text is read again just once, by setImportOrder at the end.
    if (!attributes->csvCustomDateFormat().isEmpty())
        m_reader.setDateFormat(attributes->csvCustomDateFormat());
    if (!attributes->separatorString().isEmpty())
        m_reader.setSeparatorString(attributes->separatorString());
    separatorField()->setText(m_reader.separatorString());
    setImportOrder(importOrderFromColumns(tableColumns()));
}

void CSVUtilities::saveSettings()
{
    AccountImportAttributes *record = objectControllerContent();
    if (!record)
        return;
    const QList<ImportTableColumn> columns = tableColumns();
    QVariantList order;
    // The keys are copied into a variant list for the archiver. Both this order and the full
    // columns are stored, and the record is saved only after all four values are set.
    for (const QString &key : importOrder())
        order.append(key);
    record->setCsvCustomDateFormat(dateFormat());
    record->setSeparatorString(separatorString());
    record->setCsvImportOrder(mirvo::KeyedArchiver::archivedDataWithRootObject(order));
    record->setTableColumns(archivedTableColumns(columns));
    record->saveAttributes();
}

void CSVUtilities::formatPopUpChanged()
{
    const QString format = dateFormatFromPopup(csvDatePopup());
    // Null, not merely empty, marks the custom entry.
    if (format.isNull()) // the custom entry: its field shows, nothing else changes
        return;
    setDateFormat(format);
}

void CSVUtilities::extractImportOrderFromTable()
{
    // The base goes first, because the order is built from the columns it leaves.
    ImportAttributes::extractImportOrderFromTable();
    setImportOrder(importOrderFromColumns(tableColumns()));
}

void CSVUtilities::parseCSVString()
{
    reloadItems();
    // A window that is not visible has nobody to press Continue, so the rows go on at once, even
    // when there are none.
    if (!isVisible())
        continueParsing();
}

void CSVUtilities::continueParsing()
{
    // The sheet ends before the delegate is told, so that whatever the delegate opens does not
    // come up over it.
    if (isVisible())
        ImportUtilities::endSheet();
    if (m_delegate)
        m_delegate->csvUtilities(*this, registers());
}

mirvo::Decimal CSVUtilities::decimalNumberFromFormattedString(const QString &text)
{
    return decimalNumberFromCurrencyString(text);
}

void CSVUtilities::reloadItems()
{
    // The reader's problem list belongs to its latest pass, so the rows must be read before
    // showItems asks for the problems.
    m_items = m_reader.items(m_csvString);
    showItems();
}

QString CSVUtilities::displayText(const QVariant &value) const
{
    // The type is tested because QVariant does not turn a custom type into text by itself. Dates
    // lose their time of day and follow the default locale.
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>().toString();
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return QLocale().toString(value.toDateTime().date(), QLocale::ShortFormat);
    return value.toString();
}

void CSVUtilities::showItems()
{
    const QStringList order = importOrder();
    const QList<ImportTableColumn> columns = tableColumns();
    // clear() drops cells and headings but keeps the table's size, so both counts are set anew.
    m_itemsTable->clear();
    m_itemsTable->setColumnCount(int(order.size()));
    m_itemsTable->setRowCount(int(m_items.size()));
    for (int column = 0; column < order.size(); ++column) {
        // The order can be set from outside and be longer than the column list; such a column is
        // headed by its key.
        const QString title = column < columns.size() ? columns.at(column).title : order.at(column);
        m_itemsTable->setHorizontalHeaderItem(column, new QTableWidgetItem(title));
    }
    for (int row = 0; row < m_items.size(); ++row) {
        for (int column = 0; column < order.size(); ++column) {
            // A column without a key keeps its heading and place, but its cells stay empty.
            if (order.at(column).isEmpty())
                continue;
            auto *cell = new QTableWidgetItem(displayText(m_items.at(row).value(order.at(column))));
            if (order.at(column) == QLatin1String("amount"))
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_itemsTable->setItem(row, column, cell);
        }
    }

    const QVTImportProblems &problems = m_reader.problems();
    QStringList lines;
    // With seven problems, five are listed, then "and 2 more", under the heading "Rows left out:
    // 7", which counts them all.
    for (qsizetype i = 0; i < problems.size() && i < CSVUtilitiesDetail::kListedProblems; ++i) {
        const QVTImportProblem &problem = problems.at(i);
        const QString what = problem.code == QLatin1String("date") ? qvtLocalizedString(QStringLiteral("date"))
                                                                    : qvtLocalizedString(QStringLiteral("amount"));
        // The file's text goes in by the two-argument arg(), which replaces both places in one
        // pass, so a "%2" within that text is left as it stands.
        lines.append(problem.text.isEmpty()
                         ? qvtLocalizedString(QStringLiteral("Line %1: the %2 is missing")).arg(problem.line).arg(what)
                         : qvtLocalizedString(QStringLiteral("Line %1: the %2 “%3” does not read"))
                               .arg(problem.line)
                               .arg(what, problem.text));
    }
    if (problems.size() > CSVUtilitiesDetail::kListedProblems)
        lines.append(qvtLocalizedString(QStringLiteral("and %1 more"))
                         .arg(problems.size() - CSVUtilitiesDetail::kListedProblems));
    if (!problems.isEmpty())
        lines.prepend(qvtLocalizedString(QStringLiteral("Rows left out: %1")).arg(problems.size()));
    // Only a header (or nothing at all): there is nothing to continue with.
    const bool nothing = m_items.isEmpty();
    // Prepended last, so this sentence stands above the count of rows left out.
    if (nothing)
        lines.prepend(qvtLocalizedString(QStringLiteral("The file holds no transactions to import.")));
    if (auto *buttons = findChild<QDialogButtonBox *>())
        if (QPushButton *go = buttons->button(QDialogButtonBox::Ok))
            go->setEnabled(!nothing);
    m_problemsLabel->setText(lines.join(QLatin1Char('\n')));
    m_problemsLabel->setVisible(!lines.isEmpty());
}
