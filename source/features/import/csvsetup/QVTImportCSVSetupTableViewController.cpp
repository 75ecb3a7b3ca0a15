/*
 * Shows CSV rows in a table whose header sections open menus, and turns the choices into one code
 * per column. A triggered item carries its column and code to popupChanged, which puts the choice
 * to the column set-up; only if that accepts does the header cell take the new title, which the
 * model then serves as header data. The same set-up decides which items are enabled each time a
 * menu is about to open. The view is built on demand, while the menus belong to the controller.
 */
#include "csvsetup/QVTImportCSVSetupTableViewController.h"

#include "csvsetup/QVTPopUpTableHeaderView.h"

#include "primary/QVTAccountModelErrors.h"

#include <QApplication>
#include <QHeaderView>
#include <QFontMetrics>
#include <QMenu>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace {

// Which column an item belongs to and which code it stands for.
constexpr char kColumnProperty[] = "qvtCSVColumn";

} // namespace

// The rows are held by reference, not copied, so the list must live as long as the model is read.
// The column count comes separately because rows may differ in length.
QVTImportCSVSetupTableModel::QVTImportCSVSetupTableModel(const QList<QStringList> &rows, int columnCount,
                                                         QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columnCount(columnCount)
{
}

int QVTImportCSVSetupTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so any valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QVTImportCSVSetupTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant QVTImportCSVSetupTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const QStringList &row = m_rows.at(index.row());
    // In a table of five columns, a row of three fields answers nothing for columns 3 and 4;
    // reading them would run past its end.
    if (index.column() >= row.size())
        return {};
    return row.at(index.column());
}

QVariant QVTImportCSVSetupTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without a cell get the base class's numbering. This also covers the time while the
    // view is being built, when the model is attached but the cells are not yet set.
    if (orientation != Qt::Horizontal || !m_header || section < 0 || section >= m_header->headerCells().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_header->headerCells().at(section).displayText();
    if (role == Qt::FontRole) {
        QFont font = QApplication::font("QSmallFont");
        font.setBold(true);
        return font;
    }
    // An empty answer leaves the header's own settings, such as its default alignment, in force.
    return {};
}

// The set-up reads the member, not the parameter, which has been moved from by then. This depends
// on the rows being declared before the set-up.
QVTImportCSVSetupTableViewController::QVTImportCSVSetupTableViewController(QList<QStringList> tableRows,
                                                                           QObject *parent)
    : QObject(parent), m_tableRows(std::move(tableRows)), m_setup(QVTCSVColumnSetup::forRows(m_tableRows))
{
}

QVTImportCSVSetupTableViewController::~QVTImportCSVSetupTableViewController()
{
    // The menus are made without a parent, so nothing else deletes them.
    qDeleteAll(m_menus);
    // The view may outlive this controller in its window; it must not read
    // the rows any more.
    if (m_tableView)
        m_tableView->setModel(nullptr);
}

QTableView *QVTImportCSVSetupTableViewController::view()
{
    if (!m_tableView)
        loadView();
    return m_tableView;
}

void QVTImportCSVSetupTableViewController::loadView()
{
    // Made without a parent, for the caller's layout to adopt. The guarded pointer turns null if
    // the window deletes the table first, which the destructor checks.
    m_tableView = new QTableView;
    m_tableView->setObjectName(QStringLiteral("csvSetupTableView"));
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setWordWrap(false);
    m_tableView->setShowGrid(true);
    // Every row is one line high: nothing measures 10,000 rows.
    QHeaderView *rows = m_tableView->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(m_tableView->fontMetrics().height() + 4);
    rows->hide();

    m_headerView = new QVTPopUpTableHeaderView(m_tableView);
    m_headerView->setObjectName(QStringLiteral("csvSetupHeaderView"));
    m_tableView->setHorizontalHeader(m_headerView);
    // The table is the model's parent, so the two go together.
    m_model = new QVTImportCSVSetupTableModel(m_tableRows, m_setup.columnCount(), m_tableView);
    m_model->setHeaderView(m_headerView);
    // Attached before the cells and widths are set: the header has no sections to resize until it
    // knows the model's columns.
    m_tableView->setModel(m_model);
    m_headerView->setSectionResizeMode(QHeaderView::Interactive);
    m_headerView->setDefaultSectionSize(110);
    m_headerView->setMinimumSectionSize(40);

    QList<QVTTableHeaderPopUpButtonCell> cells;
    // Cells and menus are filled in step, because the header looks both up by the same column
    // index.
    for (int column = 0; column < m_setup.columnCount(); ++column) {
        QVTTableHeaderPopUpButtonCell cell;
        cell.setTitle(qvtLocalizedString(QVTCSVColumnSetup::titleForCode(QVTCSVColumnSetup::DontImport)));
        cells.append(cell);
        m_menus.append(makeColumnMenu(column));
    }
    m_headerView->setHeaderCells(cells, m_menus);
    fitColumnsToTheirTexts();
}

void QVTImportCSVSetupTableViewController::fitColumnsToTheirTexts()
{
    // Each column as wide as the longest title its menu can give it and the
    // texts of its first rows, so that neither is cut ("Nicht importieren").
    QFont bold = m_headerView->font();
    bold.setBold(true);
    const QFontMetrics titles(bold);
    int titleWidth = 0;
    for (int code = 0; code < QVTCSVColumnSetup::kCodeCount; ++code)
        titleWidth = std::max(titleWidth, titles.horizontalAdvance(qvtLocalizedString(QVTCSVColumnSetup::titleForCode(code))));
    const QFontMetrics cells(m_tableView->font());
    // Measuring stops after 200 rows, so opening a large file costs no more here than a small one.
    // A longer text further down may be cut.
    const qsizetype measured = std::min<qsizetype>(m_tableRows.size(), 200);
    const int cellMargin = 2 * m_tableView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tableView) + 8;
    for (int column = 0; column < m_setup.columnCount(); ++column) {
        int width = titleWidth + 30;
        for (qsizetype row = 0; row < measured; ++row) {
            const QStringList &fields = m_tableRows.at(row);
            if (column < fields.size())
                width = std::max(width, cells.horizontalAdvance(fields.at(column)) + cellMargin);
        }
        // With titles up to 100 wide, a column starts at 130. A field that needs 314 with its
        // margin widens it to 314, and one that needs 614 is held at 420.
        m_headerView->resizeSection(column, std::min(width, 420));
    }
}

QMenu *QVTImportCSVSetupTableViewController::makeColumnMenu(int column)
{
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("csvColumnMenu%1").arg(column));
    QFont small = menu->font();
    // A font sized in pixels reports a point size of -1; the lower bound keeps the size valid as
    // well as readable.
    small.setPointSizeF(std::max(7.0, QApplication::font("QSmallFont").pointSizeF()));
    menu->setFont(small);
    // Each item carries its own column and code, so one handler serves all the menus. With the
    // controller as the receiver, the connections end when it does.
    const auto addItem = [this, menu, column](int code) {
        QAction *item = menu->addAction(qvtLocalizedString(QVTCSVColumnSetup::titleForCode(code)));
        item->setData(code);
        item->setProperty(kColumnProperty, column);
        connect(item, &QAction::triggered, this, [this, item] { popupChanged(item); });
    };
    addItem(QVTCSVColumnSetup::DontImport);
    menu->addSeparator();
    // Relies on the codes from Date up to the count having no gaps.
    for (int code = QVTCSVColumnSetup::Date; code < QVTCSVColumnSetup::kCodeCount; ++code)
        addItem(code);
    // Enabled by what every column holds at the moment the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    return menu;
}

void QVTImportCSVSetupTableViewController::validateMenu(QMenu *menu) const
{
    // Separators carry no code to ask about.
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            item->setEnabled(validateMenuItem(item));
}

// Only the code is asked about, not the item's column. A null item cannot be chosen.
bool QVTImportCSVSetupTableViewController::validateMenuItem(const QAction *item) const
{
    return item && m_setup.isCodeEnabled(item->data().toInt());
}

void QVTImportCSVSetupTableViewController::popupChanged(QAction *item)
{
    if (!item)
        return;
    const int column = item->property(kColumnProperty).toInt();
    const int code = item->data().toInt();
    // A refused choice leaves the title alone, so the header keeps agreeing with the stored codes.
    if (!m_setup.choose(column, code))
        return;
    // The code's own title: the item's text may carry the menu's mnemonic.
    if (m_headerView)
        m_headerView->setHeaderCellTitle(column, qvtLocalizedString(QVTCSVColumnSetup::titleForCode(code)));
}
