/*
 * Edits a report by way of a scratch-pad copy that a session holds: refreshControls() fills the
 * controls from the copy, their signals write changes back to it, and save() has the session store
 * it. The flag m_refreshing keeps the two directions apart, so that filling a control is not taken
 * for an edit. The same window serves reports with and without categories, and the controls of the
 * other kind stay null. The controls must exist before the copy is set up, or nothing is filled.
 */
#include "QVTReportEditorWindowController.h"
#include "localization/QVTCountedUnitTitles.h"

#include "QVTReportDateOptionPopUpButton.h"

#include "QVTReportAccountSelectionNode.h"
#include "QVTReportEditorSession.h"
#include "QVTReportRuleTemplates.h"
#include "QVTSmartAccountPredicateEditorRowTemplate.h"
#include "controls/QVTDateTextField.h"
#include "ruleeditor/QVTMRuleEditor.h"
#include "popup/QVTMPopupWindow.h"

#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "reports/QVTReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString editorText(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// Each tree item keeps a bare pointer to its node under this role. The item does not own the node,
// so it must not be used once the session has dropped its nodes.
constexpr int kNodeRole = Qt::UserRole + 1;

// Turns each row description into a rule row with one key path on the left, the row's values as
// constants on the right, and a choice of equal or not equal between them.
QList<std::shared_ptr<QVTMRuleEditorRowTemplate>> rowTemplates(const QList<QVTReportRuleTemplate> &rows,
                                                               QVTAccountsPackage *package)
{
    using Naming = QVTReportRuleTemplate::Naming;
    QList<std::shared_ptr<QVTMRuleEditorRowTemplate>> templates;
    for (const QVTReportRuleTemplate &row : rows) {
        QList<mirvo::Expression> right;
        for (const QVariant &value : row.values)
            right.append(mirvo::Expression::constant(value));
        auto made = std::make_shared<QVTSmartAccountPredicateEditorRowTemplate>(
            QList<mirvo::Expression>{mirvo::Expression::keyPath(row.keyPath)}, right, mirvo::ComparisonModifier::Direct,
            QList<mirvo::PredicateOperator>{mirvo::PredicateOperator::EqualTo, mirvo::PredicateOperator::NotEqualTo}, 0,
            row.title, row.keyPath);
        // The constants are raw values, so the popup that lists them needs readable names. Account
        // types and booleans are named without the package; the other kinds are given it to look
        // names up.
        switch (row.naming) {
        case Naming::CategoryNames: made->updateCategoryNamesAtPopupIndex(2, package); break;
        case Naming::PrimaryAccountAndCategoryNames: made->updatePrimaryAccountAndCategoryNamesAtPopupIndex(2, package); break;
        case Naming::PrimaryAccountNames: made->updatePrimaryAccountNamesAtPopupIndex(2, package); break;
        case Naming::CurrencyNames: made->updateCurrencyNamesAtPopupIndex(2, package); break;
        case Naming::AccountTypeNames: made->updateAccounTypeNamesAtPopupIndex(2); break;
        case Naming::BooleanNames: made->updateBooleanNamesAtPopupIndex(2); break;
        }
        templates.append(made);
    }
    return templates;
}

// A node is 1 when selected and -1 when mixed; any other value shows as unchecked. The itemChanged
// handler in loadContentView() maps the states back the same way.
Qt::CheckState checkStateOf(qint64 selected)
{
    return selected == 1 ? Qt::Checked : selected == -1 ? Qt::PartiallyChecked : Qt::Unchecked;
}

} // namespace

QVTReportEditorWindowController::QVTReportEditorWindowController(std::shared_ptr<QVTAccountsPackage> accountsPackage,
                                                                 bool showsCategories, QObject *parent)
    : QVTMainSourceListItemEditorWindowController(std::move(accountsPackage), parent), m_showsCategories(showsCategories)
{
    // The parameter of the same name hides the accessor and has already been moved from, so the
    // package is read back through this->.
    m_session = std::make_unique<QVTReportEditorSession>(this->accountsPackage(), scratchPadAccountsPackage());
    m_session->setEditedHandler([this](bool edited) { setEdited(edited); });
}

QVTReportEditorWindowController::~QVTReportEditorWindowController() = default;

// This list must equal the two case lists in editorForReport() taken together; a type added only
// here would be announced as editable and then get no editor.
bool QVTReportEditorWindowController::reportTypeHasEditor(qint32 type)
{
    switch (type) {
    case 0: case 1: case 9: case 13: case 14: case 3: case 5: case 6: case 8: case 12: case 15:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<QVTReportEditorWindowController>
QVTReportEditorWindowController::editorForReport(QVTReport *report, std::shared_ptr<QVTAccountsPackage> package)
{
    if (!report)
        return nullptr;
    std::unique_ptr<QVTReportEditorWindowController> editor;
    // Types 0, 1, 9, 13 and 14 get the expense editor, and 3, 5, 6, 8, 12 and 15 the net worth
    // one. Any other type gives null, as a null report does, so callers must check the result.
    switch (report->reportType()) {
    case 0: case 1: case 9: case 13: case 14:
        editor = std::make_unique<QVTExpenseReportEditorWindowController>(std::move(package));
        break;
    case 3: case 5: case 6: case 8: case 12: case 15:
        editor = std::make_unique<QVTNetWorthReportEditorWindowController>(std::move(package));
        break;
    default:
        return nullptr;
    }
    editor->setReport(report);
    return editor;
}

QList<std::shared_ptr<QVTMRuleEditorRowTemplate>>
QVTReportEditorWindowController::categoryPredicateEditorTemplatesForAccountsPackage(QVTAccountsPackage *package,
                                                                                   bool includeHidden)
{
    // Without a package there is nothing to list, and the result is empty.
    return package ? rowTemplates(QVTReportRuleTemplates::categoryTemplates(*package, includeHidden), package)
                   : QList<std::shared_ptr<QVTMRuleEditorRowTemplate>>();
}

QList<std::shared_ptr<QVTMRuleEditorRowTemplate>>
QVTReportEditorWindowController::accountPredicateEditorTemplatesForAccountsPackage(QVTAccountsPackage *package,
                                                                                  bool includeHidden)
{
    return package ? rowTemplates(QVTReportRuleTemplates::accountTemplates(*package, includeHidden), package)
                   : QList<std::shared_ptr<QVTMRuleEditorRowTemplate>>();
}

// Type 12 alone rules scheduled transactions out. With no report yet they count as allowed.
bool QVTReportEditorWindowController::canIncludeScheduledTransactions() const
{
    return !m_report || m_report->reportType() != 12;
}

void QVTReportEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point)
{
    // Called for its effect: the window and its controls have to exist, because refreshControls()
    // returns at once while m_nameField is null.
    window();
    setupScratchPadForReport(m_report);
    // Asked after the setup, which ends with setEdited(false) and would wipe the mark. The zero
    // timer sets it when the event loop next runs.
    if (m_session->reportUsesHiddenAccounts()) {
        // The lists show active accounts only: the user is asked to save the
        // report without the hidden ones when the window closes.
        QTimer::singleShot(0, this, [this] { setEdited(true); });
    }
    QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(parentWindow, point);
}

void QVTReportEditorWindowController::setupScratchPadForReport(QVTReport *report)
{
    m_report = report;
    // The session makes its new copy first; everything below reads from that copy.
    m_session->setupScratchPadForReport(report);
    const bool hidden = accountsPackage()->useHiddenAccountsInCalculations();
    // The row templates go in before refreshControls() sets the predicates, so that those meet
    // rows made for the current package. The editors are null while the view is not built.
    if (m_accountRulesEditor)
        m_accountRulesEditor->setRowTemplates(accountPredicateEditorTemplatesForAccountsPackage(accountsPackage(), hidden));
    if (m_categoryRulesEditor)
        m_categoryRulesEditor->setRowTemplates(categoryPredicateEditorTemplatesForAccountsPackage(accountsPackage(), hidden));
    refreshControls();
    // Comes last, so that whatever the new templates or the filling set off does not leave a
    // freshly loaded report marked as edited.
    setEdited(false);
}

void QVTReportEditorWindowController::refreshControls()
{
    QVTReport *copy = m_session->scratchPadReport();
    if (!copy || !m_nameField)
        return;
    // setChecked(), setValue(), changes to tree items and new predicates emit the same signals as
    // the user's actions. The handlers look at this flag and leave the copy alone while it is set.
    m_refreshing = true;
    m_nameField->setText(copy->name());
    m_currencyPopup->clear();
    for (mirvo::ManagedObject *object : scratchPadAccountsPackage()->orderedActiveCurrencies())
        if (auto *currency = dynamic_cast<QVTCurrency *>(object))
            m_currencyPopup->addItem(QStringLiteral("%1 (%2)").arg(currency->stringValue(QStringLiteral("name")),
                                                                   currency->code()),
                                     currency->code());
    // A currency that is not among the active ones is not found, and index -1 leaves the popup
    // without a choice.
    if (QVTCurrency *currency = copy->currency())
        m_currencyPopup->setCurrentIndex(m_currencyPopup->findData(currency->code()));
    m_datePopup->setOption(m_session->dateOption());
    m_customDateBox->setVisible(m_session->displayCustomDateOptions());
    // The count is cut to the field's maximum while still 64 bits wide, so the cast to int cannot
    // overflow: 20000 shows as 9999.
    m_countField->setValue(int(std::min<qint64>(m_session->customDateIntervalCount(), m_countField->maximum())));
    // Looked up by data because types and rows differ: type 5, days, sits in row 4.
    m_intervalPopup->setCurrentIndex(m_intervalPopup->findData(m_session->customDateIntervalType()));
    m_forwardBox->setChecked(m_session->customDateGoesForward());
    // Here the tag can serve as the index, since the two items carry 0 and 1 in that order.
    m_untilDatePopup->setCurrentIndex(m_session->untilDateTag());
    // An invalid date is passed as an empty variant, which leaves the field without a date.
    m_untilDateField->setObjectValue(m_session->customDate().isValid() ? QVariant(m_session->customDate()) : QVariant());
    m_untilDateField->setVisible(m_session->untilDateTag() == 1);
    m_uncategorizedBox->setChecked(copy->includeUncategorizedLineItems());
    // This box exists only in the window without categories.
    if (m_scheduledBox) {
        m_scheduledBox->setChecked(copy->includeScheduledTransactions());
        m_scheduledBox->setEnabled(canIncludeScheduledTransactions());
    }
    m_accountCriteriaPopup->setCurrentIndex(copy->useAccountSmartCriteria() ? 1 : 0);
    // The old items go before new ones are made, as they point to the nodes of an earlier fill.
    m_accountListView->clear();
    fillTree(m_accountListView, m_session->sourceAccountNodes(), nullptr);
    m_accountRulesEditor->setPredicate(copy->accountPredicate());
    if (m_categoryListView) {
        // The filter options are 0 to include the checked categories, 1 to exclude them and 2 to
        // use the rules.
        m_categoryCriteriaPopup->setCurrentIndex(m_categoryCriteriaPopup->findData(copy->categoryFilterOption()));
        m_categoryListView->clear();
        fillTree(m_categoryListView, m_session->destinationAccountNodes(), nullptr);
        m_categoryRulesEditor->setPredicate(copy->categoryPredicate());
    }
    // Still under m_refreshing, because this may add a first row to a rule editor, which must not
    // count as the user's edit.
    updateCriteriaBoxes();
    m_refreshing = false;
}

// Builds the items depth first to mirror the node tree. A null parent marks the outermost call.
void QVTReportEditorWindowController::fillTree(QTreeWidget *tree,
                                               const std::vector<std::unique_ptr<QVTReportAccountSelectionNode>> &nodes,
                                               QTreeWidgetItem *parent)
{
    for (const auto &node : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node->account()->name());
        item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void *>(node.get())));
        // Without the selectable flag a row can be checked but not highlighted.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        fillTree(tree, node->children(), item);
    }
    // Only the outermost call does this, once all items exist; otherwise each branch would walk
    // the whole tree again.
    if (!parent) {
        refreshChecks(tree);
        tree->expandAll();
    }
}

void QVTReportEditorWindowController::refreshChecks(QTreeWidget *tree)
{
    // The old value is put back at the end rather than false, because refreshControls() calls this
    // in the middle of its own fill and still needs the flag set afterwards.
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    // The whole tree is read again, as one changed node can alter the state of its parents and
    // children. A std::function is used because the walk calls itself.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        auto *node = static_cast<QVTReportAccountSelectionNode *>(item->data(0, kNodeRole).value<void *>());
        if (node) {
            item->setCheckState(0, checkStateOf(node->selected()));
            item->setDisabled(!node->enabled());
        }
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    m_refreshing = wasRefreshing;
}

void QVTReportEditorWindowController::updateCriteriaBoxes()
{
    QVTReport *copy = m_session->scratchPadReport();
    if (!copy)
        return;
    const auto show = [](QStackedWidget *box, QVTMRuleEditor *rules, bool useRules) {
        box->setCurrentIndex(useRules ? 1 : 0);
        // An editor without rows would show an empty page, so switching to rules gives it a first
        // one. Existing rows are left alone.
        if (useRules && rules->numberOfRows() == 0)
            rules->addRow();
    };
    show(m_accountCriteriaBox, m_accountRulesEditor, copy->useAccountSmartCriteria());
    // Options 0 and 1 share the list of checked categories; only 2 shows the rules.
    if (m_categoryCriteriaBox)
        show(m_categoryCriteriaBox, m_categoryRulesEditor, copy->categoryFilterOption() == 2);
}

bool QVTReportEditorWindowController::saveReport(mirvo::Error *error)
{
    return m_session->saveReport(error);
}

void QVTReportEditorWindowController::save()
{
    // When this refuses, nothing is saved and the window stays as it is.
    if (!makeWindowFirstResponder())
        return;
    mirvo::Error error;
    const bool saved = saveReport(&error);
    // The document's one box for a failed save: the cause in words, the
    // store's text under its details, and no second box from the autosave
    // that the same change armed. It is shown on the window the editor is
    // attached to, which outlives the editor. A change the person took back
    // when asked needs no word.
    if (!saved && !qvtIsChangeTakenBack(error)) {
        // window() is asked only if the window is already loaded, so that looking for a parent
        // does not build it.
        QWidget *attachedTo = isWindowLoaded() ? window()->parentWidget() : nullptr;
        QVTUserInteraction::current().presentSaveFailure(error, attachedTo ? attachedTo->window() : nullptr);
    }
    // Success reports to the delegate and closes. A failure, also one the person took back, only
    // tells the delegate false.
    if (saved) {
        reportSaveAndClose(saved, m_report, &QVTMainSourceListItemEditorDelegate::reportEditorControllerDidCommitChanges);
    } else if (delegate()) {
        // The window stays open with the user's settings.
        delegate()->reportEditorControllerDidCommitChanges(this, false, m_report);
    }
}

void QVTReportEditorWindowController::cancel()
{
    cancelAndReport(m_report, &QVTMainSourceListItemEditorDelegate::reportEditorControllerDidCommitChanges);
}

void QVTReportEditorWindowController::discardEditing()
{
    QVTMainSourceListItemEditorWindowController::discardEditing();
    // Setting the scratch pad up again from the untouched report brings the stored values back
    // into the controls and clears the edited mark.
    setupScratchPadForReport(m_report);
}

void QVTReportEditorWindowController::closeWindow()
{
    // The items point to nodes they do not own, so they are removed before the window closes. Each
    // pointer is checked because the view may never have been built, and the category list exists
    // in one kind of window only.
    if (m_accountListView)
        m_accountListView->clear();
    if (m_categoryListView)
        m_categoryListView->clear();
    if (m_currencyPopup)
        m_currencyPopup->clear();
    QVTMainSourceListItemEditorWindowController::closeWindow();
}

QWidget *QVTReportEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(m_showsCategories ? QStringLiteral("QVTExpenseReportEditorWindow")
                                          : QStringLiteral("QVTNetWorthReportEditorWindow"));
    auto *layout = new QVBoxLayout(view);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit(view);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setMinimumWidth(260);
    form->addRow(editorText("Name:"), m_nameField);
    m_currencyPopup = new QComboBox(view);
    m_currencyPopup->setObjectName(QStringLiteral("currencyPopup"));
    form->addRow(editorText("Currency:"), m_currencyPopup);
    m_datePopup = new QVTReportDateOptionPopUpButton(view);
    m_datePopup->setObjectName(QStringLiteral("datePopup"));
    form->addRow(editorText("Date Range:"), m_datePopup);

    m_customDateBox = new QWidget(view);
    auto *custom = new QHBoxLayout(m_customDateBox);
    custom->setContentsMargins(0, 0, 0, 0);
    m_countField = new QSpinBox(m_customDateBox);
    m_countField->setRange(0, 9999);
    m_intervalPopup = new QComboBox(m_customDateBox);
    // Static because the lambda below uses the table long after this method has returned. The
    // first number is the session's interval type, stored as item data; the row is only the place
    // in the table.
    static constexpr std::pair<int, const char *> kUnits[] = {{0, "Weeks"}, {2, "Months"}, {3, "Quarters"}, {4, "Years"}, {5, "Days"}};
    for (const auto &[type, title] : kUnits)
        m_intervalPopup->addItem(editorText(title), type);
    // The unit titles follow the number in the count field. The item passed in is a row, so it
    // indexes the table directly and must not be taken for an interval type.
    qvtKeepUnitTitlesCounted(m_intervalPopup, m_countField, [](int item, int number) {
        return qvtCountedUnitTitle(kUnits[item].second, number, editorText);
    });
    m_forwardBox = new QCheckBox(editorText("Forward"), m_customDateBox);
    m_untilDatePopup = new QComboBox(m_customDateBox);
    m_untilDatePopup->setObjectName(QStringLiteral("untilDatePopup"));
    m_untilDatePopup->addItem(editorText("up to today"), 0);
    m_untilDatePopup->addItem(editorText("up to a date"), 1);
    custom->addWidget(m_countField);
    custom->addWidget(m_intervalPopup);
    custom->addWidget(m_forwardBox);
    custom->addWidget(m_untilDatePopup);
    // The date "up to a date" means, with the kit's calendar pop-up.
    m_untilDateField = qvtNewCustomRangeDateField(m_customDateBox,
                                                  [this](const QDateTime &date) { m_session->setCustomDate(date); });
    custom->addWidget(m_untilDateField);
    form->addRow(QString(), m_customDateBox);
    m_uncategorizedBox = new QCheckBox(editorText("Include uncategorized transactions"), view);
    form->addRow(QString(), m_uncategorizedBox);
    // The box is made only for reports without categories, so each later use checks the pointer
    // first.
    if (!m_showsCategories) {
        m_scheduledBox = new QCheckBox(editorText("Include scheduled transactions"), view);
        m_scheduledBox->setObjectName(QStringLiteral("includeScheduledTransactions"));
        form->addRow(QString(), m_scheduledBox);
    }
    layout->addLayout(form);

    // Makes a stack of two pages, the list of checked items at 0 and the rules at 1.
    // updateCriteriaBoxes() switches by these numbers, so the order of the two addWidget() calls
    // matters.
    const auto criteriaBox = [view](QTreeWidget **list, QVTMRuleEditor **rules) {
        auto *box = new QStackedWidget(view);
        *list = new QTreeWidget(box);
        (*list)->setHeaderHidden(true);
        (*list)->setMinimumHeight(140);
        *rules = new QVTMRuleEditor(box);
        box->addWidget(*list);
        box->addWidget(*rules);
        return box;
    };
    m_accountCriteriaPopup = new QComboBox(view);
    m_accountCriteriaPopup->addItem(editorText("Accounts checked below"), 0);
    m_accountCriteriaPopup->addItem(editorText("Accounts matching rules"), 1);
    layout->addWidget(new QLabel(editorText("Accounts:"), view));
    layout->addWidget(m_accountCriteriaPopup);
    // Plain locals receive the new widgets because the members are guarded pointers, whose address
    // cannot be passed as a plain pointer's.
    QTreeWidget *accountList = nullptr;
    QVTMRuleEditor *accountRules = nullptr;
    m_accountCriteriaBox = criteriaBox(&accountList, &accountRules);
    m_accountListView = accountList;
    m_accountListView->setObjectName(QStringLiteral("accountListView"));
    m_accountRulesEditor = accountRules;
    layout->addWidget(m_accountCriteriaBox, 1);

    if (m_showsCategories) {
        m_categoryCriteriaPopup = new QComboBox(view);
        m_categoryCriteriaPopup->addItem(editorText("Include checked categories"), 0);
        m_categoryCriteriaPopup->addItem(editorText("Exclude checked categories"), 1);
        m_categoryCriteriaPopup->addItem(editorText("Categories matching rules"), 2);
        auto *categoryRow = new QHBoxLayout;
        categoryRow->addWidget(new QLabel(editorText("Categories:"), view));
        categoryRow->addWidget(m_categoryCriteriaPopup, 1);
        auto *toggle = new QPushButton(editorText("Select All"), view);
        toggle->setObjectName(QStringLiteral("toggleDestinationAccountNodes"));
        categoryRow->addWidget(toggle);
        layout->addLayout(categoryRow);
        QTreeWidget *categoryList = nullptr;
        QVTMRuleEditor *categoryRules = nullptr;
        m_categoryCriteriaBox = criteriaBox(&categoryList, &categoryRules);
        m_categoryListView = categoryList;
        m_categoryListView->setObjectName(QStringLiteral("categoryListView"));
        m_categoryRulesEditor = categoryRules;
        // A stretch of 2 against 1 gives the categories twice the accounts' share of spare height.
        layout->addWidget(m_categoryCriteriaBox, 2);
        connect(toggle, &QPushButton::clicked, this, [this] {
            m_session->toggleDestinationAccountNodes();
            // The session changed the nodes, not the tree items, so the check boxes have to be
            // read again.
            refreshChecks(m_categoryListView);
        });
        // The activated signal comes only from the user's choice, so this handler needs no look at
        // m_refreshing.
        connect(m_categoryCriteriaPopup, &QComboBox::activated, this, [this] {
            m_session->setCategoryFilterOption(m_categoryCriteriaPopup->currentData().toInt());
            refreshChecks(m_categoryListView);
            updateCriteriaBoxes();
            setEdited(true);
        });
        connect(m_categoryRulesEditor, &QVTMRuleEditor::predicateChanged, this, [this] {
            if (m_refreshing || !m_session->scratchPadReport())
                return;
            m_session->scratchPadReport()->setCategoryPredicate(m_categoryRulesEditor->predicate());
            setEdited(true);
        });
    }
    addCancelAndSaveButtons(layout);

    // Wraps a change to the copy into a slot: it drops out during a refresh or without a copy, and
    // otherwise runs the change with the signal's arguments and marks the window edited. Typing
    // "Rent" as the name calls the change with the copy and "Rent", which sets the name.
    const auto edit = [this](auto change) {
        return [this, change](auto &&...args) {
            QVTReport *copy = m_session->scratchPadReport();
            if (m_refreshing || !copy)
                return;
            change(copy, args...);
            setEdited(true);
        };
    };
    connect(m_nameField, &QLineEdit::textEdited, this, edit([](QVTReport *copy, const QString &text) { copy->setName(text); }));
    // The currency is looked up by code in the scratch pad's package, where the copy lives, and
    // not in the document's own package.
    connect(m_currencyPopup, &QComboBox::activated, this, edit([this](QVTReport *copy, int) {
        copy->setCurrency(scratchPadAccountsPackage()->currencyForCurrencyCode(m_currencyPopup->currentData().toString()));
    }));
    connect(m_uncategorizedBox, &QCheckBox::toggled, this,
            edit([](QVTReport *copy, bool on) { copy->setIncludeUncategorizedLineItems(on); }));
    if (m_scheduledBox)
        connect(m_scheduledBox, &QCheckBox::toggled, this,
                edit([](QVTReport *copy, bool on) { copy->setIncludeScheduledTransactions(on); }));
    connect(m_datePopup, &QComboBox::activated, this, [this] {
        m_session->setDateOption(m_datePopup->option());
        // A new date option can show or hide the custom range and change its values, so all
        // controls are read again from the session.
        refreshControls();
        setEdited(true);
    });
    connect(m_countField, &QSpinBox::valueChanged, this, [this](int value) {
        // Without this check a refresh would write the shown value back: a stored count of 20000
        // would turn into 9999 just by opening the report.
        if (!m_refreshing)
            m_session->setCustomDateIntervalCount(value);
    });
    connect(m_intervalPopup, &QComboBox::activated, this,
            [this] { m_session->setCustomDateIntervalType(m_intervalPopup->currentData().toInt()); });
    connect(m_forwardBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing) {
            m_session->setCustomDateGoesForward(on);
            setEdited(true);
        }
    });
    connect(m_untilDatePopup, &QComboBox::activated, this, [this] {
        m_session->untilDateChanged(m_untilDatePopup->currentData().toInt());
        // The session may hold another date after the tag changed, so the field is filled again
        // from it before it is shown or hidden.
        m_untilDateField->setObjectValue(m_session->customDate().isValid() ? QVariant(m_session->customDate()) : QVariant());
        m_untilDateField->setVisible(m_session->untilDateTag() == 1);
    });
    connect(m_accountCriteriaPopup, &QComboBox::activated, this, edit([this](QVTReport *copy, int) {
        // The flag goes to the copy first, because updateCriteriaBoxes() reads it from there to
        // choose the page.
        copy->setUseAccountSmartCriteria(m_accountCriteriaPopup->currentData().toInt() != 0);
        updateCriteriaBoxes();
    }));
    connect(m_accountRulesEditor, &QVTMRuleEditor::predicateChanged, this, [this] {
        if (m_refreshing || !m_session->scratchPadReport())
            return;
        m_session->scratchPadReport()->setAccountPredicate(m_accountRulesEditor->predicate());
        setEdited(true);
    });
    // Both trees share one handler; the category tree is null in the window without categories.
    for (QTreeWidget *tree : {m_accountListView.data(), m_categoryListView.data()}) {
        if (!tree)
            continue;
        connect(tree, &QTreeWidget::itemChanged, this, [this, tree](QTreeWidgetItem *item, int) {
            // refreshChecks() below changes items itself and would call this handler again without
            // end if the flag did not stop it.
            if (m_refreshing)
                return;
            auto *node = static_cast<QVTReportAccountSelectionNode *>(item->data(0, kNodeRole).value<void *>());
            // A node that is not enabled keeps its state, whatever the item shows.
            if (!node || !node->enabled())
                return;
            // A mixed box proposes checked after unchecked, as the node wants.
            const Qt::CheckState state = item->checkState(0);
            // The box only proposes a state. The node may settle on another or pass it on to its
            // relatives, so refreshChecks() then shows what the nodes really hold.
            node->setSelected(state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? -1 : 0);
            refreshChecks(tree);
            setEdited(true);
        });
    }
    return view;
}
