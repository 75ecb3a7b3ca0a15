/*
 * Builds the tree behind the source list and serves it to Qt's item views. A reload puts the fixed
 * sections under an invisible root, and the rows of a section or group are made only when index()
 * or rowCount() first asks for them. Each index carries a bare pointer to its item, so the indexes
 * and item pointers handed out before a reload are dead after it. Items hold copies of titles,
 * images and balances; balances are refreshed in place, other changes made elsewhere need a
 * reload. Drops of transactions, receipt files and accounts are judged in canDropMimeData, which
 * dropMimeData asks again before it acts.
 */
#include "QVTMainSourceListModel.h"

#include "QVTUserInteraction.h"
#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "primary/QVTWebsiteInfoPackage.h"
#include "calculations/QVTListedBalance.h"

#include "archive/KeyedArchiver.h"
#include "base/QVTFNumberFormatter.h"
#include "archive/KeyedUnarchiver.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTModelImages.h"
#include "transformers/QVTValueTransformer.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTUndoStepName.h"
#include "receipts/QVTNeatReceipts.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QUrl>

using namespace mirvo;

namespace {

// Accounts' role among the source list's rows: source accounts, not smart or group ones.
constexpr qint32 kSourceListSourceAccountRole = 1;

// Only files on this machine can be receipts.
QStringList localFilePathsOfDrop(const QMimeData *data)
{
    // The data is dereferenced unchecked, so callers test it for null first. The order of the
    // files is kept and other URLs are left out, so the result can be empty.
    QStringList paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

// The row style in the user defaults; the constructor registers 1 as its default and listStyle()
// reads it.
constexpr auto kListStyleKey = "QVTAccountsSelectionListCellStyle";

// The tile is a 28-pixel rounded square with a 2-pixel margin inside 32 by 32. An empty name gives
// a tile without a letter.
QImage tileImage(const QString &name, const QColor &colour)
{
    // Rows without artwork draw a tinted tile; the name's first letter
    // keeps the tiles apart.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the margin and the corners would show garbage without
    // this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    // Text is drawn with the pen, which was switched off above to keep the tile free of an
    // outline.
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, name.left(1).toUpper());
    return image;
}

// A fixed row of the Manage section. The title is translated when the row is made, the identifier
// is not, so a row keeps the same id in every language.
struct ManagedEntry
{
    const char *identifier;
    const char *title;
    QVTSourceListItemKind kind;
    const char *imageName;
};

// The table's order is the order of the rows. Identifier and title may differ: the row with the id
// "Payees" reads "Transaction Templates", so look rows up by identifier and not by the shown text.
constexpr ManagedEntry kManagedEntries[] = {
    {"Categories", "Categories", QVTSourceListItemKind::Categories, "categories"},
    {"Securities", "Securities", QVTSourceListItemKind::Securities, "investments"},
    {"Payees", "Transaction Templates", QVTSourceListItemKind::TransactionTemplates, "manage_transaction_templates"},
    {"Scheduled Transactions", "Scheduled Transactions", QVTSourceListItemKind::ScheduledTransactions,
     "manage_scheduled_transactions"},
    {"Smart Import Rules", "Import Rules", QVTSourceListItemKind::ImportRules, "manage_import_rules"},
    {"Sync Settings", "Sync Settings", QVTSourceListItemKind::SyncSettings, "manage_sync_settings"},
};

// A top-level heading; its type decides in loadChildren where its rows come from.
struct SectionEntry
{
    const char *title;
    const char *uniqueId;
    QVTSourceListSectionType type;
};

// Sections appear in this order, so with a package set Accounts is row 0 and Manage is row 4 under
// the root.
constexpr SectionEntry kSections[] = {
    {"ACCOUNTS", "Account Section", QVTSourceListSectionType::Accounts},
    {"WEBSITES", "Websites Section", QVTSourceListSectionType::Websites},
    {"REPORTS", "Reports Section", QVTSourceListSectionType::Reports},
    {"BUDGETS", "Budgets Section", QVTSourceListSectionType::Budgets},
    {"MANAGE", "Manage Section", QVTSourceListSectionType::Manage},
};

} // namespace

// With no package yet, buildSections makes just the bare root, which itemForIndex needs for an
// invalid index.
QVTMainSourceListModel::QVTMainSourceListModel(QObject *parent) : QAbstractItemModel(parent)
{
    UserDefaults::standardUserDefaults().registerDefaults({{QString::fromLatin1(kListStyleKey), 1}});
    buildSections();
}

QVTMainSourceListModel::~QVTMainSourceListModel() = default;

int QVTMainSourceListModel::listStyle()
{
    // Read for every painted row and size hint: the constructor has
    // registered the default, so this only reads.
    return int(UserDefaults::standardUserDefaults().integerForKey(QString::fromLatin1(kListStyleKey)));
}

void QVTMainSourceListModel::setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package)
{
    // Setting the same package again must not reset the model, since a reset makes views drop
    // their selection and expanded rows.
    if (m_package == package)
        return;
    m_package = package;
    reload();
}

void QVTMainSourceListModel::reload()
{
    // The reset has to begin before buildSections frees the old items, because indexes held by the
    // views still point at them.
    beginResetModel();
    buildSections();
    endResetModel();
}

void QVTMainSourceListModel::buildSections()
{
    // Replacing the root destroys the whole previous tree, as each item owns its children.
    m_root = std::make_unique<QVTSourceListItem>();
    // The root's children are the sections added below, so loadChildren must leave it alone.
    m_root->childrenLoaded = true;
    if (!m_package)
        return; // a locked or detached document shows nothing
    for (const SectionEntry &entry : kSections) {
        auto section = std::make_unique<QVTSourceListItem>();
        section->kind = QVTSourceListItemKind::Heading;
        section->sectionType = entry.type;
        section->title = qvtLocalizedString(QString::fromLatin1(entry.title));
        section->uniqueId = QString::fromLatin1(entry.uniqueId);
        section->canExpand = true;
        // The link back to the parent is what parent() and indexForItem() climb by; an item
        // without one gets an invalid index.
        section->parent = m_root.get();
        m_root->children.push_back(std::move(section));
    }
}

// Makes one row without its children; a nested group is filled when the view asks for its rows.
// Name, image and balance are copied as they are now.
std::unique_ptr<QVTSourceListItem> QVTMainSourceListModel::makeAccountItem(QVTPrimaryAccount *account,
                                                                           QVTSourceListItem *parent) const
{
    auto item = std::make_unique<QVTSourceListItem>();
    item->kind = QVTSourceListItemKind::Account;
    // A bare pointer that data(), flags() and refreshBalances() dereference, so the account has to
    // outlive this row.
    item->account = account;
    item->uniqueId = account->uniqueID();
    item->title = account->name();
    item->image = account->image();
    if (item->image.isNull()) {
        // The fallback tile tells the kinds apart by colour: brown for a group, purple for a smart
        // account, green for the rest.
        const QColor colour = dynamic_cast<QVTGroupAccount *>(account)   ? QColor(0x8a, 0x6d, 0x3b)
                              : dynamic_cast<QVTSmartAccount *>(account) ? QColor(0x7a, 0x4f, 0x9a)
                                                                         : QColor(0x3d, 0x7f, 0x5a);
        item->image = tileImage(account->name(), colour);
    }
    item->parent = parent;
    if (dynamic_cast<QVTGroupAccount *>(account)) {
        item->typeName = qvtLocalizedString(QStringLiteral("account group"));
        item->deleteText = qvtLocalizedString(QStringLiteral("This action will also delete all accounts inside the group."));
        item->canExpand = true;
    } else if (dynamic_cast<QVTSmartAccount *>(account)) {
        item->typeName = qvtLocalizedString(QStringLiteral("smart account"));
    } else {
        item->typeName = qvtLocalizedString(QStringLiteral("account"));
    }
    ShownBalance balance = shownBalance(m_package.get(), account);
    item->subtitle = std::move(balance.text);
    item->subtitleColour = balance.colour;
    item->subtitleNote = std::move(balance.note);
    return item;
}

// Fills an item once, on first request. No insert signals are sent, because index() and rowCount()
// both call this before they answer, so a view never sees the item without its rows.
void QVTMainSourceListModel::loadChildren(QVTSourceListItem *item) const
{
    if (item->childrenLoaded)
        return;
    // Set before the checks below, so each early return counts as loaded too: an item asked for
    // while there is no object context stays empty until the next reload.
    item->childrenLoaded = true;
    if (!m_package || !m_package->managedObjectContext())
        return;
    QList<QVTPrimaryAccount *> accounts;
    if (item->kind == QVTSourceListItemKind::Heading) {
        switch (item->sectionType) {
        case QVTSourceListSectionType::Accounts:
            // Accounts only picks the list here and shares the loop at the end with groups; the
            // other sections make their own rows and return.
            accounts = m_package->orderedActiveTopLevelPrimaryAccounts();
            break;
        case QVTSourceListSectionType::Manage:
            for (const ManagedEntry &entry : kManagedEntries) {
                auto child = std::make_unique<QVTSourceListItem>();
                child->kind = entry.kind;
                child->uniqueId = QString::fromLatin1(entry.identifier);
                child->title = qvtLocalizedString(QString::fromLatin1(entry.title));
                child->image = QVTModelImages::image(QString::fromLatin1(entry.imageName));
                if (child->image.isNull())
                    child->image = tileImage(child->title, QColor(0x6c, 0x7f, 0x96));
                child->parent = item;
                item->children.push_back(std::move(child));
            }
            return;
        case QVTSourceListSectionType::Websites:
            loadWebsites(item);
            return;
        case QVTSourceListSectionType::Reports:
            loadReports(item);
            return;
        case QVTSourceListSectionType::Budgets:
            loadBudgets(item);
            return;
        }
    } else if (auto *group = dynamic_cast<QVTGroupAccount *>(item->account)) {
        // Hidden accounts get no row. An item that is neither a heading nor a group fails the cast
        // above and ends up with no children.
        for (QVTPrimaryAccount *child : group->orderedChildAccounts())
            if (!child->isHidden())
                accounts.append(child);
    }
    for (QVTPrimaryAccount *account : accounts)
        item->children.push_back(makeAccountItem(account, item));
}

void QVTMainSourceListModel::loadReports(QVTSourceListItem *section) const
{
    // The document's reports by name, as the reports feature keeps them.
    QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*m_package);
    // The section then stays in the list, empty, and is not asked again before a reload.
    if (!reports)
        return;
    for (QVTReport *report : reports->orderedReports()) {
        auto item = std::make_unique<QVTSourceListItem>();
        item->kind = QVTSourceListItemKind::Report;
        item->report = report;
        item->uniqueId = report->uniqueID();
        item->title = report->name();
        // The kind of report is the second line, which data() offers in two-line style only.
        item->subtitle = QVTReport::displayNameForReportType(report->reportType());
        item->typeName = qvtLocalizedString(QStringLiteral("report"));
        item->deleteText = qvtLocalizedString(QStringLiteral("You can undo this with Edit > Undo."));
        item->image = report->image();
        if (item->image.isNull())
            item->image = tileImage(report->name(), QColor(0x2f, 0x6f, 0xa8));
        item->parent = section;
        section->children.push_back(std::move(item));
    }
}

// Budget rows get no subtitle and, unlike accounts, no second line in either style.
void QVTMainSourceListModel::loadBudgets(QVTSourceListItem *section) const
{
    // The document's budgets by name, as the budget feature keeps them.
    QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*m_package);
    if (!budgets)
        return;
    for (QVTBudget *budget : budgets->orderedBudgets()) {
        auto item = std::make_unique<QVTSourceListItem>();
        item->kind = QVTSourceListItemKind::Budget;
        item->budget = budget;
        item->uniqueId = budget->uniqueID();
        item->title = budget->name();
        item->typeName = qvtLocalizedString(QStringLiteral("Budget"));
        // One picture serves all budgets; the tinted tile with the budget's letter stands in only
        // when that picture is missing.
        item->image = QVTBudget::imageForBudget();
        if (item->image.isNull())
            item->image = tileImage(budget->name(), QColor(0x3c, 0x8d, 0x5a));
        item->parent = section;
        section->children.push_back(std::move(item));
    }
}

void QVTMainSourceListModel::loadWebsites(QVTSourceListItem *section) const
{
    // The sites the accounts' addresses give, in the feature's list order.
    QVTWebsiteInfoFeaturePackage *sites = qvtWebsiteInfoPackage(m_package.get());
    if (!sites)
        return;
    for (const auto &info : sites->websiteInfos()) {
        auto item = std::make_unique<QVTSourceListItem>();
        item->kind = QVTSourceListItemKind::Website;
        item->websiteURL = info->websiteURL();
        // The address text doubles as the row's id, so two sites with the same text could not be
        // told apart by id.
        item->uniqueId = info->websiteURLText();
        item->title = info->name();
        item->subtitle = info->subtitle();
        item->typeName = qvtLocalizedString(QStringLiteral("website"));
        // There is no fallback tile here; a null image makes data() return an empty decoration.
        item->image = info->image();
        item->parent = section;
        section->children.push_back(std::move(item));
    }
}

// Gives text, colour and note of an account's balance in one go. Without a balance all three are
// empty, and the invalid colour leaves the view its own text colour.
QVTMainSourceListModel::ShownBalance QVTMainSourceListModel::shownBalance(QVTAccountsPackage *package,
                                                                          QVTPrimaryAccount *account)
{
    const auto balance = QVTListedBalance::of(package, account);
    if (!balance)
        return {};
    ShownBalance shown{balance->text(), {}, balance->missingRates.note()};
    // Looked up once and kept, even when the answer is null, so the transformer must be registered
    // before the first balance is shown.
    static const QVTValueTransformer *colours =
        QVTValueTransformer::valueTransformerForName(QStringLiteral("AccountBalanceColorTransformer"));
    if (!colours)
        return shown;
    // Group and smart accounts are not asked for their include-in-totals setting; they are passed
    // on as included and not regular.
    const bool regular = !dynamic_cast<QVTGroupAccount *>(account) && !dynamic_cast<QVTSmartAccount *>(account);
    const QVariantMap row{{QStringLiteral("balance"), QVariant::fromValue(balance->value)},
                          {QStringLiteral("includeInTotal"), regular ? account->includeInAccountTotals() : true},
                          {QStringLiteral("regularEditableAccount"), regular}};
    shown.colour = colours->transformedValue(row).value<QColor>();
    return shown;
}

// Works out the whole balance and keeps the text only, so asking for text and colour separately
// does the work twice.
QString QVTMainSourceListModel::balanceText(QVTAccountsPackage *package, QVTPrimaryAccount *account)
{
    return shownBalance(package, account).text;
}

QColor QVTMainSourceListModel::balanceColour(QVTAccountsPackage *package, QVTPrimaryAccount *account)
{
    return shownBalance(package, account).colour;
}

// Updates rows without a reset, so indexes, selection and expanded rows survive.
void QVTMainSourceListModel::refreshBalances()
{
    refreshBalances(m_root.get());
}

// Walks the children already made and never loads any; a group not yet opened gets current
// balances when makeAccountItem builds its rows.
void QVTMainSourceListModel::refreshBalances(QVTSourceListItem *item)
{
    for (size_t row = 0; row < item->children.size(); ++row) {
        QVTSourceListItem *child = item->children[row].get();
        if (child->account) {
            ShownBalance balance = shownBalance(m_package.get(), child->account);
            // All three parts are compared, since the note or the colour can change while the text
            // stays the same. Unchanged rows send no signal and are not repainted.
            if (balance.text != child->subtitle || balance.colour != child->subtitleColour
                || balance.note != child->subtitleNote) {
                child->subtitle = std::move(balance.text);
                child->subtitleColour = balance.colour;
                child->subtitleNote = std::move(balance.note);
                // The row is known here; indexForItem would search the siblings for it.
                const QModelIndex index = createIndex(int(row), 0, child);
                // The roles named are the ones data() answers from the three fields just set.
                emit dataChanged(index, index, {SubtitleRole, Qt::ForegroundRole, Qt::ToolTipRole});
            }
        }
        refreshBalances(child);
    }
}

// An invalid index means the root, as Qt uses it for the parent of top-level rows. Callers for
// which it should mean "no row" have to test isValid() themselves, as data() and receiptTarget()
// do.
QVTSourceListItem *QVTMainSourceListModel::itemForIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return m_root.get();
    return static_cast<QVTSourceListItem *>(index.internalPointer());
}

// The root has no index of its own, so a section's parent comes out invalid, which is how Qt marks
// a top-level row.
QModelIndex QVTMainSourceListModel::indexForItem(const QVTSourceListItem *item) const
{
    if (!item || item == m_root.get() || !item->parent)
        return {};
    return createIndex(item->row(), 0, const_cast<QVTSourceListItem *>(item));
}

// Null while no package is set, since the root then has no sections; sectionIndex() turns that
// into an invalid index.
QVTSourceListItem *QVTMainSourceListModel::section(QVTSourceListSectionType type) const
{
    if (!m_root)
        return nullptr;
    for (auto &child : m_root->children)
        if (child->sectionType == type)
            return child.get();
    return nullptr;
}

QModelIndex QVTMainSourceListModel::sectionIndex(QVTSourceListSectionType type) const
{
    return indexForItem(section(type));
}

QModelIndex QVTMainSourceListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    QVTSourceListItem *item = itemForIndex(parent);
    // Must come before the range check: a section that was never opened has no children yet, and
    // even row 0 would be refused.
    loadChildren(item);
    if (row >= int(item->children.size()))
        return {};
    return createIndex(row, 0, item->children[size_t(row)].get());
}

// For an account directly under the Accounts heading this gives the heading's index, row 0; for
// the heading itself it gives an invalid index.
QModelIndex QVTMainSourceListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexForItem(itemForIndex(child)->parent);
}

int QVTMainSourceListModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    QVTSourceListItem *item = itemForIndex(parent);
    loadChildren(item);
    return int(item->children.size());
}

int QVTMainSourceListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

// Answers without loading anything, so drawing the expand arrow of a closed group does not build
// its rows.
bool QVTMainSourceListModel::hasChildren(const QModelIndex &parent) const
{
    QVTSourceListItem *item = itemForIndex(parent);
    // An empty section or group still shows as one that opens.
    return item == m_root.get() || item->canExpand;
}

QVariant QVTMainSourceListModel::data(const QModelIndex &index, int role) const
{
    // Without this test an invalid index would be answered with the root's data.
    const QVTSourceListItem *item = index.isValid() ? itemForIndex(index) : nullptr;
    if (!item)
        return {};
    const bool modelItem = item->account != nullptr;
    // Web sites and reports carry a second line (address, kind of report)
    // that shows in two-line rows only.
    const bool twoLineItem = item->kind == QVTSourceListItemKind::Website || item->kind == QVTSourceListItemKind::Report;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return item->title;
    case Qt::DecorationRole:
        return item->image.isNull() ? QVariant() : QVariant(item->image);
    case ItemRole:
        // The pointer is good until the next reload; keep the unique id to find a row again later.
        return QVariant::fromValue(static_cast<void *>(const_cast<QVTSourceListItem *>(item)));
    case Qt::ForegroundRole:
        // Only account rows are given a colour; the others leave it to the view.
        return item->subtitleColour.isValid() ? QVariant(item->subtitleColour) : QVariant();
    case SubtitleRole:
        return item->subtitle;
    case Qt::ToolTipRole:
        return item->subtitleNote.isEmpty() ? QVariant() : QVariant(item->subtitleNote);
    case ShowsSubtitleRole:
        // Accounts offer their balance in each style, web sites and reports their second line in
        // style 1 only.
        return modelItem || (twoLineItem && listStyle() == 1);
    case StyleRole:
        // Rows without a second line, such as headings, budgets and the Manage rows, report style
        // 0 whatever the user chose. The size hint below uses the same rule for rows other than
        // headings, so change both together.
        return modelItem || twoLineItem ? listStyle() : 0;
    case UniqueIdRole:
        return item->uniqueId;
    case Qt::SizeHintRole:
        if (item->kind == QVTSourceListItemKind::Heading)
            return QSize(-1, 22);
        return QSize(-1, heightForStyle(modelItem || twoLineItem ? listStyle() : 0));
    default:
        return {};
    }
}

bool QVTMainSourceListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    QVTSourceListItem *item = itemForIndex(index);
    // A budget is renamed in its editor, never in place.
    if (role == Qt::EditRole && item && item->kind == QVTSourceListItemKind::Budget) {
        QVTUserInteraction::current().beep();
        return false;
    }
    // Also catches an invalid index, which gives the root, an item without an account.
    if (role != Qt::EditRole || !item || !item->account)
        return false;
    QString name = value.toString();
    Error error;
    // The name goes in by pointer, so whatever validation leaves there is what gets stored and
    // shown. A refused name changes nothing and is reported by signal.
    if (!item->account->validateName(&name, &error)) {
        emit renameFailed(error.localizedDescription());
        return false;
    }
    item->account->setName(name);
    // The row's title is a copy and would show the old name until a reload.
    item->title = name;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags QVTMainSourceListModel::flags(const QModelIndex &index) const
{
    const QVTSourceListItem *item = itemForIndex(index);
    // The empty area counts as a possible drop target, but canDropMimeData turns down an invalid
    // parent.
    if (!index.isValid() || !item)
        return Qt::ItemIsDropEnabled;
    // Headings cannot be selected. All of them are flagged for drops; canDropMimeData then accepts
    // only the Accounts heading.
    if (item->kind == QVTSourceListItemKind::Heading)
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (item->account)
        flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    // Groups take accounts; source accounts take receipts; the templates
    // and the schedules take transactions.
    if (item->isGroup() || (item->account && item->account->accountRole() == kSourceListSourceAccountRole)
        || takesDroppedTransactions(item))
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

// The formats the list accepts. Its own drags carry just the first.
QStringList QVTMainSourceListModel::mimeTypes() const
{
    return {QString::fromLatin1(PrimaryAccountIdPasteBoardType), QString::fromLatin1(kQVTDehydratedTransactionPboardType),
            QStringLiteral("text/uri-list")};
}

// Drags carry account ids, not pointers; dropMimeData looks each one up in its package again. Rows
// without an account are left out of a mixed selection.
QMimeData *QVTMainSourceListModel::mimeData(const QModelIndexList &indexes) const
{
    QVariantList ids;
    for (const QModelIndex &index : indexes)
        if (const QVTSourceListItem *item = itemForIndex(index); index.isValid() && item->account)
            ids.append(item->account->uniqueID());
    if (ids.isEmpty())
        return nullptr; // nothing that can move: no drag
    Error error;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(ids, &error);
    if (archive.isEmpty())
        return nullptr;
    // Ownership passes to the caller, as Qt expects of mimeData().
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(PrimaryAccountIdPasteBoardType), archive);
    return data;
}

// Reads back what mimeData() wrote. Unarchiving is limited to arrays and strings, and anything
// that is not a list of strings yields no ids, which canDropMimeData treats as a refusal.
QStringList QVTMainSourceListModel::droppedAccountIds(const QMimeData *data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(PrimaryAccountIdPasteBoardType)))
        return {};
    Error error;
    const QVariant root =
        KeyedUnarchiver::unarchive(data->data(QString::fromLatin1(PrimaryAccountIdPasteBoardType)), {QStringLiteral("NSArray"), QStringLiteral("NSString")}, &error);
    QStringList ids;
    for (const QVariant &id : root.toList())
        if (id.typeId() == QMetaType::QString)
            ids.append(id.toString());
    return ids;
}

// Dereferences the package unchecked, so call it only after canDropMimeData has agreed, as that
// requires one.
bool QVTMainSourceListModel::dropTransactions(const QByteArray &data, QVTSourceListItemKind target)
{
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*m_package);
    if (!templates || data.isEmpty())
        return false;
    // Onto the schedules each transaction becomes a monthly schedule of its
    // account; onto the templates a memorized transaction.
    using Become = QVTTransactionTemplateFeaturePackage::TransactionsBecome;
    const Become become = target == QVTSourceListItemKind::ScheduledTransactions ? Become::ScheduledTransactions
                                                                                 : Become::MemorizedTransactions;
    Error error;
    // Some transactions can succeed although an error is set. With two made and an error, the undo
    // step is named for the two, the error is signalled and the drop still returns false.
    const qsizetype made = templates->savedTransactionTemplatesFromDehyratedTransactionPasteboardData(data, become, &error).size();
    if (made > 0)
        qvtNameUndoStep(m_package->managedObjectContext(),
                        become == Become::ScheduledTransactions ? "Make Scheduled Transactions" : "Memorize Transactions");
    if (error)
        emit dropFailed(error);
    return made > 0 && !error;
}

// The account that would take the dropped files, or null. Both drop methods use it, so they agree
// on what is accepted. The caller makes sure that data is not null.
QVTPrimaryAccount *QVTMainSourceListModel::receiptTarget(const QMimeData *data, const QModelIndex &parent) const
{
    const QVTSourceListItem *target = parent.isValid() ? itemForIndex(parent) : nullptr;
    auto *account = target ? dynamic_cast<QVTPrimaryAccount *>(target->account) : nullptr;
    if (!m_package || !account || account->accountRole() != kSourceListSourceAccountRole)
        return nullptr;
    return QVTNeatReceipts::validNeatReceiptsFilePaths(localFilePathsOfDrop(data)) ? account : nullptr;
}

bool QVTMainSourceListModel::takesDroppedTransactions(const QVTSourceListItem *item)
{
    return item
        && (item->kind == QVTSourceListItemKind::TransactionTemplates
            || item->kind == QVTSourceListItemKind::ScheduledTransactions);
}

// Formats are tried in a fixed order: transactions, then files, then accounts. Row and column are
// ignored; only the parent decides.
bool QVTMainSourceListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                             const QModelIndex &parent) const
{
    // Transactions dragged from a register are copied into templates.
    if (data && data->hasFormat(QString::fromLatin1(kQVTDehydratedTransactionPboardType))
        && takesDroppedTransactions(parent.isValid() ? itemForIndex(parent) : nullptr))
        return m_package != nullptr;
    // Data with URLs is settled here and never reaches the account rules below.
    if (data && data->hasUrls())
        return receiptTarget(data, parent) != nullptr;
    // The move action is required for accounts alone; transactions and files were accepted above
    // under any action.
    if (action != Qt::MoveAction || !m_package || !parent.isValid())
        return false;
    const QVTSourceListItem *target = itemForIndex(parent);
    // Dropping on this heading takes accounts out of their groups to the top level.
    const bool ontoSection =
        target->kind == QVTSourceListItemKind::Heading && target->sectionType == QVTSourceListSectionType::Accounts;
    if (!ontoSection && !target->isGroup())
        return false;
    const QStringList ids = droppedAccountIds(data);
    if (ids.isEmpty())
        return false;
    // A group never goes inside itself or a group below it.
    auto *targetGroup = dynamic_cast<QVTGroupAccount *>(target->account);
    // With group B inside group A, dragging A onto B climbs from B to its parent A, finds the
    // dragged group and refuses. One such id refuses the whole drop. A group dropped on itself
    // passes here and is skipped by dropMimeData.
    for (const QString &id : ids) {
        auto *dragged = dynamic_cast<QVTGroupAccount *>(m_package->primaryAccountForId(id));
        if (!dragged || !targetGroup || dragged == targetGroup)
            continue;
        for (QVTGroupAccount *above = targetGroup->parentGroup(); above; above = above->parentGroup())
            if (above == dragged)
                return false;
    }
    return true;
}

bool QVTMainSourceListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                          const QModelIndex &parent)
{
    // From here on the package is set, the parent is valid and the data is of an accepted kind,
    // which the code below relies on.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (const QVTSourceListItem *target = itemForIndex(parent); takesDroppedTransactions(target))
        return dropTransactions(data->data(QString::fromLatin1(kQVTDehydratedTransactionPboardType)), target->kind);
    if (data->hasUrls()) {
        // Cannot be null here: canDropMimeData has just passed the same test.
        QVTPrimaryAccount *account = receiptTarget(data, parent);
        const QList<QVTLineItem *> made = QVTNeatReceipts::insertLineItemsForDrop(*account, localFilePathsOfDrop(data));
        if (made.isEmpty())
            return false;
        qvtNameUndoStep(m_package->managedObjectContext(), "New Transaction");
        Error error;
        // A failed save is reported by signal, and the drop still counts as done because the line
        // items have been made.
        if (!m_package->save(&error))
            emit receiptsSaveFailed(error);
        return true;
    }
    // Null stands for the top level. A drop on the Accounts heading itself comes with row -1 and
    // then starts at position 0.
    auto *targetGroup = dynamic_cast<QVTGroupAccount *>(itemForIndex(parent)->account);
    // A drop onto the group row itself places the accounts after its last child.
    quint64 index = row < 0 ? (targetGroup ? QVTPrimaryAccount::kAppendIndex : 0) : quint64(row);
    bool moved = false;
    // Dragged order is kept by moving the position on after each success: two accounts dropped at
    // row 2 ask for positions 2 and 3. A skipped or refused account leaves no gap. The append
    // marker is not a position and must not be counted up.
    for (const QString &id : droppedAccountIds(data)) {
        QVTPrimaryAccount *account = m_package->primaryAccountForId(id);
        if (!account || account == targetGroup)
            continue;
        Error error;
        if (account->moveToGroupAccount(targetGroup, index, &error)) {
            moved = true;
            if (index != QVTPrimaryAccount::kAppendIndex)
                ++index;
        }
    }
    // Named once after the loop, so the undo text is the same for one account or several, and
    // nothing is named when nothing moved.
    if (moved)
        qvtNameUndoStep(m_package->managedObjectContext(), "Move Account");
    return moved;
}
