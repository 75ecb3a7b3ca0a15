/*
 * Runs the assistant that creates a new report, with one view controller per step and one session
 * shared by them all. The session holds the answers and the current step; a controller takes its
 * step from it when constructed and builds the matching page when the sheet asks. Some choices go
 * to the session as they are made, while others wait in the widgets for a commit function that
 * runs before the session advances. Going forward pushes a controller for the new step, and going
 * back rewinds the session and pops the page. The caller's callback receives the report once the
 * sheet has ended successfully.
 */
#include "QVTNewReportAssistantStepViewController.h"
#include "localization/QVTCountedUnitTitles.h"

#include "QVTReportDateOptionPopUpButton.h"
#include "QVTReportEditorWindowController.h"

#include "QVTAssistantWindowController.h"
#include "controls/QVTDateTextField.h"
#include "ruleeditor/QVTMRuleEditor.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using Step = QVTNewReportAssistantSession::Step;

namespace {

// A plain function of a C string, so that the date page can also pass it on as the translator for
// its counted unit titles.
QString stepText(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// Item data role under which rows keep their model object as a void pointer. Such a pointer must
// be cast back to the exact type it was stored from: QVTPrimaryAccount for the account list,
// QVTAccount for the category tree.
constexpr int kAccountRole = Qt::UserRole + 1;

// The size is relative to the label's own font, so a 10 point font gives a 12 point heading.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

} // namespace

// The step is read once and never follows the session, so the session must already stand on the
// new step when a controller is made for it. Comparing the two later tells whether this page is
// still the current one.
QVTNewReportAssistantStepViewController::QVTNewReportAssistantStepViewController(
    std::shared_ptr<QVTNewReportAssistantSession> session, QVTAssistantWindowController &sheet)
    : m_session(std::move(session)), m_sheet(&sheet), m_step(m_session->currentStep())
{
}

// Either widget may never have been made, and deleting null does nothing. Deleting a widget also
// takes it out of its Qt parent, so the sheet will not delete it a second time.
QVTNewReportAssistantStepViewController::~QVTNewReportAssistantStepViewController()
{
    delete m_view;
    delete m_buttonBar;
}

// The page is built at the first request and kept until the sheet removes it. Building it also
// sets m_commit on the steps that have something to commit.
QWidget *QVTNewReportAssistantStepViewController::mainViewForAssistantWindowController(QVTAssistantWindowController &)
{
    if (!m_view)
        m_view = makeView();
    return m_view;
}

QWidget *QVTNewReportAssistantStepViewController::fullWindowViewForAssistantWindowController(QVTAssistantWindowController &sheet)
{
    return mainViewForAssistantWindowController(sheet);
}

// The type page shows an image of the chosen report itself, so it goes without the icon.
bool QVTNewReportAssistantStepViewController::viewWantsIconForAssistantWindowController(QVTAssistantWindowController &)
{
    return m_step != Step::Type;
}

void QVTNewReportAssistantStepViewController::assistantWindowControllerWillRemoveView(QVTAssistantWindowController &)
{
    // Shown again after going back: its view is set up afresh.
    delete m_view;
    // Null makes the next request build a new page from the session. On the steps with a commit
    // function that also replaces m_commit, which until then refers to deleted widgets and must
    // not run.
    m_view = nullptr;
}

// The bar depends only on the fixed step, so it is built once and survives the rebuilding of the
// page. The first step gets Cancel and Continue, the middle ones also Go Back, and the last only
// Done.
QWidget *QVTNewReportAssistantStepViewController::bottomButtonBarViewForAssistantWindowController(QVTAssistantWindowController &)
{
    if (m_buttonBar)
        return m_buttonBar;
    m_buttonBar = new QWidget;
    auto *layout = new QHBoxLayout(m_buttonBar);
    if (m_step != Step::Finished) {
        auto *cancel = new QPushButton(stepText("Cancel"), m_buttonBar);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        layout->addWidget(cancel);
        // The call is queued so that the sheet does not close while the button is still inside its
        // clicked signal. The lambda holds its own copy of the sheet pointer and not this
        // controller, so the controller may be gone when it runs.
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (m_sheet)
                QMetaObject::invokeMethod(m_sheet, [sheet = m_sheet] { if (sheet) sheet->cancel(); }, Qt::QueuedConnection);
        });
    }
    layout->addStretch();
    if (m_step != Step::Type && m_step != Step::Finished) {
        auto *back = new QPushButton(stepText("Go Back"), m_buttonBar);
        back->setObjectName(QStringLiteral("backButton"));
        layout->addWidget(back);
        connect(back, &QPushButton::clicked, this, &QVTNewReportAssistantStepViewController::goBack);
    }
    // One button serves both purposes: label, object name and action all switch on the last step.
    auto *forward = new QPushButton(m_step == Step::Finished ? stepText("Done") : stepText("Continue"), m_buttonBar);
    forward->setObjectName(m_step == Step::Finished ? QStringLiteral("doneButton") : QStringLiteral("nextButton"));
    forward->setDefault(true);
    layout->addWidget(forward);
    connect(forward, &QPushButton::clicked, this, [this] {
        if (m_step == Step::Finished)
            done();
        else
            next();
    });
    return m_buttonBar;
}

// Commits the page, advances the session and shows the next page, in that order, because the
// session must see the answers before it moves on. The check at the top ignores a click that
// arrives after the session has left this step; otherwise a second click would advance it twice
// and skip a page.
void QVTNewReportAssistantStepViewController::next()
{
    if (!m_sheet || m_session->currentStep() != m_step)
        return;
    if (m_commit)
        m_commit();
    mirvo::Error error;
    // After a failure no page is pushed, so the user stays on this one and sees the session's
    // reason.
    if (!m_session->next(&error)) {
        QMessageBox::warning(m_sheet, stepText("The report could not be created"), error.localizedDescription());
        return;
    }
    // The new controller takes its step from the session, so it may only be made after the session
    // has advanced.
    m_sheet->pushViewController(std::make_unique<QVTNewReportAssistantStepViewController>(m_session, *m_sheet));
}

// Shared by the Done button and by dismissal of the sheet; on any step but the last it does
// nothing. It is queued for the same reason as Cancel.
void QVTNewReportAssistantStepViewController::done()
{
    if (m_sheet && m_step == Step::Finished)
        QMetaObject::invokeMethod(m_sheet, [sheet = m_sheet] { if (sheet) sheet->done(); }, Qt::QueuedConnection);
}

// On the last step a dismissal takes the same path as Done and is reported as handled. On the
// other steps false leaves the request to the caller.
bool QVTNewReportAssistantStepViewController::dismissAssistantWindowController(QVTAssistantWindowController &)
{
    if (m_step != Step::Finished)
        return false;
    done();
    return true;
}

// The session goes back first, so that the earlier controller matches it again when shown and its
// Continue button works. A second click before the queued pop finds the two steps different and is
// ignored. The commit function is not run here, so only choices already written to the session are
// kept.
void QVTNewReportAssistantStepViewController::goBack()
{
    if (!m_sheet || m_session->currentStep() != m_step)
        return;
    m_session->goBack();
    // The sheet deletes this step: not from inside its own button's signal.
    QMetaObject::invokeMethod(m_sheet, [sheet = m_sheet] { if (sheet) sheet->popViewController(); }, Qt::QueuedConnection);
}

// The switch has no default, which lets the compiler warn when a new step lacks a page. The empty
// widget covers values outside the enumeration.
QWidget *QVTNewReportAssistantStepViewController::makeView()
{
    switch (m_step) {
    case Step::Type: return makeTypeView();
    case Step::Sources: return makeSourcesView();
    case Step::Categories: return makeCategoriesView();
    case Step::DateRange: return makeDateRangeView();
    case Step::Name: return makeNameView();
    case Step::Finished: return makeFinishedView();
    }
    return new QWidget;
}

QWidget *QVTNewReportAssistantStepViewController::makeTypeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTNewReportAssistantReportTypeView"));
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(heading(stepText("Choose a report type"), view));
    auto *types = new QComboBox(view);
    types->setObjectName(QStringLiteral("typePopUpButton"));
    // Items are added in the order of the descriptions, so that the pop-up's index can be used
    // below to look up the same description. The item data holds the report type, which need not
    // equal the index.
    for (const QVTReportDescription &description : QVTNewReportAssistantSession::reportDescriptions())
        types->addItem(description.title, description.reportType);
    auto *info = new QLabel(view);
    info->setWordWrap(true);
    auto *parts = new QLabel(view);
    parts->setWordWrap(true);
    // The type's image beside its text, and a picture of its pages below.
    auto *image = new QLabel(view);
    image->setObjectName(QStringLiteral("reportTypeImage"));
    auto *thumbnail = new QLabel(view);
    thumbnail->setObjectName(QStringLiteral("reportTypeThumbnail"));
    auto *described = new QHBoxLayout;
    described->addWidget(image, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(info);
    texts->addWidget(parts);
    described->addLayout(texts, 1);
    layout->addWidget(types);
    layout->addLayout(described);
    layout->addWidget(thumbnail, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Redraws the description for the chosen type. The widgets are captured as pointer copies
    // because the function runs long after this method has returned.
    const auto show = [types, info, parts, image, thumbnail] {
        const auto &descriptions = QVTNewReportAssistantSession::reportDescriptions();
        const int index = types->currentIndex();
        // An empty pop-up has index -1, which must not be used to index the list.
        if (index < 0 || index >= int(descriptions.size()))
            return;
        const QVTReportDescription &d = descriptions[size_t(index)];
        // The label shows rich text, so title and description are escaped. Passing both to one arg
        // call fills the two places in a single pass, so a percent sign in the title is not taken
        // for a placeholder.
        info->setText(QStringLiteral("<b>%1</b><br><small>%2</small>").arg(d.title.toHtmlEscaped(), d.reportDescription.toHtmlEscaped()));
        parts->setText(d.componentsDescription);
        const QImage picture = QVTReport::imageForReportType(d.reportType);
        // Scaling keeps the proportions inside a 48 by 48 box: a picture of 96 by 48 becomes 48 by
        // 24. Without a picture the label is hidden and takes up no room.
        image->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture.scaled(48, 48, Qt::KeepAspectRatio,
                                                                                          Qt::SmoothTransformation)));
        image->setVisible(!picture.isNull());
        const QImage pages = QVTReport::thumbnailForReportType(d.reportType);
        // Fitted into 240 by 180 in the same way: pages of 600 by 800 are limited by their height
        // and become 135 by 180.
        thumbnail->setPixmap(pages.isNull() ? QPixmap() : QPixmap::fromImage(pages.scaled(240, 180, Qt::KeepAspectRatio,
                                                                                         Qt::SmoothTransformation)));
        thumbnail->setVisible(!pages.isNull());
    };
    // The lookup gives -1 when the stored type is not on offer, and the first type is chosen
    // instead.
    const int current = types->findData(m_session->setupInfo().reportType);
    types->setCurrentIndex(current >= 0 ? current : 0);
    // Called directly because setting an index that is already current emits no signal. Connecting
    // only afterwards avoids drawing the description twice.
    show();
    connect(types, &QComboBox::currentIndexChanged, view, show);
    // Changing the pop-up only redraws the description; the type reaches the session when Continue
    // is pressed.
    m_commit = [this, types] { m_session->setReportType(types->currentData().toInt()); };
    return view;
}

// Offers a list of accounts or a set of rules, as pages 0 and 1 of a stack. Every change goes
// straight to the session, so this step needs no commit function and keeps its answers when the
// user goes back.
QWidget *QVTNewReportAssistantStepViewController::makeSourcesView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTNewReportAssistantSourceAccountsView"));
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(heading(stepText("Which accounts should the report include?"), view));
    auto *criteria = new QComboBox(view);
    criteria->addItem(stepText("Accounts checked below"), 0);
    criteria->addItem(stepText("Accounts matching rules"), 1);
    criteria->setCurrentIndex(m_session->setupInfo().useAccountSmartCriteria ? 1 : 0);
    auto *list = new QListWidget(view);
    list->setObjectName(QStringLiteral("accountListView"));
    // The rows are filled before itemChanged is connected, so setting their check marks does not
    // write back to the session.
    for (QVTPrimaryAccount *account : m_session->offeredSourceAccounts()) {
        auto *item = new QListWidgetItem(account->name(), list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(m_session->isSourceAccountChecked(account) ? Qt::Checked : Qt::Unchecked);
        item->setData(kAccountRole, QVariant::fromValue(static_cast<void *>(account)));
    }
    auto *rules = new QVTMRuleEditor(view);
    rules->setObjectName(QStringLiteral("accountSmartCriteriaPredicateEditor"));
    rules->setRowTemplates(QVTReportEditorWindowController::accountPredicateEditorTemplatesForAccountsPackage(
        m_session->setupInfo().scratchPadAccountsPackage(), true));
    // Loaded before predicateChanged is connected, so restoring the stored rules does not count as
    // an edit.
    rules->setPredicate(m_session->setupInfo().accountRulesPredicate);
    auto *box = new QStackedWidget(view);
    box->addWidget(list);
    box->addWidget(rules);
    layout->addWidget(criteria);
    layout->addWidget(box, 1);
    // Shows the page that matches the session's flag. An empty rule editor gets a first row, so
    // that the user has something to fill in.
    const auto updateBox = [this, box, rules] {
        const bool useRules = m_session->setupInfo().useAccountSmartCriteria;
        box->setCurrentIndex(useRules ? 1 : 0);
        if (useRules && rules->numberOfRows() == 0)
            rules->addRow();
    };
    updateBox();
    connect(list, &QListWidget::itemChanged, view, [this](QListWidgetItem *item) {
        auto *account = static_cast<QVTPrimaryAccount *>(item->data(kAccountRole).value<void *>());
        m_session->setSourceAccountChecked(account, item->checkState() == Qt::Checked);
    });
    // The activated signal comes only from the user's choice, not from setting the index in code.
    // The flag is stored first because updateBox reads it back from the session.
    connect(criteria, &QComboBox::activated, view, [this, criteria, updateBox] {
        m_session->setUseAccountSmartCriteria(criteria->currentData().toInt() != 0);
        updateBox();
    });
    connect(rules, &QVTMRuleEditor::predicateChanged, view,
            [this, rules] { m_session->setupInfo().accountRulesPredicate = rules->predicate(); });
    return view;
}

// Options 0 and 1, include and exclude, share the tree of categories, while option 2 shows the
// rule editor. The session decides which categories are checked or enabled, and the tree is
// redrawn from it after each change.
QWidget *QVTNewReportAssistantStepViewController::makeCategoriesView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTNewReportAssistantCategoriesView"));
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(heading(stepText("Which categories should the report include?"), view));
    auto *criteria = new QComboBox(view);
    criteria->addItem(stepText("Include checked categories"), 0);
    criteria->addItem(stepText("Exclude checked categories"), 1);
    criteria->addItem(stepText("Categories matching rules"), 2);
    criteria->setCurrentIndex(criteria->findData(m_session->setupInfo().accountsFilterOption));
    auto *tree = new QTreeWidget(view);
    tree->setObjectName(QStringLiteral("categoryOutlineView"));
    tree->setHeaderHidden(true);
    auto *toggle = new QPushButton(stepText("Select All"), view);
    // Held by shared pointer because the signal handlers below need it after this method has
    // returned. The function captures the tree and this controller but not its own pointer, so it
    // does not keep itself alive.
    auto refresh = std::make_shared<std::function<void()>>();
    // Adds an entry and, for a category, its children below it; other entries stay leaves. It
    // captures by reference and calls itself, so it may only be used while this method runs.
    // Children are passed as QVTAccount, which gives each row the pointer type that is later read
    // back.
    std::function<void(QTreeWidgetItem *, QVTAccount *)> add = [&](QTreeWidgetItem *parent, QVTAccount *entry) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, entry->name());
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setData(0, kAccountRole, QVariant::fromValue(static_cast<void *>(entry)));
        if (auto *category = dynamic_cast<QVTCategory *>(entry))
            for (QVTCategory *child : category->childCategories())
                add(item, child);
    };
    for (QVTAccount *entry : m_session->categoryTreeTopLevel())
        add(nullptr, entry);
    tree->expandAll();
    *refresh = [this, tree] {
        // Setting a check mark emits itemChanged, whose handler writes to the session and
        // refreshes again. Without the blocker, a refresh would keep calling itself.
        const QSignalBlocker blocker(tree);
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
            auto *entry = static_cast<QVTAccount *>(item->data(0, kAccountRole).value<void *>());
            item->setCheckState(0, m_session->isCategoryChecked(entry) ? Qt::Checked : Qt::Unchecked);
            item->setDisabled(!m_session->isCategoryEnabled(entry));
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i));
    };
    (*refresh)();
    auto *rules = new QVTMRuleEditor(view);
    rules->setObjectName(QStringLiteral("categorySmartCriteriaPredicateEditor"));
    rules->setRowTemplates(QVTReportEditorWindowController::categoryPredicateEditorTemplatesForAccountsPackage(
        m_session->setupInfo().scratchPadAccountsPackage(), true));
    rules->setPredicate(m_session->setupInfo().destinationAccountsPredicate);
    // Tree and toggle button share one container, so the button disappears together with the tree
    // when the rules are shown.
    auto *listBox = new QWidget(view);
    auto *listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(tree, 1);
    listLayout->addWidget(toggle, 0, Qt::AlignRight);
    auto *box = new QStackedWidget(view);
    box->addWidget(listBox);
    box->addWidget(rules);
    layout->addWidget(criteria);
    layout->addWidget(box, 1);
    const auto updateBox = [this, box, rules] {
        const bool useRules = m_session->setupInfo().accountsFilterOption == 2;
        box->setCurrentIndex(useRules ? 1 : 0);
        if (useRules && rules->numberOfRows() == 0)
            rules->addRow();
    };
    updateBox();
    connect(rules, &QVTMRuleEditor::predicateChanged, view,
            [this, rules] { m_session->setupInfo().destinationAccountsPredicate = rules->predicate(); });
    // Only the clicked entry is passed to the session. The whole tree is then refreshed, because
    // one change may affect the state of other entries.
    connect(tree, &QTreeWidget::itemChanged, view, [this, refresh](QTreeWidgetItem *item, int) {
        auto *entry = static_cast<QVTAccount *>(item->data(0, kAccountRole).value<void *>());
        m_session->setCategoryChecked(entry, item->checkState(0) == Qt::Checked);
        (*refresh)();
    });
    connect(toggle, &QPushButton::clicked, view, [this, refresh] {
        m_session->toggleSelected();
        (*refresh)();
    });
    connect(criteria, &QComboBox::activated, view, [this, criteria, updateBox] {
        m_session->setCategoryFilterOption(criteria->currentData().toInt());
        updateBox();
    });
    return view;
}

// The date option and the end date go to the session at once, because they decide which fields are
// visible. The count, unit and check boxes wait for the commit function.
QWidget *QVTNewReportAssistantStepViewController::makeDateRangeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTNewReportAssistantDateRangeView"));
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(heading(stepText("What period should the report cover?"), view));
    auto *form = new QFormLayout;
    auto *dates = new QVTReportDateOptionPopUpButton(view);
    dates->setObjectName(QStringLiteral("datePopup"));
    dates->setOption(m_session->setupInfo().dateOption);
    form->addRow(stepText("Date Range:"), dates);
    auto *custom = new QWidget(view);
    auto *customLayout = new QHBoxLayout(custom);
    customLayout->setContentsMargins(0, 0, 0, 0);
    auto *count = new QSpinBox(custom);
    count->setObjectName(QStringLiteral("customDateIntervalCountField"));
    // The lower limit of 1 keeps an interval of zero length from being entered.
    count->setRange(1, 9999);
    auto *interval = new QComboBox(custom);
    interval->setObjectName(QStringLiteral("customIntervalTypePopup"));
    // Each number is the stored interval type and differs from the position in the pop-up: Months
    // stands at position 1 but has type 2. The table is static because the title callback below
    // uses it after this method has returned.
    static constexpr std::pair<int, const char *> kUnits[] = {{0, "Weeks"}, {2, "Months"}, {3, "Quarters"}, {4, "Years"}, {5, "Days"}};
    for (const auto &[type, title] : kUnits)
        interval->addItem(stepText(title), type);
    // The callback receives an item's position, not its type, so item 2 gives Quarters, whose type
    // is 3.
    qvtKeepUnitTitlesCounted(interval, count, [](int item, int number) {
        return qvtCountedUnitTitle(kUnits[item].second, number, stepText);
    });
    auto *forward = new QCheckBox(stepText("Forward"), custom);
    forward->setObjectName(QStringLiteral("customDateGoesForwardCheckBox"));
    auto *until = new QComboBox(custom);
    until->setObjectName(QStringLiteral("untilDatePopup"));
    until->addItem(stepText("up to today"), 0);
    until->addItem(stepText("up to a date"), 1);
    customLayout->addWidget(count);
    customLayout->addWidget(interval);
    customLayout->addWidget(forward);
    customLayout->addWidget(until);
    // The date "up to a date" means, with the kit's calendar pop-up.
    auto *untilDate = qvtNewCustomRangeDateField(custom, [this](const QDateTime &date) { m_session->setReportDate(date); });
    customLayout->addWidget(untilDate);
    // The stored date serves as the switch: a valid one means "up to a date" and shows the field,
    // an invalid one means "up to today" and hides it.
    const auto showUntilDate = [this, until, untilDate] {
        const QDateTime chosen = m_session->setupInfo().reportDate;
        until->setCurrentIndex(until->findData(chosen.isValid() ? 1 : 0));
        untilDate->setObjectValue(chosen.isValid() ? QVariant(chosen) : QVariant());
        untilDate->setVisible(chosen.isValid());
    };
    showUntilDate();
    form->addRow(QString(), custom);
    auto *scheduled = new QCheckBox(stepText("Include scheduled transactions"), view);
    scheduled->setChecked(m_session->setupInfo().includeScheduledTransactions);
    auto *uncategorized = new QCheckBox(stepText("Include uncategorized transactions"), view);
    uncategorized->setChecked(m_session->setupInfo().includeUncategorizedTransactions);
    form->addRow(QString(), scheduled);
    form->addRow(QString(), uncategorized);
    layout->addLayout(form);
    layout->addStretch();
    // The count is raised to at least 1 before it is narrowed to int, so a stored 0 appears as 1.
    // The spin box caps the other end, so 20000 would appear as 9999.
    const auto showCustom = [this, custom, count] {
        custom->setVisible(m_session->showCustomDateOptions());
        count->setValue(int(std::max<qint64>(1, m_session->setupInfo().customDateIntervalCount)));
    };
    showCustom();
    connect(dates, &QComboBox::activated, view, [this, dates, showCustom] {
        m_session->setDateOption(dates->option());
        showCustom();
    });
    // The session settles what the choice does to the date, and the widgets are then set again
    // from the result.
    connect(until, &QComboBox::activated, view, [this, until, showUntilDate] {
        m_session->untilDateChanged(until->currentData().toInt());
        showUntilDate();
    });
    // Collects what is still held only in the widgets. The date field counts only while visible,
    // which is also false when the custom row around it is hidden, so a leftover date cannot
    // replace "up to today". The date is stored in UTC.
    m_commit = [this, count, interval, forward, scheduled, uncategorized, untilDate] {
        if (const std::optional<QDateTime> date = untilDate->dateValue(); date && untilDate->isVisible())
            m_session->setReportDate(date->toUTC());
        QVTNewReportSetupInfo &info = m_session->setupInfo();
        // The interval fields are written only when the chosen date option uses them, so hidden
        // widgets leave the stored values alone.
        if (m_session->showCustomDateOptions()) {
            info.customDateIntervalCount = count->value();
            info.customIntervalType = interval->currentData().toInt();
            info.customDateGoesForward = forward->isChecked();
        }
        info.includeScheduledTransactions = scheduled->isChecked();
        info.includeUncategorizedTransactions = uncategorized->isChecked();
    };
    return view;
}

QWidget *QVTNewReportAssistantStepViewController::makeNameView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTNewReportAssistantReportNameView"));
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(heading(stepText("Name the report"), view));
    auto *form = new QFormLayout;
    auto *name = new QLineEdit(view);
    name->setObjectName(QStringLiteral("reportName"));
    name->setText(m_session->setupInfo().reportName);
    auto *currency = new QComboBox(view);
    currency->setObjectName(QStringLiteral("currencyPopup"));
    for (const QVTCurrencyInfo &info : m_session->currencies())
        currency->addItem(info.displayName(), info.code);
    // A code that is not in the list leaves the pop-up as it was filled.
    const QString chosenCode = m_session->preselectedCurrencyCode();
    if (const int index = currency->findData(chosenCode); index >= 0)
        currency->setCurrentIndex(index);
    form->addRow(stepText("Report Name:"), name);
    form->addRow(stepText("Currency:"), currency);
    layout->addLayout(form);
    layout->addStretch();
    // Records whether the user has ever given a name; a stored name that is not null counts as
    // given. The signal textEdited comes from typing and not from setText, and typing followed by
    // clearing still counts. Both lambdas share the flag after this method has returned.
    auto entered = std::make_shared<bool>(!m_session->setupInfo().reportName.isNull());
    connect(name, &QLineEdit::textEdited, view, [entered] { *entered = true; });
    m_commit = [this, name, currency, entered] {
        QVTNewReportSetupInfo &info = m_session->setupInfo();
        // A name never typed stays null and becomes "Untitled".
        info.reportName = *entered ? name->text() : QString();
        // An unknown code gives null, and the currency chosen earlier then stays.
        if (const QVTCurrencyInfo *chosen = QVTCurrencyInfo::commonCurrencyInfoForCode(currency->currentData().toString()))
            info.currencyInfo = *chosen;
    };
    return view;
}

// Reads the report that the session has stored by now; without one, the text stays empty.
QWidget *QVTNewReportAssistantStepViewController::makeFinishedView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTNewReportAssistantFinishedView"));
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(heading(stepText("Your report is ready"), view));
    QVTReport *report = m_session->setupInfo().createdReport;
    auto *text = new QLabel(report ? stepText("Click Done to see \"%1\".").arg(report->name()) : QString(), view);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
    return view;
}

// Opens the assistant on a window and returns at once; the result comes later through didCreate.
// The first page is pushed before the sheet begins, so it never opens empty. The session lives as
// long as a page or the closing handler still holds it.
QVTAssistantWindowController *qvtBeginNewReportAssistant(QWidget *window, std::shared_ptr<QVTAccountsPackage> package,
                                                         std::function<void(QVTReport *report)> didCreate)
{
    auto *sheet = new QVTAssistantWindowController(window);
    auto session = std::make_shared<QVTNewReportAssistantSession>(std::make_shared<QVTNewReportSetupInfo>(std::move(package)));
    sheet->setRepresentedObject(session->sharedSetupInfo());
    sheet->pushViewController(std::make_unique<QVTNewReportAssistantStepViewController>(session, *sheet));
    // The callback runs only for code 1, and only if there is both a callback and a created
    // report. A cancelled sheet therefore ends without a call.
    sheet->beginSheetModalForWindow(window, [session, didCreate](QVTAssistantWindowController &assistant, qint64 code) {
        if (code == 1 && didCreate && session->setupInfo().createdReport)
            didCreate(session->setupInfo().createdReport);
        // Deletion is deferred because the sheet is still running this handler. The pointer
        // returned below is valid only until then, and the caller must not delete it.
        assistant.deleteLater();
    });
    return sheet;
}
