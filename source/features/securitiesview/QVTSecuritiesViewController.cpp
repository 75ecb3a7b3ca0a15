/*
 * Shows a package's securities in a searchable list, with a pane beside it to edit the chosen
 * security and its prices by day, on a graph or with a slider. Typing goes to copies in a scratch
 * pad package, and saveSecurity carries them to the document's objects, putting the old values
 * back if the save fails. A change of selection, day, slider or graph bar first passes the edited
 * flag: with edits pending, the Save Changes sheet goes up and the move is refused. makeView binds
 * the package before it builds anything, and unbindAccountsPackage clears the raw pointers into
 * both packages before letting them go. While m_loading is set, changes made to the widgets by
 * code are not taken for a person's edits.
 */
#include "QVTSecuritiesViewController.h"

#include "AccountsDocument.h"

#include "QVTHiLoCloseGraph.h"
#include "QVTHiLoCloseGraphScrollArea.h"
#include "QVTNewSecurityWindowController.h"
#include "QVTPortfolioTableModel.h"
#include "tables/PortfolioTableView.h"
#include "tables/QVTColumnRoom.h"
#include "QVTSecuritiesListModel.h"
#include "QVTSecurityQuotePage.h"
#include "QVTSecuritySearch.h"
#include "QVTSheetMessageBox.h"
#include "QVTOnlineServiceSettings.h"
#include "QVTSecurityResearchSites.h"
#include "QVTUserInteraction.h"

#include "base/QVTFNumberFormatter.h"
#include "locale/NumberFormatter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTUndoStepName.h"
#include "securities/QVTSecurityPrice.h"

#include <QDesktopServices>
#include <QPointer>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>


using mirvo::Decimal;

namespace {

// The literals are read as UTF-8 because some are not plain ASCII, such as the minus sign on the
// delete button; the decoded text is then the key for the lookup.
QString securitiesText(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// How far the letters of `title` rise above its font's ascent: the dots
// over a capital ("Öffnen") do in some fonts, where a label of the font's
// height cuts them.
int riseAboveAscent(const QLabel &title)
{
    const QFontMetrics metrics = title.fontMetrics();
    // boundingRect measures from the baseline, so letters above it have a negative top. A top of
    // -14 with an ascent of 12 gives 2 pixels of rise; a top of -9 gives -3, which becomes 0.
    return std::max(0, -metrics.boundingRect(title.text()).top() - metrics.ascent());
}

constexpr int kSecuritiesButtonBarHeight = 30;
// Both limits are inclusive: the pop-ups are filled from 1 up to these numbers, and each number is
// stored as its entry's data.
constexpr qint32 kLastSecurityType = 11;
constexpr qint32 kLastRiskType = 4;

// For securities held across a list rebuild or an open sheet, during which a deletion may have
// taken them out of their context. It reads the object, so the pointer itself must still be valid.
bool isGoneSecurity(const QVTSecurity *security)
{
    return !security || security->isDeleted() || !security->managedObjectContext();
}

QString placeholderText(const std::optional<Decimal> &value)
{
    // A price that is absent and one that is NaN both show as empty text, so neither appears as a
    // number in a field.
    if (!value || value->isNaN())
        return {};
    // Built on the first call and shared by later ones. Up to six decimals are shown, so a price
    // of 0.0125 is not cut to cents.
    static const mirvo::NumberFormatter formatter = [] {
        mirvo::NumberFormatter made(mirvo::NumberFormatter::Style::Decimal);
        made.setMaximumFractionDigits(6);
        return made;
    }();
    return formatter.stringFromNumber(*value);
}

QString fieldText(const std::optional<Decimal> &value)
{
    return placeholderText(value);
}

// A cleared field is no price; text that holds no number leaves the price as it was.
bool readPriceField(const QString &text, std::optional<Decimal> *value)
{
    // Blank text succeeds with an empty value, which lets the caller clear the price; failure, in
    // contrast, tells the caller to leave it alone.
    if (text.trimmed().isEmpty()) {
        value->reset();
        return true;
    }
    mirvo::Error error;
    // The text may be a sum as well as a plain number. The error is not passed on: while a person
    // is still typing, a half-written expression is normal and needs no message.
    return evaluateAmountExpression(text, value, &error);
}

// A snapshot of the five fields of a security that can be edited here. It carries values from the
// document to the copy, from the copy to the document, and back again after a failed save.
struct SecurityValues
{
    QString name, symbol, note;
    qint32 type = 0, riskType = 0;

    static SecurityValues of(const QVTSecurity &security)
    {
        return {security.name(), security.symbol(), security.note(), security.securityType(),
                security.securityRiskType()};
    }
    // A setter is called only where the value differs, so applying a snapshot to an object that
    // already matches touches nothing on it.
    void applyTo(QVTSecurity &security) const
    {
        if (security.name() != name)
            security.setName(name);
        if (security.symbol() != symbol)
            security.setSymbol(symbol);
        if (security.note() != note)
            security.setNote(note);
        if (security.securityType() != type)
            security.setSecurityType(type);
        if (security.securityRiskType() != riskType)
            security.setSecurityRiskType(riskType);
    }
};

// The four prices of one day, each of which may be absent. Unlike SecurityValues, applyTo writes
// all four without comparing, and an absent value clears the one that was there.
struct PriceValues
{
    std::optional<Decimal> open, close, high, low;

    static PriceValues of(const QVTSecurityPrice *price)
    {
        // No price object counts as four absent values, so callers can load or reset the fields
        // for a day without a price in the same way as for one that has it.
        if (!price)
            return {};
        return {price->openingPrice(), price->closingPrice(), price->highPrice(), price->lowPrice()};
    }
    void applyTo(QVTSecurityPrice &price) const
    {
        price.setOpeningPrice(open);
        price.setClosingPrice(close);
        price.setHighPrice(high);
        price.setLowPrice(low);
    }
};

} // namespace

// --- the list that asks first ---------------------------------------------------------

bool QVTSecuritiesTableView::selectionMayChange()
{
    // Without a callback the selection is free. releaseViews takes the callback away, because it
    // calls into the controller.
    return !m_selectionShouldChange || m_selectionShouldChange();
}

// Asks before the press reaches QTableView, which would already change the selection. A press on a
// selected row or on the empty space below the rows goes through without asking; a refused press
// is accepted, so that it does not travel on to the parent.
void QVTSecuritiesTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    if (target.isValid() && !selectionModel()->isRowSelected(target.row(), target.parent()) && !selectionMayChange()) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

// The navigation keys are stopped before the table moves its current row. Other keys go straight
// to QTableView without the question.
void QVTSecuritiesTableView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!selectionMayChange()) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

// --- the controller ---------------------------------------------------------------------

QVTSecuritiesViewController::QVTSecuritiesViewController()
{
    // Single shot together with a restart on each change of the text: the filter runs once,
    // kSearchDelayMs after the last change.
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, &QVTSecuritiesViewController::updateVisibleSecurities);
}

// The views go before the package, since the graph and the table still refer to this controller
// and its data. The class is named in the call because virtual dispatch in a destructor reaches no
// further than this class anyway.
QVTSecuritiesViewController::~QVTSecuritiesViewController()
{
    delete m_newSecurityController.data();
    QVTSecuritiesViewController::releaseViews();
    unbindAccountsPackage();
}

void QVTSecuritiesViewController::bindAccountsPackage()
{
    // Binding the same package again does nothing, so makeView can call this each time without
    // losing the observers or the scratch pad.
    if (m_boundPackage == accountsPackageShared())
        return;
    unbindAccountsPackage();
    m_boundPackage = accountsPackageShared();
    if (!m_boundPackage || !m_boundPackage->managedObjectContext())
        return;
    // The second package holds the copies that the fields edit, so that typing does not touch the
    // document until Save.
    m_scratchPadAccountsPackage = m_boundPackage->makeScratchPadAccountsPackage();
    // Refresh downloads through the document that owns the package (its
    // quote updater shows the progress and presents the failures), unless a
    // host gave a downloader of its own.
    if (!m_quoteDownloader) {
        if (AccountsDocument *document = AccountsDocument::documentWithManagedObjectContext(m_boundPackage->managedObjectContext())) {
            // The document is held weakly, as it may close while this controller lives on. The IDs
            // are matched against the active securities at the time of the call, so one that has
            // left that list since is skipped.
            setQuoteDownloader([this, document = QPointer<AccountsDocument>(document)](const QStringList &ids) {
                if (!document || !m_boundPackage)
                    return;
                QList<QVTSecurity *> securities;
                for (QVTSecurity *security : m_boundPackage->orderedActiveSecurities())
                    if (ids.contains(security->uniqueID()))
                        securities.append(security);
                document->downloadSecurities(securities);
            });
        }
    }
    // Securities made, renamed or deleted here or in another window.
    m_listObserver = m_boundPackage->addListObserver([this](const QString &list) {
        if (list == QStringLiteral("orderedActiveSecurities"))
            scheduleListUpdate();
    });
    // A price saved here, downloaded or entered in a register values the
    // holdings at once.
    m_saveObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), m_boundPackage.get(), this,
        [this](const mirvo::Notification &) { updateHoldings(); });
}

// The security stays the same; setting it again is how the holdings table is told that values have
// changed. Before the view or the package exists there is nothing to tell.
void QVTSecuritiesViewController::updateHoldings()
{
    if (m_portfolioModel && m_boundPackage)
        m_portfolioModel->setSecurity(m_boundPackage.get(), selectedSecurity());
}

void QVTSecuritiesViewController::unbindAccountsPackage()
{
    // The list observer is taken off while the package is still held, since the package is what it
    // is registered with.
    if (m_boundPackage && m_listObserver)
        m_boundPackage->removeListObserver(m_listObserver);
    m_listObserver = 0;
    m_saveObserver.reset();
    // Four of these point into the scratch pad and m_currentSecurityPrice into the document. They
    // are cleared before the packages are let go, so that none is left pointing at an object that
    // went with its package.
    m_scratchPadSecurity = nullptr;
    m_scratchPadSecurityPrice = nullptr;
    m_mostRecentScratchPadSecurityPrice = nullptr;
    m_newScratchPadPrice = nullptr;
    m_currentSecurityPrice = nullptr;
    m_scratchPadAccountsPackage.reset();
    m_boundPackage.reset();
}

void QVTSecuritiesViewController::scheduleListUpdate()
{
    // The list is dropped in the middle of a change: rebuild once it is over.
    if (m_listUpdatePending)
        return;
    // Several drops of the list within one event lead to one rebuild: the first sets the flag and
    // later ones return early.
    m_listUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change reported during it schedules another round
        // instead of being lost.
        m_listUpdatePending = false;
        updateVisibleSecurities();
    });
}

QString QVTSecuritiesViewController::windowTitleDisplayName() const
{
    return securitiesText("Securities");
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTSecuritiesViewController::viewControllerForChildWindow() const
{
    // The child window shares the package but gets its own controller, and so its own selection,
    // search and scratch pad.
    auto controller = std::make_unique<QVTSecuritiesViewController>();
    controller->setAccountsPackage(accountsPackageShared());
    return controller;
}

void QVTSecuritiesViewController::setSearchString(const QString &text)
{
    // Empty text means no search, which is kept apart from a search for something.
    m_searchString = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    // A pending filter is replaced: typing filters once, after a pause.
    m_searchTimer.start();
}

// Cuts the ties from the widgets to this controller before the base class releases them: the graph
// reads m_graphData and reports here, and the table's callback captures this. The timer is stopped
// so that no filter runs afterwards, and an open question goes without an answer.
void QVTSecuritiesViewController::releaseViews()
{
    m_searchTimer.stop();
    delete m_saveChangesSheet.data();
    if (m_graph) {
        m_graph->setDelegate(nullptr);
        m_graph->setDataSource(nullptr);
    }
    if (m_tableView)
        m_tableView->setSelectionShouldChange(nullptr);
    QVTAccountsViewControllerBase::releaseViews();
}

// --- the views ------------------------------------------------------------------------------

QWidget *QVTSecuritiesViewController::makeView()
{
    // Comes first because the list, the scratch pad copies and the calendar used below come from
    // the bound package.
    bindAccountsPackage();
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("securitiesView"));
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal);
    rootLayout->addWidget(splitter);

    // Owned by the root widget, like the portfolio model further down, so both models go away
    // together with the views that show them.
    m_listModel = new QVTSecuritiesListModel(root);
    m_tableView = new QVTSecuritiesTableView;
    m_tableView->setObjectName(QStringLiteral("securitiesTableView"));
    m_tableView->setModel(m_listModel);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    // The symbols change with the list: the column follows its longest one.
    m_tableView->horizontalHeader()->setSectionResizeMode(QVTSecuritiesListModel::SymbolColumn,
                                                          QHeaderView::ResizeToContents);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setMinimumWidth(240);
    m_tableView->setWordWrap(false);
    m_tableView->setSelectionShouldChange([this] { return selectionShouldChange(); });
    // Connected after setModel, which gives the table a new selection model; a connection made
    // earlier would listen to the old one.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    splitter->addWidget(m_tableView);

    auto *detail = new QWidget;
    detail->setObjectName(QStringLiteral("securityDetailPane"));
    auto *detailLayout = new QVBoxLayout(detail);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_symbolField = new QLineEdit;
    m_symbolField->setObjectName(QStringLiteral("symbolField"));
    m_typePopUp = new QComboBox;
    m_typePopUp->setObjectName(QStringLiteral("typePopUp"));
    // The number is stored as item data, and loadFields finds the entry by it rather than by
    // position: type 1 sits at index 0.
    for (qint32 type = 1; type <= kLastSecurityType; ++type)
        m_typePopUp->addItem(QVTSecurity::displayNameForSecurityType(type, false), type);
    m_riskTypePopUp = new QComboBox;
    m_riskTypePopUp->setObjectName(QStringLiteral("riskTypePopUp"));
    for (qint32 risk = 1; risk <= kLastRiskType; ++risk)
        m_riskTypePopUp->addItem(QVTSecurity::displayNameForSecurityRiskType(risk), risk);
    m_noteField = new QLineEdit;
    m_noteField->setObjectName(QStringLiteral("noteField"));
    m_currentPriceField = new QLabel;
    m_currentPriceField->setObjectName(QStringLiteral("currentPriceTextField"));
    form->addRow(securitiesText("Name:"), m_nameField);
    form->addRow(securitiesText("Symbol:"), m_symbolField);
    form->addRow(securitiesText("Type:"), m_typePopUp);
    form->addRow(securitiesText("Risk:"), m_riskTypePopUp);
    form->addRow(securitiesText("Note:"), m_noteField);
    form->addRow(securitiesText("Latest Price:"), m_currentPriceField);
    detailLayout->addLayout(form);

    m_graphArea = new QVTHiLoCloseGraphScrollArea;
    m_graphArea->setObjectName(QStringLiteral("graphScrollArea"));
    m_graphArea->setMinimumHeight(180);
    m_graph = new QVTHiLoCloseGraph;
    m_graph->setObjectName(QStringLiteral("hiLoCloseGraph"));
    m_graphArea->setWidget(m_graph);
    m_graph->installRuler();
    // The data source is a member of this controller and not a child of the graph, which is why
    // releaseViews has to detach it. The delegate waits until the end of makeView, so that
    // building the view does not count as a person's choice.
    m_graph->setDataSource(&m_graphData);
    detailLayout->addWidget(m_graphArea, 1);

    auto *dateRow = new QHBoxLayout;
    // The kit's date field: a calendar under it, the arrow and bracket keys step the day.
    m_dateField = new QVTDateTextField;
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("historySlider"));
    // The slider counts prices from 1 while the graph counts from 0. Its maximum follows the
    // number of prices in loadFields.
    m_slider->setMinimum(1);
    dateRow->addWidget(new QLabel(securitiesText("Date:")));
    dateRow->addWidget(m_dateField);
    dateRow->addWidget(m_slider, 1);
    detailLayout->addLayout(dateRow);

    auto *prices = new QGridLayout;
    QList<QLabel *> priceTitles;
    // The field is passed by reference, so the lambda fills the member itself. The title goes in
    // row 0 and the field in row 1 of the same column.
    const auto addPriceField = [prices, &priceTitles](QPointer<QLineEdit> &field, const char *objectName,
                                                      const char *label, int column) {
        field = new QLineEdit;
        field->setObjectName(QString::fromLatin1(objectName));
        field->setAlignment(Qt::AlignRight);
        priceTitles.append(new QLabel(securitiesText(label)));
        prices->addWidget(priceTitles.constLast(), 0, column);
        prices->addWidget(field, 1, column);
    };
    addPriceField(m_openField, "openPriceTextField", "Open", 0);
    addPriceField(m_highField, "highPriceTextField", "High", 1);
    addPriceField(m_lowField, "lowPriceTextField", "Low", 2);
    addPriceField(m_closeField, "closePriceTextField", "Close", 3);
    // Room above the titles for the letters that rise highest, the same for
    // each so that they stand on one line.
    int rise = 0;
    for (const QLabel *title : std::as_const(priceTitles))
        rise = std::max(rise, riseAboveAscent(*title));
    for (QLabel *title : std::as_const(priceTitles))
        title->setContentsMargins(0, rise, 0, 0);
    detailLayout->addLayout(prices);

    // What the accounts hold of the security: the kit's portfolio table,
    // whose columns the header's menu shows and hides and which keeps
    // their order and widths across launches.
    auto *holdings = new QLabel(securitiesText("Holdings"));
    QFont bold = holdings->font();
    bold.setBold(true);
    holdings->setFont(bold);
    detailLayout->addWidget(holdings);
    m_portfolioModel = new QVTPortfolioTableModel(root);
    m_portfolioTable = new PortfolioTableView;
    m_portfolioTable->setObjectName(QStringLiteral("portfolioTableView"));
    m_portfolioTable->setModel(m_portfolioModel);
    m_portfolioTable->verticalHeader()->hide();
    m_portfolioTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_portfolioTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_portfolioTable->horizontalHeader()->setSectionsMovable(true);
    m_portfolioTable->setMinimumHeight(90);
    // Each holding's columns at least as wide as their title and longest
    // value; wider ones (a person's, kept across launches) stay as they are.
    connect(m_portfolioModel, &QAbstractItemModel::modelReset, m_portfolioTable, [table = m_portfolioTable] {
        QHeaderView *header = table->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            const int needed = QVTColumnRoom::neededWidth(*table, *header, column);
            // Columns are only widened. With 80 needed, one at 60 grows to 80 and one at 120
            // stays; hidden columns are passed over.
            if (!header->isSectionHidden(column) && header->sectionSize(column) < needed)
                header->resizeSection(column, needed);
        }
    });
    m_portfolioTable->awakeFromNib();
    detailLayout->addWidget(m_portfolioTable, 0);
    splitter->addWidget(detail);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 5);

    // textEdited and activated report a person's input but not setText or setCurrentIndex, so
    // loading the fields does not mark the security as edited.
    connect(m_nameField, &QLineEdit::textEdited, this, [this] { securityFieldEdited(); });
    connect(m_symbolField, &QLineEdit::textEdited, this, [this] { securityFieldEdited(); });
    connect(m_noteField, &QLineEdit::textEdited, this, [this] { securityFieldEdited(); });
    connect(m_typePopUp, &QComboBox::activated, this, [this] { securityFieldEdited(); });
    connect(m_riskTypePopUp, &QComboBox::activated, this, [this] { securityFieldEdited(); });
    for (QLineEdit *field : {m_openField.data(), m_highField.data(), m_lowField.data(), m_closeField.data()}) {
        connect(field, &QLineEdit::textEdited, this, [this, field] { priceFieldEdited(field); });
        // Return saves the price typed, as Save does.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            // Return in a field without pending edits does nothing, so it causes no needless save
            // or undo step.
            if (m_edited)
                save();
        });
    }
    connect(m_dateField, &QVTDateTextField::objectValueChanged, this, [this](const QVariant &value) {
        // setObjectValue in loadFields may report a change too, and the loading flag keeps that
        // from being taken for a new day. A value that is not a date and time is ignored.
        if (!m_loading && value.typeId() == QMetaType::QDateTime)
            dateChanged(value.toDateTime().date());
    });
    // valueChanged is sent for setValue and setMaximum as well as for dragging, so without the
    // flag loadFields would end up selecting prices.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_loading)
            sliderChanged(value);
    });

    // No updater is handed to the view: every updater's batch is heard.
    m_downloadObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kDidDownloadQuotesNotification), nullptr, this,
        [this](const mirvo::Notification &) { securityQuoteUpdaterDidDownloadQuotes(); });

    updateVisibleSecurities();
    // Opens on the first row if nothing is selected. Selecting it already updates the pane through
    // the table's signal; the call after it also covers an empty list, where no signal comes.
    if (!selectedSecurity() && !m_visibleSecurities.isEmpty())
        selectSecurity(m_visibleSecurities.first());
    updateForSecuritySelectionChange();
    // Needed here for a security without prices, since updateForSecuritySelectionChange attaches
    // the delegate only when there is a price to select.
    m_graph->setDelegate(this);
    // selectionShouldChange answers with this flag, so from here on the list may be used.
    m_canChangeSelection = true;
    return root;
}

QWidget *QVTSecuritiesViewController::makeButtonBarView()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("securitiesButtonBar"));
    bar->setFixedHeight(kSecuritiesButtonBarHeight);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    // The command is a pointer to a member function connected straight to the click; the object
    // names let other code find a button, as is done below for Refresh.
    const auto addButton = [this, layout](const char *objectName, const char *title, const char *tip,
                                          void (QVTSecuritiesViewController::*command)()) {
        auto *button = new QToolButton;
        button->setObjectName(QString::fromLatin1(objectName));
        button->setText(securitiesText(title));
        button->setToolTip(securitiesText(tip));
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, command);
    };
    addButton("addSecurityButton", "+", "New Security", &QVTSecuritiesViewController::addNewSecurity);
    addButton("deleteSecurityButton", "−", "Delete Security", &QVTSecuritiesViewController::deleteSecurity);
    addButton("deletePricesButton", "Delete Prices", "Delete the security's price history",
              &QVTSecuritiesViewController::deletePriceHistory);
    addButton("lookupButton", "Look Up Online", "Open the security's quote page",
              &QVTSecuritiesViewController::lookupSecurityOnline);
    addButton("researchButton", "Research", "Open the security on the research site chosen in Preferences",
              &QVTSecuritiesViewController::researchSecurityOnline);
    addButton("refreshButton", "Refresh", "Download the quotes of all securities",
              &QVTSecuritiesViewController::refreshHistoricalPrices);
    m_refreshButton = bar->findChild<QToolButton *>(QStringLiteral("refreshButton"));
    // The downloader may have been set before this bar was made. If it is set later,
    // setQuoteDownloader updates the button.
    m_refreshButton->setEnabled(bool(m_quoteDownloader));
    layout->addStretch();

    // Not part of the layout: it slides in over the bar's right end.
    m_buttonView = new QWidget(bar);
    m_buttonView->setObjectName(QStringLiteral("buttonView"));
    m_buttonView->setAutoFillBackground(true);
    auto *strip = new QHBoxLayout(m_buttonView);
    strip->setContentsMargins(4, 1, 4, 1);
    auto *cancelButton = new QPushButton(securitiesText("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *saveButton = new QPushButton(securitiesText("Save"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    strip->addWidget(cancelButton);
    strip->addWidget(saveButton);
    m_saveButton = saveButton;
    m_cancelButton = cancelButton;
    connect(cancelButton, &QPushButton::clicked, this, &QVTSecuritiesViewController::cancel);
    connect(saveButton, &QPushButton::clicked, this, &QVTSecuritiesViewController::save);
    // Edits can already be pending when the bar is built, and then the strip must show at once,
    // because setEdited acts only on a change.
    m_buttonView->setVisible(m_edited);
    // The strip is outside the layout, so nothing moves it when the bar changes its width;
    // eventFilter does that.
    bar->installEventFilter(this);
    return bar;
}

// Only watches and passes the event on to the base class. A hidden strip needs no placing, since
// animateButtonViewIn measures and places it afresh.
bool QVTSecuritiesViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_buttonView && watched == m_buttonView->parent() && event->type() == QEvent::Resize && m_edited)
        placeButtonView();
    return QObject::eventFilter(watched, event);
}

void QVTSecuritiesViewController::placeButtonView()
{
    QWidget *bar = buttonBarView();
    m_buttonView->adjustSize();
    // Keeps the right edges together: in a bar 600 wide, a strip 150 wide starts at x 450.
    m_buttonView->setGeometry(bar->width() - m_buttonView->width(), 0, m_buttonView->width(), bar->height());
}

// The strip starts just outside the bar, at x equal to the bar's width, and slides left by its own
// width: in a bar of 600 with a strip of 150, from 600 to 450. It must be shown and raised first,
// or it would move unseen or beneath the other buttons. The animation is a child of the strip and
// deletes itself when it stops.
void QVTSecuritiesViewController::animateButtonViewIn()
{
    if (!m_buttonView)
        return;
    QWidget *bar = buttonBarView();
    m_buttonView->adjustSize();
    const int width = m_buttonView->width();
    m_buttonView->setGeometry(bar->width(), 0, width, bar->height());
    m_buttonView->show();
    m_buttonView->raise();
    keepSaveAfterThePrices();
    auto *slide = new QPropertyAnimation(m_buttonView, "pos", m_buttonView);
    slide->setDuration(150);
    slide->setEndValue(QPoint(bar->width() - width, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void QVTSecuritiesViewController::keepSaveAfterThePrices()
{
    // The strip belongs to the bottom bar, which comes after the holdings in
    // the window's Tab order; Save goes right after the last price field
    // instead, where a person who typed a price goes next.
    if (!m_closeField || !m_saveButton || !m_cancelButton || m_closeField->window() != m_saveButton->window())
        return;
    // Links Close to Save and Save to Cancel. The check above requires one common window, since a
    // Tab order exists only within a window.
    QWidget::setTabOrder(m_closeField, m_saveButton);
    QWidget::setTabOrder(m_saveButton, m_cancelButton);
}

// The strip is only hidden, not destroyed, and the next edit slides the same one in again.
void QVTSecuritiesViewController::animateButtonViewOut()
{
    if (m_buttonView)
        m_buttonView->hide();
}

// --- the list and its selection --------------------------------------------------------------

void QVTSecuritiesViewController::updateVisibleSecurities()
{
    // This run already uses the newest search text, so a filter still waiting would only repeat
    // it.
    m_searchTimer.stop();
    QVTAccountsPackage *package = m_boundPackage.get();
    const QList<QVTSecurity *> all =
        package && package->managedObjectContext() ? package->orderedActiveSecurities() : QList<QVTSecurity *>();
    m_visibleSecurities = QVTSecuritySearch::visibleSecurities(all, m_searchString);
    // Without a view the list of visible securities is still brought up to date, and makeView
    // builds on it later.
    if (!m_listModel || !m_tableView)
        return;
    // The selection is kept as securities, not rows, because new contents shift the rows: one in
    // row 4 may be in row 2 after filtering.
    QList<QVTSecurity *> selected;
    for (const QModelIndex &row : m_tableView->selectionModel()->selectedRows())
        selected.append(m_listModel->securityAt(row.row()));
    QVTSecurity *before = selectedSecurity();

    // Restoring the selection sends selectionChanged. The flag keeps tableViewSelectionDidChange
    // out, so that whether the pane must change is decided once, below.
    m_loading = true;
    m_listModel->setSecurities(m_visibleSecurities);
    QItemSelection kept;
    for (QVTSecurity *security : std::as_const(selected)) {
        const int row = m_listModel->rowOf(security);
        // The row is checked first, so isGoneSecurity reads only securities that the new list
        // holds. A security that was filtered out or deleted is not selected again.
        if (row >= 0 && !isGoneSecurity(security))
            kept.select(m_listModel->index(row, 0), m_listModel->index(row, QVTSecuritiesListModel::ColumnCount - 1));
    }
    m_tableView->selectionModel()->select(kept, QItemSelectionModel::ClearAndSelect);
    m_loading = false;

    // Only a different detail security resets the pane. If the shown one is hidden by the search,
    // the result is another security or null and the pane follows; if it stays, pending edits are
    // left untouched.
    if (selectedSecurity() != before)
        updateForSecuritySelectionChange();
    else if (!m_edited)
        refreshSelectedSecurity();
    // Edits of a security that is still selected stay.
}

void QVTSecuritiesViewController::refreshSelectedSecurity()
{
    // Every change of the document drops the package's lists: the day shown
    // stays while it still has its price.
    QVTSecurity *security = selectedSecurity();
    QVTAccountsPackage *package = m_boundPackage.get();
    if (!security || !package || !m_scratchPadSecurity) {
        updateForSecuritySelectionChange();
        return;
    }
    const QList<QVTSecurityPrice *> prices = security->orderedSecurityPrices();
    // Compares the objects and their order, not their values. An equal list spares the graph a
    // reload, and the copies are refreshed below in either case.
    if (prices != m_graphData.prices()) {
        QVTSecurityPrice *shown = m_currentSecurityPrice;
        if (!shown || !prices.contains(shown)) {
            updateForSecuritySelectionChange();
            return;
        }
        m_graphData.setPrices(prices, package->packageCalendar());
        if (m_graph) {
            m_graph->reloadData();
            // The delegate is off while the index is set, as the graph would otherwise report the
            // move as a person's choice and select the price a second time.
            m_graph->setDelegate(nullptr);
            m_graph->setSelectedIndex(m_graphData.indexOfPrice(shown));
            m_graph->setDelegate(this);
        }
        selectSecurityPrice(shown);
    }
    // updateVisibleSecurities comes here only when nothing is edited, so writing over the copy
    // loses no typing.
    SecurityValues::of(*security).applyTo(*m_scratchPadSecurity);
    loadFields();
}

QVTSecurity *QVTSecuritiesViewController::selectedSecurity() const
{
    if (!m_tableView || !m_listModel)
        return nullptr;
    // selectedRows promises no order, hence the sort. With rows 7, 2 and 5 selected, the security
    // in row 7 fills the detail pane.
    QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    // The last of the selected objects, in list order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    return m_listModel->securityAt(rows.last().row());
}

// Selects by code and asks nobody, since the question belongs to the table's mouse and key
// handlers. A security that is not in the list clears the selection.
void QVTSecuritiesViewController::selectSecurity(QVTSecurity *security)
{
    if (!m_tableView || !m_listModel)
        return;
    const int row = m_listModel->rowOf(security);
    if (row < 0) {
        m_tableView->selectionModel()->clearSelection();
        return;
    }
    m_tableView->selectionModel()->select(
        QItemSelection(m_listModel->index(row, 0), m_listModel->index(row, QVTSecuritiesListModel::ColumnCount - 1)),
        QItemSelectionModel::ClearAndSelect);
    // The current row is where the arrow keys start from. NoUpdate moves it without changing the
    // selection just made.
    m_tableView->selectionModel()->setCurrentIndex(m_listModel->index(row, 0), QItemSelectionModel::NoUpdate);
}

void QVTSecuritiesViewController::tableViewSelectionDidChange()
{
    if (m_loading)
        return;
    updateForSecuritySelectionChange();
}

bool QVTSecuritiesViewController::selectionShouldChange()
{
    // With edits pending, commitEditing puts up the question and returns false, which refuses this
    // press or key. The flag stays false for the rest of the event and is freed by the zero timer.
    // Answering the sheet does not repeat the refused move; the person chooses the row again.
    if (m_canChangeSelection && m_edited) {
        m_canChangeSelection = commitEditing();
        if (m_canChangeSelection)
            cancel();
        else
            QTimer::singleShot(0, this, [this] { m_canChangeSelection = true; });
    }
    return m_canChangeSelection;
}

void QVTSecuritiesViewController::setupScratchPadForSecurity(QVTSecurity *security)
{
    QVTAccountsPackage *scratchPad = m_scratchPadAccountsPackage.get();
    // Finds the scratch pad's counterpart of the document's object. Without a security or a
    // scratch pad the pointer is null, which loadFields shows as disabled fields.
    m_scratchPadSecurity = security && scratchPad ? dynamic_cast<QVTSecurity *>(scratchPad->objectForForeignObject(security))
                                                  : nullptr;
    const QList<QVTSecurityPrice *> prices = security ? security->orderedSecurityPrices() : QList<QVTSecurityPrice *>();
    m_mostRecentScratchPadSecurityPrice =
        !prices.isEmpty() && scratchPad ? dynamic_cast<QVTSecurityPrice *>(scratchPad->objectForForeignObject(prices.last()))
                                        : nullptr;
}

// Brings the whole pane to the selected security, or to empty if there is none. An unsaved new
// price is dropped first, as it belongs to the security shown before. Pending edits end here
// without a question, so callers that must ask have to do so beforehand.
void QVTSecuritiesViewController::updateForSecuritySelectionChange()
{
    dropNewScratchPadPrice();
    QVTSecurity *security = selectedSecurity();
    setupScratchPadForSecurity(security);
    // The copy shows the document's values.
    if (security && m_scratchPadSecurity)
        SecurityValues::of(*security).applyTo(*m_scratchPadSecurity);
    setEdited(false);
    QVTAccountsPackage *package = m_boundPackage.get();
    if (m_portfolioModel)
        m_portfolioModel->setSecurity(package, security);
    // Without a package there are no prices either; the current calendar only fills the argument.
    m_graphData.setPrices(security ? security->orderedSecurityPrices() : QList<QVTSecurityPrice *>(),
                          package ? package->packageCalendar() : mirvo::Calendar::current());
    if (m_graph) {
        m_graph->reloadData();
    }
    if (m_graphData.count() > 0) {
        selectSecurityPrice(m_graphData.prices().last());
        if (m_graph) {
            // The price is selected already: the graph only follows.
            m_graph->setDelegate(nullptr);
            m_graph->setSelectedIndex(m_graphData.count() - 1);
            m_graph->setDelegate(this);
            scrollGraphToSelection();
        }
    } else {
        selectSecurityPrice(nullptr);
        // A security without prices keeps the day shown before, so that a price can be entered for
        // it. Today is used only when no day was set yet.
        if (!m_currentDate.isValid())
            m_currentDate = QDate::currentDate();
    }
    loadFields();
}

void QVTSecuritiesViewController::securityQuoteUpdaterDidDownloadQuotes()
{
    // With edits pending the question goes up and nothing is reloaded, since
    // updateForSecuritySelectionChange would discard what was typed.
    if (!commitEditing() || !m_boundPackage)
        return;
    qvtNameUndoStep(m_boundPackage->managedObjectContext(), "Download Security Prices");
    mirvo::Error ignored;
    m_boundPackage->save(&ignored);
    updateForSecuritySelectionChange();
}

// --- prices ---------------------------------------------------------------------------------------

QDateTime QVTSecuritiesViewController::dayStart(const QDate &day)
{
    // A day means midnight in the package's own time zone, not the computer's, so that storing and
    // looking up a price agree on the moment.
    const QTimeZone zone = m_boundPackage ? m_boundPackage->packageCalendar().timeZone() : QTimeZone::systemTimeZone();
    return QDateTime(day, QTime(0, 0), zone);
}

// Makes a price of the document, or null, the one shown, and loads its scratch pad copy. It does
// not move the graph; callers that need that do it themselves, with the delegate off.
void QVTSecuritiesViewController::selectSecurityPrice(QVTSecurityPrice *price)
{
    if (price != m_newScratchPadPrice)
        dropNewScratchPadPrice();
    m_currentSecurityPrice = price;
    QVTAccountsPackage *scratchPad = m_scratchPadAccountsPackage.get();
    m_scratchPadSecurityPrice =
        price && scratchPad ? dynamic_cast<QVTSecurityPrice *>(scratchPad->objectForForeignObject(price)) : nullptr;
    // The copy shows the document's values.
    if (price && m_scratchPadSecurityPrice)
        PriceValues::of(price).applyTo(*m_scratchPadSecurityPrice);
    QVTSecurity *security = selectedSecurity();
    const QList<QVTSecurityPrice *> prices = m_graphData.prices();
    m_mostRecentScratchPadSecurityPrice =
        security && scratchPad && !prices.isEmpty()
            ? dynamic_cast<QVTSecurityPrice *>(scratchPad->objectForForeignObject(prices.last()))
            : nullptr;
    // The day is read in the package's zone. Midnight at UTC+2 is 22:00 of the day before in UTC,
    // so reading it there would show the wrong day.
    if (price && m_boundPackage)
        m_currentDate = price->date().toTimeZone(m_boundPackage->packageCalendar().timeZone()).date();
    // Grey values belong only to a day without a price, so they are cleared; dateChanged sets them
    // again after loading the fields.
    showPlaceholderValuesForSecurityPrice(nullptr);
    loadPriceFields();
}

// The new price exists only in the scratch pad. m_currentSecurityPrice is null at the same time,
// and that pair is how saveSecurity knows it has to insert a price in the document.
void QVTSecuritiesViewController::startNewScratchPadPrice(const QDate &day)
{
    dropNewScratchPadPrice();
    if (!m_scratchPadSecurity || !m_scratchPadAccountsPackage)
        return;
    m_newScratchPadPrice = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(
        m_scratchPadSecurity->uniqueID(), dayStart(day), m_scratchPadAccountsPackage->managedObjectContext());
    m_currentSecurityPrice = nullptr;
    m_scratchPadSecurityPrice = m_newScratchPadPrice;
}

void QVTSecuritiesViewController::dropNewScratchPadPrice()
{
    if (!m_newScratchPadPrice)
        return;
    // The shown copy may be this very object, so that pointer is cleared before the object is
    // deleted.
    if (m_scratchPadSecurityPrice == m_newScratchPadPrice)
        m_scratchPadSecurityPrice = nullptr;
    if (mirvo::ManagedObjectContext *context = m_newScratchPadPrice->managedObjectContext())
        context->deleteObject(m_newScratchPadPrice);
    m_newScratchPadPrice = nullptr;
}

void QVTSecuritiesViewController::showPlaceholderValuesForSecurityPrice(const QVTSecurityPrice *price)
{
    if (!m_closeField)
        return;
    // A null price yields four absent values and so clears the placeholders.
    const PriceValues values = PriceValues::of(price);
    m_closeField->setPlaceholderText(placeholderText(values.close));
    m_openField->setPlaceholderText(placeholderText(values.open));
    m_highField->setPlaceholderText(placeholderText(values.high));
    m_lowField->setPlaceholderText(placeholderText(values.low));
}

void QVTSecuritiesViewController::dateChanged(const QDate &date)
{
    if (!date.isValid() || !m_boundPackage)
        return;
    if (m_edited && !commitEditing()) {
        // The Save Changes question is up; the field goes back to the day shown.
        const QSignalBlocker blocker(m_dateField);
        if (m_dateField)
            m_dateField->setObjectValue(QDateTime(m_currentDate, QTime(12, 0)));
        return;
    }
    m_currentDate = date;
    auto *prices = dynamic_cast<QVTSecurityFeaturePackage *>(m_boundPackage->securityFeaturePackage());
    if (!prices || !m_scratchPadSecurity)
        return;
    const mirvo::Calendar &calendar = m_boundPackage->packageCalendar();
    const QDateTime day = dayStart(date);
    if (QVTSecurityPrice *stored =
            prices->securityPriceForSecurityWithId(m_scratchPadSecurity->uniqueID(), day, true, calendar)) {
        // If the price has a bar that is not selected, setting the graph's index is enough, as the
        // delegate call then selects the price. If the bar is already selected or there is none,
        // no report can be relied on and the price is selected here.
        const qsizetype index = m_graphData.indexOfPrice(stored);
        if (m_graph && index >= 0 && m_graph->selectedIndex() != index)
            m_graph->setSelectedIndex(index); // the graph's report selects it
        else
            selectSecurityPrice(stored);
        loadFields();
        return;
    }
    // A day without a price: a new one, shown over the latest earlier price.
    QVTSecurityPrice *earlier = prices->securityPriceForSecurityWithId(m_scratchPadSecurity->uniqueID(), day, false, calendar);
    // The order matters: the new price empties the fields, and then the earlier one supplies the
    // placeholders. With an earlier close of 12.5 the field is empty with a grey 12.5 behind it.
    // Nothing counts as edited yet, so just looking at a day saves no price.
    startNewScratchPadPrice(date);
    loadPriceFields();
    showPlaceholderValuesForSecurityPrice(earlier);
}

void QVTSecuritiesViewController::sliderChanged(int value)
{
    // The slider has already moved when this runs; restoreGraphSelection sets it back through
    // loadFields.
    if (!commitEditing()) {
        restoreGraphSelection();
        return;
    }
    // With no prices the slider still has the one position 1, which is more than the count of 0
    // and selects nothing.
    if (value < 1 || value > m_graphData.count())
        return;
    // Position 3 is index 2 in the graph. As in dateChanged, the graph's report selects the price
    // unless that bar is already selected.
    if (m_graph && m_graph->selectedIndex() != value - 1)
        m_graph->setSelectedIndex(value - 1);
    else
        selectSecurityPrice(m_graphData.priceAtIndex(value - 1));
    loadFields();
}

void QVTSecuritiesViewController::hiLoCloseGraphDidChangeSelectedIndex(QVTHiLoCloseGraph *, qint64 selectedIndex)
{
    if (m_edited) {
        // The edited day stays until the edits are saved or discarded.
        commitEditing();
        QTimer::singleShot(0, this, [this] { restoreGraphSelection(); });
        return;
    }
    selectSecurityPrice(m_graphData.priceAtIndex(selectedIndex));
    loadFields();
}

void QVTSecuritiesViewController::scrollGraphToSelection()
{
    // The graph scrolls by where its bar was last drawn, which a new history
    // or a view not yet shown does not know: show the selected price here,
    // and again once the view has its size.
    const auto scroll = [this] {
        if (!m_graph || !m_graphArea || m_graph->selectedIndex() < 0)
            return;
        // The middle of the height with a vertical margin of 0 keeps the view from moving up or
        // down, while 30 pixels stay free at the sides of the bar.
        const int x = int(2 + m_graph->selectedIndex() * QVTHiLoCloseGraph::DATA_POINT_WIDTH);
        m_graphArea->ensureVisible(x, m_graph->height() / 2, 30, 0);
    };
    scroll();
    // The lambda checks the widgets again, as the views may be released before the second run.
    QTimer::singleShot(0, this, scroll);
}

void QVTSecuritiesViewController::restoreGraphSelection()
{
    // A new price that is not in the document has no bar and gives no index; the graph then stays
    // as it is, and only the fields and the slider are loaded again.
    const qsizetype index = m_graphData.indexOfPrice(m_currentSecurityPrice);
    if (m_graph && index >= 0 && m_graph->selectedIndex() != index) {
        m_graph->setDelegate(nullptr);
        m_graph->setSelectedIndex(index);
        m_graph->setDelegate(this);
    }
    loadFields();
}

// --- fields ----------------------------------------------------------------------------------------

void QVTSecuritiesViewController::loadFields()
{
    if (!m_nameField)
        return;
    // Setting the date field and the slider can send change signals; the flag keeps them from
    // selecting another day.
    m_loading = true;
    QVTSecurity *copy = m_scratchPadSecurity;
    // Without a copy there is nowhere to put what is typed, so the fields are disabled.
    for (QWidget *field : std::initializer_list<QWidget *>{m_nameField, m_symbolField, m_noteField, m_typePopUp,
                                                          m_riskTypePopUp, m_dateField, m_slider, m_openField,
                                                          m_highField, m_lowField, m_closeField})
        field->setEnabled(copy != nullptr);
    m_nameField->setText(copy ? copy->name() : QString());
    m_symbolField->setText(copy ? copy->symbol() : QString());
    m_noteField->setText(copy ? copy->note() : QString());
    // A type without an entry in the pop-up gives -1, which leaves the pop-up blank instead of
    // showing a wrong one.
    const int type = copy ? m_typePopUp->findData(copy->securityType()) : -1;
    m_typePopUp->setCurrentIndex(type);
    const int risk = copy ? m_riskTypePopUp->findData(copy->securityRiskType()) : -1;
    m_riskTypePopUp->setCurrentIndex(risk);
    // Noon stands for the day; the handler of the field's signal takes only the date from it.
    m_dateField->setObjectValue(QDateTime(m_currentDate.isValid() ? m_currentDate : QDate::currentDate(), QTime(12, 0)));
    // The maximum is set before the value, since QSlider would cut a value beyond the old maximum.
    // It stays at least 1 to match the minimum. Index 2 is position 3, and a day without a price
    // puts the slider at its end.
    m_slider->setMaximum(std::max<int>(1, int(m_graphData.count())));
    const qsizetype index = m_graphData.indexOfPrice(m_currentSecurityPrice);
    m_slider->setValue(index >= 0 ? int(index) + 1 : m_slider->maximum());

    QString latest;
    QVTSecurity *security = selectedSecurity();
    if (security && m_graphData.count() > 0) {
        // Read from the document's last price, not from the copy, so the label does not follow
        // typing before it is saved.
        const std::optional<Decimal> close = m_graphData.prices().last()->closingPrice();
        if (close && !close->isNaN())
            latest = security->currency() ? security->currency()->currencyFormatter().stringFromNumber(*close)
                                          : placeholderText(close);
    }
    m_currentPriceField->setText(latest);
    // Cleared before loadPriceFields, which sets the flag for itself and puts back what it found.
    m_loading = false;
    loadPriceFields();
}

void QVTSecuritiesViewController::loadPriceFields()
{
    if (!m_closeField)
        return;
    // The previous state is restored rather than false, so that a caller in the middle of loading
    // stays so.
    const bool wasLoading = std::exchange(m_loading, true);
    // The fields show the copy's values. Text that could not be read as a number has not reached
    // the copy, so it gives way to the last readable value here.
    const PriceValues values = PriceValues::of(m_scratchPadSecurityPrice);
    m_closeField->setText(fieldText(values.close));
    m_openField->setText(fieldText(values.open));
    m_highField->setText(fieldText(values.high));
    m_lowField->setText(fieldText(values.low));
    m_loading = wasLoading;
}

void QVTSecuritiesViewController::securityFieldEdited()
{
    if (m_loading || !m_scratchPadSecurity)
        return;
    // One edit writes all five fields; the unchanged ones get the values they were loaded with. A
    // pop-up with nothing chosen has invalid data, which toInt turns into 0.
    m_scratchPadSecurity->setName(m_nameField->text());
    m_scratchPadSecurity->setSymbol(m_symbolField->text());
    m_scratchPadSecurity->setNote(m_noteField->text());
    m_scratchPadSecurity->setSecurityType(qint32(m_typePopUp->currentData().toInt()));
    m_scratchPadSecurity->setSecurityRiskType(qint32(m_riskTypePopUp->currentData().toInt()));
    setEdited(true);
}

void QVTSecuritiesViewController::priceFieldEdited(QLineEdit *field)
{
    if (m_loading || !m_scratchPadSecurity)
        return;
    if (!m_currentSecurityPrice && !m_scratchPadSecurityPrice) {
        // Typing for a day without a price begins one for that day.
        auto *prices = m_boundPackage ? dynamic_cast<QVTSecurityFeaturePackage *>(m_boundPackage->securityFeaturePackage())
                                      : nullptr;
        // Looks for a price on exactly this day. If the document has one, no new price is begun,
        // so that the day does not get two.
        const bool stored = prices && prices->securityPriceForSecurityWithId(
                                          m_scratchPadSecurity->uniqueID(), dayStart(m_currentDate), true,
                                          m_boundPackage->packageCalendar());
        if (!stored)
            startNewScratchPadPrice(m_currentDate);
    }
    if (!m_scratchPadSecurityPrice)
        return;
    std::optional<Decimal> value;
    if (readPriceField(field->text(), &value)) {
        if (field == m_closeField)
            m_scratchPadSecurityPrice->setClosingPrice(value);
        else if (field == m_openField)
            m_scratchPadSecurityPrice->setOpeningPrice(value);
        else if (field == m_highField)
            m_scratchPadSecurityPrice->setHighPrice(value);
        else if (field == m_lowField)
            m_scratchPadSecurityPrice->setLowPrice(value);
    }
    // Marked even when the text is not a number yet: the person has started to edit, so Save and
    // Cancel must appear.
    setEdited(true);
}

void QVTSecuritiesViewController::setEdited(bool edited)
{
    // Called on each keystroke; without this check the strip would slide in again every time.
    if (edited == m_edited)
        return;
    m_edited = edited;
    if (edited)
        animateButtonViewIn();
    else
        animateButtonViewOut();
}

// --- saving and the editor protocol -----------------------------------------------------------------

void QVTSecuritiesViewController::save()
{
    // Ends typing in a field; its text is already on the copy.
    if (isViewLoaded() && view()->focusWidget())
        view()->setFocus();
    mirvo::Error error;
    if (!saveSecurity(&error))
        presentError(error);
}

// Writes the copies to the document and saves it. It returns true when there is nothing to save,
// and false with the error filled in when the symbol or the save is refused. On failure the edited
// flag stays set, so the person can correct the values and try again.
bool QVTSecuritiesViewController::saveSecurity(mirvo::Error *error)
{
    QVTSecurity *security = selectedSecurity();
    QVTAccountsPackage *package = m_boundPackage.get();
    if (!security || !m_scratchPadSecurity || !package) {
        setEdited(false);
        return true;
    }
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    // A symbol another security has would stay in the document and fail
    // every later save: it is refused before anything changes.
    QString symbol = m_scratchPadSecurity->symbol();
    // The symbol is passed by address, so the check can alter it; what it leaves there is the
    // symbol that gets stored below.
    if (!QVTSecurity::validateSymbol(&symbol, security, context, error))
        return false;

    // Taken before the first change, as the way back if the save fails.
    const SecurityValues securityBefore = SecurityValues::of(*security);
    SecurityValues edits = SecurityValues::of(*m_scratchPadSecurity);
    edits.symbol = symbol;
    edits.applyTo(*security);

    QVTSecurityPrice *price = m_currentSecurityPrice;
    const PriceValues priceBefore = PriceValues::of(price);
    bool madePrice = false;
    // No price of the document but one on the scratch pad means a day that had none: a real price
    // is inserted with the same date. madePrice records this, as undoing an insertion differs from
    // undoing a change.
    if (!price && m_scratchPadSecurityPrice) {
        const QDateTime date = m_scratchPadSecurityPrice->date().isValid() ? m_scratchPadSecurityPrice->date()
                                                                           : QDateTime::currentDateTime();
        price = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(security->uniqueID(), date, context);
        madePrice = price != nullptr;
    }
    if (price && m_scratchPadSecurityPrice) {
        Q_ASSERT_X(price->date().isValid(), "saveSecurity", "every security price must have a date");
        PriceValues::of(m_scratchPadSecurityPrice).applyTo(*price);
    }
    qvtNameUndoStep(context, "Security Change");

    if (!package->save(error)) {
        // The document goes back to what it was; the edits stay in the copies.
        securityBefore.applyTo(*security);
        if (madePrice)
            context->deleteObject(price);
        else if (price)
            priceBefore.applyTo(*price);
        return false;
    }
    setEdited(false);
    if (madePrice) {
        // The scratch pad's new price has done its work, as the document now has its own. The
        // lists are read again because the graph needs a bar for it, and the new price becomes the
        // selected one.
        dropNewScratchPadPrice();
        m_graphData.setPrices(security->orderedSecurityPrices(), package->packageCalendar());
        if (m_graph)
            m_graph->reloadData();
        selectSecurityPrice(price);
        if (m_graph) {
            m_graph->setDelegate(nullptr);
            m_graph->setSelectedIndex(m_graphData.indexOfPrice(price));
            m_graph->setDelegate(this);
        }
    } else if (m_graph) {
        // The changed price keeps its date and so its place, so the graph is drawn again without
        // choosing a new index.
        m_graphData.setPrices(security->orderedSecurityPrices(), package->packageCalendar());
        m_graph->reloadData();
    }
    loadFields();
    return true;
}

void QVTSecuritiesViewController::cancel()
{
    if (isViewLoaded() && view()->focusWidget())
        view()->setFocus();
    // The focus is moved off the field before the old values are loaded, so that typing has ended
    // by then.
    discardEditing();
}

void QVTSecuritiesViewController::discardEditing()
{
    // Clears the flag first, then copies the document's values over the edits. For a day without a
    // price m_currentSecurityPrice is null, so the new price stays on the scratch pad with its
    // four values emptied.
    setEdited(false);
    QVTSecurity *security = selectedSecurity();
    if (security && m_scratchPadSecurity)
        SecurityValues::of(*security).applyTo(*m_scratchPadSecurity);
    if (m_scratchPadSecurityPrice)
        PriceValues::of(m_currentSecurityPrice).applyTo(*m_scratchPadSecurityPrice);
    loadFields();
}

// True means that nothing was pending. It does not wait for the answer: with edits it opens the
// question and returns false at once, and the caller must give up its step.
bool QVTSecuritiesViewController::commitEditing()
{
    if (!m_edited)
        return true;
    showSaveChangesSheet(nullptr);
    return false;
}

// The callback runs at once with true if nothing is edited, at once with false if the question is
// already open, and otherwise after the person has answered.
void QVTSecuritiesViewController::commitEditingWithCompletion(
    const std::function<void(QVTAccountsViewControllerBase *, bool)> &didCommit)
{
    if (!m_edited) {
        if (didCommit)
            didCommit(this, true);
        return;
    }
    if (m_saveChangesSheet) {
        // One question at a time.
        if (didCommit)
            didCommit(this, false);
        return;
    }
    showSaveChangesSheet([this, didCommit](bool committed) {
        if (didCommit)
            didCommit(this, committed);
    });
}

// done gets true after a save that worked or after Discard, and false after Cancel or a failed
// save. While a question is open, a second call returns without keeping its done.
void QVTSecuritiesViewController::showSaveChangesSheet(std::function<void(bool)> done)
{
    if (m_saveChangesSheet)
        return;
    QMessageBox *box = qvtMakeSheetMessageBox(sheetWindow(), QMessageBox::Warning, securitiesText("Save Changes"),
                                              securitiesText("Would you like to save the changes to this security?"));
    box->setObjectName(QStringLiteral("saveChangesSheet"));
    QPushButton *saveButton = box->addButton(securitiesText("Save"), QMessageBox::AcceptRole);
    QPushButton *discardButton = box->addButton(securitiesText("Discard"), QMessageBox::DestructiveRole);
    QPushButton *cancelButton = box->addButton(securitiesText("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(saveButton);
    box->setEscapeButton(cancelButton);
    m_saveChangesSheet = box;
    QPointer<QVTSecuritiesViewController> self(this);
    // Runs later, when the sheet closes, so it first checks that the controller is still there.
    // Closing the sheet with Escape counts as Cancel.
    connect(box, &QMessageBox::finished, this, [self, box, saveButton, discardButton, done] {
        if (!self)
            return;
        QAbstractButton *clicked = box->clickedButton();
        bool committed = false;
        if (clicked == saveButton) {
            mirvo::Error error;
            committed = self->saveSecurity(&error);
            if (!committed)
                self->presentError(error);
        } else if (clicked == discardButton) {
            self->discardEditing();
            // Discarding counts as committed, since no edits are left to stand in the way of
            // whatever asked.
            committed = true;
        }
        if (done)
            done(committed);
    });
    box->open();
}

// --- commands ----------------------------------------------------------------------------------------

void QVTSecuritiesViewController::addNewSecurity()
{
    QVTAccountsPackage *package = m_boundPackage.get();
    if (!package)
        return;
    // Made on first use with the package bound at that time, and deleted in the destructor.
    if (!m_newSecurityController)
        m_newSecurityController = new QVTNewSecurityWindowController(*package);
    // One controller for the view's life: every use starts afresh.
    m_newSecurityController->setName(QString());
    m_newSecurityController->setSymbol(QString());
    m_newSecurityController->setNote(QString());
    m_newSecurityController->setSecurityType(1);
    m_newSecurityController->setSecurityRiskType(2);
    m_newSecurityController->setCurrency(package->defaultCurrencyCreate(true));
    QPointer<QVTSecuritiesViewController> self(this);
    m_newSecurityController->beginSheetModalForWindow(sheetWindow(),
                                                      [self](QVTNewSecurityWindowController *, QVTSecurity *made) {
                                                          if (self)
                                                              self->newSecurityWindowControllerDidEnd(made);
                                                      });
}

void QVTSecuritiesViewController::newSecurityWindowControllerDidEnd(QVTSecurity *security)
{
    QVTAccountsPackage *package = m_boundPackage.get();
    if (!package)
        return;
    // A null security means that the sheet ended without making one, so there is no undo step to
    // name.
    if (security)
        qvtNameUndoStep(package->managedObjectContext(), "New Security");
    mirvo::Error error;
    if (!package->save(&error))
        QVTUserInteraction::current().presentError(error, nullptr);
    // Runs directly instead of through scheduleListUpdate, because the new security needs its row
    // before it can be selected below.
    updateVisibleSecurities();
    if (security && m_tableView) {
        // The flag holds back the table's own reaction, so the pane is updated once, by the last
        // call. If the search hides the new security it has no row: the selection is cleared and
        // nothing scrolls.
        m_loading = true;
        selectSecurity(security);
        m_loading = false;
        setupScratchPadForSecurity(security);
        const int row = m_listModel->rowOf(security);
        if (row >= 0)
            m_tableView->scrollTo(m_listModel->index(row, 0));
    }
    if (!m_currentDate.isValid())
        m_currentDate = QDate::currentDate();
    updateForSecuritySelectionChange();
}

void QVTSecuritiesViewController::deleteSecurity()
{
    QList<QVTSecurity *> selected;
    // Takes in the whole selection, unlike the detail pane, which follows one security.
    if (m_tableView)
        for (const QModelIndex &row : m_tableView->selectionModel()->selectedRows())
            if (QVTSecurity *security = m_listModel->securityAt(row.row()))
                selected.append(security);
    if (selected.isEmpty()) {
        QVTUserInteraction::current().beep();
        return;
    }
    // The whole selection is checked before the question. One security in use stops the deletion
    // for all of them, so none of the selection is deleted at that point.
    for (const QVTSecurity *security : std::as_const(selected)) {
        mirvo::Error refusal;
        if (!security->canDeleteSecurity(&refusal)) {
            QMessageBox *box = qvtMakeSheetMessageBox(
                sheetWindow(), QMessageBox::Warning, securitiesText("Security In Use"),
                securitiesText("Some of the securities are in use, they can't be deleted.  Delete any transactions "
                               "associated with them, then try deleting again."));
            box->setObjectName(QStringLiteral("securityInUseAlert"));
            box->addButton(securitiesText("OK"), QMessageBox::AcceptRole);
            box->open();
            return;
        }
    }
    QMessageBox *box = qvtMakeSheetMessageBox(sheetWindow(), QMessageBox::Warning,
                                              securitiesText("Are you sure you want to delete the selected security?"),
                                              securitiesText("This action won't delete any transactions."));
    box->setObjectName(QStringLiteral("deleteSecurityAlert"));
    QPushButton *deleteButton = box->addButton(securitiesText("Delete"), QMessageBox::AcceptRole);
    QPushButton *cancelButton = box->addButton(securitiesText("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(deleteButton);
    box->setEscapeButton(cancelButton);
    QPointer<QVTSecuritiesViewController> self(this);
    // The list is captured by value: what gets deleted is what was selected when the question was
    // asked, even if the selection changes meanwhile.
    connect(box, &QMessageBox::finished, this, [self, box, deleteButton, selected] {
        if (self && box->clickedButton() == deleteButton)
            self->doDelete(selected);
    });
    box->open();
}

void QVTSecuritiesViewController::doDelete(const QList<QVTSecurity *> &securities)
{
    QVTAccountsPackage *package = m_boundPackage.get();
    if (!package)
        return;
    // Ends the edits first, so that the list update below sees no pending typing for a security
    // that is about to go.
    setEdited(false);
    for (QVTSecurity *security : securities) {
        // The sheet was open for a while, and a security may have been deleted elsewhere by now.
        // An error with one security is shown and the loop goes on with the next.
        if (isGoneSecurity(security))
            continue;
        mirvo::Error error;
        if (!package->deleteSecurity(security, &error))
            QVTUserInteraction::current().presentError(error, nullptr);
    }
    qvtNameUndoStep(package->managedObjectContext(), securities.size() == 1 ? "Delete Security" : "Delete Securities");
    updateVisibleSecurities();
}

void QVTSecuritiesViewController::deletePriceHistory()
{
    // Works on the one security in the detail pane, even when several rows are selected.
    QVTSecurity *security = selectedSecurity();
    if (!security) {
        QVTUserInteraction::current().beep();
        return;
    }
    QMessageBox *box = qvtMakeSheetMessageBox(sheetWindow(), QMessageBox::Warning,
                                              securitiesText("Are you sure you want to delete the prices of the selected securities?"),
                                              QString());
    box->setObjectName(QStringLiteral("deletePricesAlert"));
    QPushButton *deleteButton = box->addButton(securitiesText("Delete Prices"), QMessageBox::AcceptRole);
    QPushButton *cancelButton = box->addButton(securitiesText("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(deleteButton);
    box->setEscapeButton(cancelButton);
    QPointer<QVTSecuritiesViewController> self(this);
    connect(box, &QMessageBox::finished, this, [self, box, deleteButton, security] {
        // The state is checked again after the answer, since the security or the package may have
        // gone while the sheet was open.
        if (!self || box->clickedButton() != deleteButton || isGoneSecurity(security) || !self->m_boundPackage)
            return;
        // A price begun for the day shown is dropped as well, so that it cannot be saved into the
        // emptied history.
        self->dropNewScratchPadPrice();
        // A price leaves the history by losing its security.
        for (QVTSecurityPrice *price : security->orderedSecurityPrices())
            price->setSecurity(nullptr);
        qvtNameUndoStep(self->m_boundPackage->managedObjectContext(), "Delete Prices");
        mirvo::Error error;
        if (!self->m_boundPackage->save(&error)) {
            QVTUserInteraction::current().presentError(error, self->sheetWindow());
            return;
        }
        self->updateForSecuritySelectionChange();
    });
    box->open();
}

// An empty function turns Refresh off. The button may not exist yet; makeButtonBarView then sets
// its state from the same member.
void QVTSecuritiesViewController::setQuoteDownloader(QuoteDownloader downloader)
{
    m_quoteDownloader = std::move(downloader);
    if (m_refreshButton)
        m_refreshButton->setEnabled(bool(m_quoteDownloader));
}

void QVTSecuritiesViewController::refreshHistoricalPrices()
{
    if (!m_quoteDownloader || !m_boundPackage)
        return;
    // Covers the active securities of the package, including those the search hides. One without
    // an ID is left out, as the downloader finds securities by ID.
    QStringList ids;
    for (const QVTSecurity *security : m_boundPackage->orderedActiveSecurities())
        if (!security->uniqueID().isEmpty())
            ids.append(security->uniqueID());
    m_quoteDownloader(ids);
}

void QVTSecuritiesViewController::lookupSecurityOnline()
{
    QVTSecurity *security = selectedSecurity();
    // The missing address is reported only when a security is selected. Without one the URL below
    // stays empty and there is just a beep.
    if (security && QVTSecurityQuotePage::quotePageBase().isEmpty()) {
        QVTOnlineServiceSettings::presentMissingAddress(QVTOnlineServiceSettings::quotePageMissingSentence(), sheetWindow());
        return;
    }
    const QUrl url = security ? QVTSecurityQuotePage::quotePageURLForSecurity(*security) : QUrl();
    if (url.isEmpty()) {
        QVTUserInteraction::current().beep();
        return;
    }
    QDesktopServices::openUrl(url);
}

void QVTSecuritiesViewController::researchSecurityOnline()
{
    QVTSecurity *security = selectedSecurity();
    if (!security) {
        QVTUserInteraction::current().beep();
        return;
    }
    // The site is checked after the selection, so a person is told about a missing setting only
    // when it is what stands in the way.
    const QString site = QVTSecurityResearchSites::currentOnlineResourceAddress();
    if (site.isEmpty()) {
        QVTOnlineServiceSettings::presentMissingAddress(QVTOnlineServiceSettings::researchSiteMissingSentence(),
                                                        sheetWindow());
        return;
    }
    // The symbol is the search term when there is one; otherwise the short display name takes its
    // place.
    const QUrl url = QVTSecurityResearchSites::researchURL(
        site, security->symbol().isEmpty() ? security->displayNameShort() : security->symbol());
    if (url.isEmpty()) {
        QVTUserInteraction::current().beep();
        return;
    }
    QDesktopServices::openUrl(url);
}

// --- helpers ---------------------------------------------------------------------------------------------

void QVTSecuritiesViewController::presentError(const mirvo::Error &error)
{
    // Errors appear on the window that shows this view; before the view is loaded the window
    // passed is null.
    QVTUserInteraction::current().presentError(error, sheetWindow());
}

QWidget *QVTSecuritiesViewController::sheetWindow()
{
    // isViewLoaded is asked first, so view() is used only once there is a view.
    return isViewLoaded() ? view()->window() : nullptr;
}
