/*
 * Builds a sheet that edits one account's import settings: date formats for QIF and CSV, the CSV
 * separator and the CSV column order. setObjectControllerContent() hands in the record and loads
 * the controls; edits to formats, separator and order go into that record at once, and endSheet()
 * writes the columns again and saves. The user's pop-up choices are also kept in the user defaults
 * and restored when the sheet is built. Columns have two orders: m_columns follows the table's
 * logical indexes, while tableColumns() gives the order on the screen.
 */
#include "settings/ImportAttributes.h"

#include "QVTHelpSearch.h"

#include "settings/AccountImportAttributes.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTPrimaryAccount.h"
#include "support/QVTMBeep.h"

#include "archive/KeyedArchiver.h"
#include "archive/KeyedUnarchiver.h"
#include "defaults/UserDefaults.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QToolButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using mirvo::UserDefaults;

namespace ImportAttributesDetail {

// The formats the pop-ups offer, shown by their descriptions.
const char *const kOfferedFormats[] = {"%m/%d/%y", "%d/%m/%y", "%m/%d/%Y", "%d/%m/%Y", "%Y-%m-%d", "%d.%m.%Y", "%d.%m.%y"};

// Titles are listed in pop-up order, so a position in the list is also an index in the pop-up.
// selectEntryForFormat() depends on this, and on entryTags() keeping the same order.
QStringList entryTitles(const QComboBox *popup)
{
    QStringList titles;
    for (int i = 0; i < popup->count(); ++i)
        titles.append(popup->itemText(i));
    return titles;
}

QList<int> entryTags(const QComboBox *popup)
{
    QList<int> tags;
    for (int i = 0; i < popup->count(); ++i)
        tags.append(popup->itemData(i).toInt());
    return tags;
}

} // namespace ImportAttributesDetail

ImportAttributes::ImportAttributes(QWidget *parent)
    : ImportUtilities(parent)
    , m_sheetTitle(QStringLiteral("no title yet"))
    , m_doNotDeleteIdentifiers{QStringLiteral("payee"), QStringLiteral("amount"), QStringLiteral("memo"),
                               QStringLiteral("date")}
{
    // These four identifiers are the same ones as in m_doNotDeleteIdentifiers, so the default
    // columns cannot be removed.
    m_defaultColumns = {
        {QStringLiteral("date"), qvtLocalizedString(QStringLiteral("Date")), 90},
        {QStringLiteral("payee"), qvtLocalizedString(QStringLiteral("Payee")), 160},
        {QStringLiteral("amount"), qvtLocalizedString(QStringLiteral("Amount")), 90},
        {QStringLiteral("memo"), qvtLocalizedString(QStringLiteral("Memo")), 140},
    };
    // The window has to be built first, since it makes the table and the pop-ups that the
    // following calls fill.
    buildWindow();
    rebuildTable(m_defaultColumns);
    // The pop-ups start where the user left them last time.
    selectEntryFromDefaults(m_qifDatePopup, kQifPopupIndexKey, Kind::Qif);
    selectEntryFromDefaults(m_csvDatePopup, kCsvPopupIndexKey, Kind::Csv);
}

ImportAttributes::~ImportAttributes() = default;

void ImportAttributes::buildWindow()
{
    setObjectName(QStringLiteral("ImportAttributes"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("Importing Rules")));
    auto *layout = new QVBoxLayout(this);
    m_titleLabel = new QLabel(m_sheetTitle, this);
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    layout->addWidget(m_titleLabel);

    auto *form = new QFormLayout;
    // Makes one row for QIF or CSV. popup and field are references to the members, so the call
    // sets them; the slots capture kind instead, because the references end with the call.
    const auto datePopupRow = [this, form](const QString &label, QComboBox *&popup, QLineEdit *&field, Kind kind) {
        popup = new QComboBox(this);
        fillDatePopup(popup);
        field = new QLineEdit(this);
        field->setPlaceholderText(qvtLocalizedString(QStringLiteral("Date format, such as M/d/yy")));
        field->setVisible(false);
        auto *row = new QHBoxLayout;
        row->addWidget(popup);
        row->addWidget(field, 1);
        form->addRow(label, row);
        // activated is emitted for a choice by the user and not for setCurrentIndex(), so loading
        // a record does not overwrite the stored defaults.
        connect(popup, &QComboBox::activated, this, [this, kind] { userChoseDateEntry(kind); });
        // textEdited is not emitted by setText(), so filling the field from the record does not
        // write back into it.
        connect(field, &QLineEdit::textEdited, this, [this, kind](const QString &text) {
            if (m_record)
                setRecordFormat(kind, text);
        });
    };
    datePopupRow(qvtLocalizedString(QStringLiteral("QIF date format:")), m_qifDatePopup, m_qifCustomField, Kind::Qif);
    // The help button goes into the row added last, so this has to run before the CSV row is made,
    // while rowCount() - 1 still means the QIF row.
    if (auto *qifRow = qobject_cast<QHBoxLayout *>(form->itemAt(form->rowCount() - 1, QFormLayout::FieldRole)->layout())) {
        auto *dateHelp = new QToolButton(this);
        dateHelp->setObjectName(QStringLiteral("dateFormatHelpButton"));
        dateHelp->setText(QStringLiteral("?"));
        dateHelp->setToolTip(qvtLocalizedString(QStringLiteral("Help on QIF date formats")));
        connect(dateHelp, &QToolButton::clicked, this, &ImportAttributes::openImportSettingsHelp);
        qifRow->addWidget(dateHelp);
    }
    datePopupRow(qvtLocalizedString(QStringLiteral("CSV date format:")), m_csvDatePopup, m_csvCustomField, Kind::Csv);
    m_separatorField = new QLineEdit(this);
    m_separatorField->setMaximumWidth(60);
    form->addRow(qvtLocalizedString(QStringLiteral("CSV separator:")), m_separatorField);
    connect(m_separatorField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_record)
            m_record->setSeparatorString(text);
    });
    layout->addLayout(form);

    layout->addWidget(new QLabel(qvtLocalizedString(QStringLiteral("CSV column order (drag the headers):")), this));
    // Starts with three empty rows and no columns; rebuildTable() brings the columns.
    m_table = new QTableWidget(3, 0, this);
    m_table->setObjectName(QStringLiteral("csvImportOrderTableView"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectColumns);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->setMinimumHeight(110);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { tableViewDidDragTableColumn(); });
    // The logical index is also the index in m_columns. A new width stays there until
    // extractImportOrderFromTable() next runs, at the latest in endSheet().
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int width) {
        if (logical >= 0 && logical < m_columns.size())
            m_columns[logical].width = width;
    });
    layout->addWidget(m_table);

    auto *columnButtons = new QHBoxLayout;
    auto *addButton = new QPushButton(qvtLocalizedString(QStringLiteral("Add Column")), this);
    m_removeColumnButton = new QPushButton(qvtLocalizedString(QStringLiteral("Remove Column")), this);
    auto *revertButton = new QPushButton(qvtLocalizedString(QStringLiteral("Revert to Defaults")), this);
    connect(addButton, &QPushButton::clicked, this, &ImportAttributes::addTableColumn);
    connect(m_removeColumnButton, &QPushButton::clicked, this, &ImportAttributes::removeSelectedTableColumn);
    connect(revertButton, &QPushButton::clicked, this, &ImportAttributes::revertToDefaults);
    columnButtons->addWidget(addButton);
    columnButtons->addWidget(m_removeColumnButton);
    columnButtons->addStretch(1);
    columnButtons->addWidget(revertButton);
    layout->addLayout(columnButtons);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("helpButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ImportAttributes::endSheet);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &ImportAttributes::goToHelpSection);
    layout->addWidget(buttons);
    resize(560, 380);
}

void ImportAttributes::goToHelpSection()
{
    QVTHelpSearch::search(QStringLiteral("import settings"));
}

void ImportAttributes::openImportSettingsHelp()
{
    QVTHelpSearch::search(QStringLiteral("qif import date format"));
}

// Each offered format gets its own index as tag, because count() is read before the entry is
// added: the first of the seven gets 0, the last 6. Custom follows as the eighth entry with its
// own tag, which must differ from those numbers.
void ImportAttributes::fillDatePopup(QComboBox *popup)
{
    for (const char *format : ImportAttributesDetail::kOfferedFormats)
        popup->addItem(ImportUtilities::dateDescriptionForDateFormat(QString::fromLatin1(format)), popup->count());
    popup->addItem(qvtLocalizedString(QStringLiteral("Custom")), ImportDateFormatDescriptions::kCustomEntryTag);
}

void ImportAttributes::selectEntryFromDefaults(QComboBox *popup, const char *key, Kind kind)
{
    const QVariant stored = UserDefaults::standardUserDefaults().objectForKey(QString::fromLatin1(key));
    if (!stored.isValid())
        return;
    const int index = int(stored.toLongLong());
    // Custom was stored by its tag and not by its place, so its entry is looked up; other values
    // are the index itself.
    const int entry = index == ImportDateFormatDescriptions::kCustomEntryTag
        ? popup->findData(ImportDateFormatDescriptions::kCustomEntryTag)
        : index;
    // A value that points outside the eight entries is ignored, and the pop-up stays as it was.
    if (entry < 0 || entry >= popup->count())
        return;
    popup->setCurrentIndex(entry);
    // setCurrentIndex() does not run userChoseDateEntry(), so the custom field has to be shown or
    // hidden here.
    setHideCustomField(kind, popup->itemData(entry).toInt() != ImportDateFormatDescriptions::kCustomEntryTag);
}

void ImportAttributes::setSheetTitle(const QString &title)
{
    m_sheetTitle = title;
    m_titleLabel->setText(title);
}

void ImportAttributes::setHideCustomField(Kind kind, bool hide)
{
    (kind == Kind::Qif ? m_hideQIFCustomDateFormat : m_hideCSVCustomDateFormat) = hide;
    (kind == Kind::Qif ? m_qifCustomField : m_csvCustomField)->setVisible(!hide);
    // The shared flag is true just when both fields are hidden. With the QIF field hidden and the
    // CSV field shown it becomes false.
    setHideCustomDateFormat(m_hideQIFCustomDateFormat && m_hideCSVCustomDateFormat);
}

QString ImportAttributes::recordFormat(Kind kind) const
{
    if (!m_record)
        return {};
    return kind == Kind::Qif ? m_record->qifCustomDateFormat() : m_record->csvCustomDateFormat();
}

void ImportAttributes::setRecordFormat(Kind kind, const QString &format)
{
    if (!m_record)
        return;
    if (kind == Kind::Qif)
        m_record->setQifCustomDateFormat(format);
    else
        m_record->setCsvCustomDateFormat(format);
}

void ImportAttributes::userChoseDateEntry(Kind kind)
{
    QComboBox *popup = kind == Kind::Qif ? m_qifDatePopup : m_csvDatePopup;
    const int index = popup->currentIndex();
    const bool custom = popup->itemData(index).toInt() == ImportDateFormatDescriptions::kCustomEntryTag;
    // Stores the form selectEntryFromDefaults() expects: the tag for Custom, the index for the
    // rest, so choosing %d/%m/%y stores 1.
    UserDefaults::standardUserDefaults().setInteger(custom ? ImportDateFormatDescriptions::kCustomEntryTag : index,
                                                    QString::fromLatin1(kind == Kind::Qif ? kQifPopupIndexKey
                                                                                          : kCsvPopupIndexKey));
    datePopupChanged(kind);
}

void ImportAttributes::QIFDateFormatPopUpChanged()
{
    datePopupChanged(Kind::Qif);
}

void ImportAttributes::CSVDateFormatPopUpChanged()
{
    datePopupChanged(Kind::Csv);
}

// Brings the custom field and the record in line with the entry now shown. Without a record just
// the field's visibility changes, which revertToDefaults() makes use of.
void ImportAttributes::datePopupChanged(Kind kind)
{
    QComboBox *popup = kind == Kind::Qif ? m_qifDatePopup : m_csvDatePopup;
    const bool custom = popup->currentData().toInt() == ImportDateFormatDescriptions::kCustomEntryTag;
    setHideCustomField(kind, !custom);
    if (!m_record)
        return;
    if (custom) {
        // The user's own format starts from the commonest one; one already typed stays.
        if (recordFormat(kind).isEmpty())
            setRecordFormat(kind, ImportUtilities::dateFormatForDateDescription(
                                      ImportUtilities::dateDescriptionForDateFormat(QStringLiteral("%m/%d/%y"))));
    } else {
        // The title of an offered entry is a description of its format, so the format for the
        // record is worked out from that text.
        setRecordFormat(kind, ImportUtilities::dateFormatForDateDescription(popup->currentText()));
    }
    (kind == Kind::Qif ? m_qifCustomField : m_csvCustomField)->setText(recordFormat(kind));
}

void ImportAttributes::selectEntryForFormat(QComboBox *popup, Kind kind, const QString &format)
{
    // A stored pattern matches no title as it is; the entry that gives it
    // is the one to show, and a format of the user's own is the custom entry.
    const int entry = ImportDateFormatDescriptions::indexOfEntryForFormat(ImportAttributesDetail::entryTitles(popup),
                                                                         ImportAttributesDetail::entryTags(popup), format);
    // When no entry fits the format, the pop-up and the custom field stay as they are.
    if (entry < 0)
        return;
    popup->setCurrentIndex(entry);
    setHideCustomField(kind, popup->itemData(entry).toInt() != ImportDateFormatDescriptions::kCustomEntryTag);
}

// Loads a record into the controls, or detaches the sheet when given null. Detaching empties the
// text fields and disables the separator, but leaves the table and the pop-ups alone. m_record is
// set first because the methods called below read it.
void ImportAttributes::setObjectControllerContent(AccountImportAttributes *record)
{
    m_record = record;
    if (!record) {
        showRecordFields();
        return;
    }
    const QList<ImportTableColumn> stored = unarchivedTableColumns(record->tableColumns());
    // An empty list means that the record has no columns of its own. The defaults are then shown,
    // but not written into the record by this step.
    rebuildTable(stored.isEmpty() ? m_defaultColumns : stored);
    // An empty format is no choice, so the pop-up keeps the entry it has, such as the one restored
    // from the defaults.
    if (!record->qifCustomDateFormat().isEmpty())
        selectEntryForFormat(m_qifDatePopup, Kind::Qif, record->qifCustomDateFormat());
    if (!record->csvCustomDateFormat().isEmpty())
        selectEntryForFormat(m_csvDatePopup, Kind::Csv, record->csvCustomDateFormat());
    showRecordFields();
}

void ImportAttributes::showRecordFields()
{
    m_qifCustomField->setText(recordFormat(Kind::Qif));
    m_csvCustomField->setText(recordFormat(Kind::Csv));
    m_separatorField->setText(m_record ? m_record->separatorString() : QString());
    m_separatorField->setEnabled(m_record != nullptr);
}

// ---- columns -------------------------------------------------------------

void ImportAttributes::rebuildTable(const QList<ImportTableColumn> &columns)
{
    m_columns = columns;
    // Setting the widths below would otherwise emit sectionResized and run the slot that writes
    // into m_columns.
    const QSignalBlocker blockTable(m_table);
    const QSignalBlocker blockHeader(m_table->horizontalHeader());
    m_table->clearSelection();
    // Going down to no columns first makes the header forget any dragged order, so afterwards the
    // logical index, the place on the screen and the index in m_columns are the same.
    m_table->setColumnCount(0);
    m_table->setColumnCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        m_table->setHorizontalHeaderItem(i, new QTableWidgetItem(columns.at(i).title));
        m_table->setColumnWidth(i, columns.at(i).width);
    }
    // This method runs again for each new set of columns, and the unique connection keeps the slot
    // from being called several times for one change.
    if (m_table->selectionModel())
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ImportAttributes::tableSelectionChanged, Qt::UniqueConnection);
}

// Walks the header from left to right and looks up each logical index in m_columns. If amount is
// dragged to the front of date, payee, amount, memo, the logical indexes read 2, 0, 1, 3 and the
// result is amount, date, payee, memo.
QList<ImportTableColumn> ImportAttributes::tableColumns() const
{
    QList<ImportTableColumn> ordered;
    const QHeaderView *header = m_table->horizontalHeader();
    for (int visual = 0; visual < m_columns.size(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < m_columns.size())
            ordered.append(m_columns.at(logical));
    }
    return ordered;
}

// An added blank column has an empty identifier, which is not on the list, so it can be removed.
bool ImportAttributes::canDeleteTableColumn(const ImportTableColumn &column) const
{
    return !m_doNotDeleteIdentifiers.contains(column.identifier);
}

// tableIndex is a place on the screen, counted from the left, and not a logical index; a place
// outside the table gives false.
bool ImportAttributes::shouldSelectTableColumn(int tableIndex) const
{
    const QList<ImportTableColumn> columns = tableColumns();
    return tableIndex >= 0 && tableIndex < columns.size() && canDeleteTableColumn(columns.at(tableIndex));
}

void ImportAttributes::selectTableColumn(int tableIndex)
{
    if (!shouldSelectTableColumn(tableIndex)) {
        m_table->clearSelection();
        return;
    }
    // The table selects by logical index, so the place on the screen is translated first.
    m_table->selectColumn(m_table->horizontalHeader()->logicalIndex(tableIndex));
}

// Gives the place on the screen, which fits the order of tableColumns(), or -1 when no column is
// selected.
int ImportAttributes::selectedTableColumn() const
{
    const QModelIndexList selected = m_table->selectionModel() ? m_table->selectionModel()->selectedColumns()
                                                               : QModelIndexList();
    return selected.isEmpty() ? -1 : m_table->horizontalHeader()->visualIndex(selected.first().column());
}

void ImportAttributes::tableSelectionChanged()
{
    // Columns the import needs cannot be selected, so they cannot be removed.
    const QModelIndexList selected = m_table->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        const int logical = index.column();
        if (logical >= 0 && logical < m_columns.size() && !canDeleteTableColumn(m_columns.at(logical))) {
            // Clearing changes the selection again, and the blocker keeps that from calling this
            // slot a second time.
            const QSignalBlocker block(m_table->selectionModel());
            m_table->clearSelection();
            break;
        }
    }
}

void ImportAttributes::addTableColumn()
{
    // Starts from the order on the screen and not from m_columns, since the rebuild would
    // otherwise undo what the user has dragged.
    QList<ImportTableColumn> columns = tableColumns();
    // The empty identifier stands for a CSV column without a meaning for the import; it holds a
    // place so that the columns after it still line up.
    columns.append({QString(), qvtLocalizedString(QStringLiteral("Blank")), kBlankColumnWidth});
    rebuildTable(columns);
    extractImportOrderFromTable();
}

void ImportAttributes::removeSelectedTableColumn()
{
    const int selected = selectedTableColumn();
    QList<ImportTableColumn> columns = tableColumns();
    // The button can be pressed with nothing selected, which gives -1, so the range and the right
    // to delete are tested here before removeAt().
    if (selected < 0 || selected >= columns.size() || !canDeleteTableColumn(columns.at(selected))) {
        qvtmBeep();
        return;
    }
    // selected and columns both follow the order on the screen, so the index fits: with date,
    // payee, Blank, amount, memo and Blank selected, index 2 goes.
    columns.removeAt(selected);
    rebuildTable(columns);
    extractImportOrderFromTable();
}

void ImportAttributes::tableViewDidDragTableColumn()
{
    extractImportOrderFromTable();
}

// Turns the columns into maps of plain strings and numbers, which unarchivedTableColumns() reads
// back by the same three keys. A changed key here has to change there too.
QByteArray ImportAttributes::archivedTableColumns(const QList<ImportTableColumn> &columns)
{
    QVariantList archived;
    for (const ImportTableColumn &column : columns)
        archived.append(QVariantMap{{QStringLiteral("identifier"), column.identifier},
                                    {QStringLiteral("title"), column.title},
                                    {QStringLiteral("width"), column.width}});
    return mirvo::KeyedArchiver::archivedDataWithRootObject(archived);
}

QList<ImportTableColumn> ImportAttributes::unarchivedTableColumns(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    mirvo::Error error;
    // The outcome is judged by the list alone: a value that is no list becomes an empty one, and
    // setObjectControllerContent() then shows the default columns.
    const QVariantList archived =
        mirvo::KeyedUnarchiver::unarchive(data, mirvo::KeyedUnarchiver::propertyListClasses(), &error).toList();
    QList<ImportTableColumn> columns;
    for (const QVariant &entry : archived) {
        const QVariantMap map = entry.toMap();
        // An entry that is no map comes out empty here and is skipped, so it does not become a
        // column without title and width.
        if (map.isEmpty())
            continue;
        columns.append({map.value(QStringLiteral("identifier")).toString(), map.value(QStringLiteral("title")).toString(),
                        int(map.value(QStringLiteral("width")).toLongLong())});
    }
    return columns;
}

// Reads the order that extractImportOrderFromTable() stores. Empty identifiers are kept, so places
// still count: date, blank, amount gives three strings, with amount at index 2.
QStringList ImportAttributes::unarchivedImportOrder(const QByteArray &data)
{
    mirvo::Error error;
    const QVariantList archived =
        mirvo::KeyedUnarchiver::unarchive(data, mirvo::KeyedUnarchiver::propertyListClasses(), &error).toList();
    QStringList identifiers;
    for (const QVariant &identifier : archived)
        identifiers.append(identifier.toString());
    return identifiers;
}

void ImportAttributes::extractImportOrderFromTable()
{
    if (!m_record)
        return;
    // One order is stored in two forms: the full columns, from which this table is built again,
    // and the bare identifiers as the import order. Both come from the same list, so they agree.
    const QList<ImportTableColumn> columns = tableColumns();
    QVariantList order;
    for (const ImportTableColumn &column : columns)
        order.append(column.identifier);
    m_record->setTableColumns(archivedTableColumns(columns));
    m_record->setCsvImportOrder(mirvo::KeyedArchiver::archivedDataWithRootObject(order));
}

// ---- ending --------------------------------------------------------------

void ImportAttributes::saveAdditionalAttributes()
{
    if (m_record)
        m_record->saveAttributes();
}

void ImportAttributes::endSheet()
{
    // Resized widths may not have reached the record yet, so the columns are written before the
    // record is saved; closing comes last.
    extractImportOrderFromTable();
    saveAdditionalAttributes();
    ImportUtilities::endSheet();
}

void ImportAttributes::revertToDefaults()
{
    // Detaches the record first, so the pop-up changes below do not write formats into it.
    setObjectControllerContent(nullptr);
    AccountImportAttributes *record = AccountImportAttributes::recordForAccount(selectedAccount());
    if (record) {
        // Empty values mean no choice of its own: when the record is loaded again below, empty
        // columns bring back the default table.
        record->setTableColumns(QByteArray());
        record->setCsvCustomDateFormat(QString());
        record->setQifCustomDateFormat(QString());
    }
    m_qifDatePopup->setCurrentIndex(0);
    // setCurrentIndex() does not run the slot for a user's choice, so the change is applied by
    // hand. It hides the custom field, as the first entry is an offered format.
    QIFDateFormatPopUpChanged();
    m_csvDatePopup->setCurrentIndex(0);
    CSVDateFormatPopUpChanged();
    setObjectControllerContent(record);
    // Loading null leaves the table as it was, so without a record the default columns have to be
    // put back here.
    if (!record)
        rebuildTable(m_defaultColumns);
}
