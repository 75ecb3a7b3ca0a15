/*
 * Edits the import rules of a transaction template on copies in a scratch pad, so that the
 * document changes only at Save. Opening the editor pairs the rules handed in with their copies,
 * builds a box per copy and selects the first. Adding and deleting change the list of copies and
 * rebuild the boxes from it, while the boxes put edited conditions into the copies themselves.
 * Save checks the copies, carries them over to the document's rules, saves the document and then
 * tells the delegate. Copies and boxes run in parallel, so one selection index serves both lists.
 */
#include "QVTImportMatchTemplateEditorWindowController.h"

#include "QVTEditorSupport.h"
#include "QVTImportMatchTemplateCollectionViewItem.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFLogging.h"
#include "popup/QVTMPopupWindow.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTUndoStepName.h"
#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The error of a Save refused because a condition compares with no text.
constexpr auto kImportRuleEditorErrorDomain = "QVTImportMatchTemplateEditorErrorDomain";
constexpr int kImportRuleEmptyTextError = 1;

QVTTransactionTemplateFeaturePackage *templatesOf(QVTAccountsPackage *package)
{
    return package ? QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package) : nullptr;
}

} // namespace

QVTImportMatchTemplateEditorWindowController::QVTImportMatchTemplateEditorWindowController(
    std::shared_ptr<QVTAccountsPackage> accountsPackage, QObject *parent)
    : QVTMainSourceListItemEditorWindowController(std::move(accountsPackage), parent)
{
}

QVTImportMatchTemplateEditorWindowController::~QVTImportMatchTemplateEditorWindowController() = default;

QString QVTImportMatchTemplateEditorWindowController::saveChangesDialog() const
{
    return qvtEditorText("Would you like to save the changes to the import rules of this transaction?");
}

QVTImportMatchTemplate *QVTImportMatchTemplateEditorWindowController::selectedImportMatchTemplate() const
{
    return m_scratchPadImportMatchTemplates.value(m_selectionIndex, nullptr);
}

// An index out of range means no selection: with three rules, 3 becomes -1, no box is drawn
// selected and the delete button is disabled. It can run before the contents are loaded, since the
// scroll area and the button are tested first.
void QVTImportMatchTemplateEditorWindowController::setSelectionIndex(int index)
{
    if (index < 0 || index >= m_scratchPadImportMatchTemplates.size())
        index = -1;
    m_selectionIndex = index;
    for (int i = 0; i < m_itemViews.size(); ++i)
        m_itemViews.at(i)->setSelected(i == index);
    if (index >= 0 && m_scrollArea && index < m_itemViews.size())
        m_scrollArea->ensureWidgetVisible(m_itemViews.at(index));
    if (m_deleteButton)
        m_deleteButton->setEnabled(index >= 0);
}

// Starts the editing state afresh. The map from rule to copy is what later lets applyChanges tell
// a deleted rule from one that was never shown.
void QVTImportMatchTemplateEditorWindowController::setupScratchPadImportMatchTemplatesFromTemplates(
    const QList<QVTImportMatchTemplate *> &rules)
{
    m_scratchPadImportMatchTemplates.clear();
    m_shownCounterparts.clear();
    QVTAccountsPackage *scratchPad = scratchPadAccountsPackage();
    if (!scratchPad)
        return;
    for (QVTImportMatchTemplate *rule : rules) {
        // A rule the scratch pad cannot see (one not saved yet) is not shown.
        auto *counterpart = dynamic_cast<QVTImportMatchTemplate *>(scratchPad->objectForForeignObject(rule));
        if (!counterpart)
            continue;
        m_scratchPadImportMatchTemplates.append(counterpart);
        m_shownCounterparts.insert(rule, counterpart);
    }
}

// Needs the transaction template and the rules to be set beforehand. The copies must exist before
// the boxes are built from them, and a selection needs both.
void QVTImportMatchTemplateEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow,
                                                                            const QPointF &point)
{
    QVTFAssert(m_transactionTemplate, QStringLiteral("We must have a transaction template to edit schedules."));
    setupScratchPadImportMatchTemplatesFromTemplates(m_importMatchTemplates);
    // Called for its effect: rebuildItemViews returns at once while there is no list layout.
    window();
    rebuildItemViews();
    if (!m_scratchPadImportMatchTemplates.isEmpty())
        setSelectionIndex(0);
    else
        addImportMatch();
    QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(parentWindow, point);
    // Edited from the start: committing the template editor always asks.
    setEdited(true);
}

// The new rule lives in the scratch pad and starts with a null predicate; building its box gives
// it the predicate of a first row. The document gets its own rule for it in applyChanges.
void QVTImportMatchTemplateEditorWindowController::addImportMatch()
{
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(scratchPadAccountsPackage());
    if (!templates)
        return;
    QVTImportMatchTemplate *rule = templates->insertNewImportMatchTemplate(mirvo::Predicate());
    if (!rule)
        return;
    m_scratchPadImportMatchTemplates.append(rule);
    rebuildItemViews();
    setEdited(true);
    setSelectionIndex(int(m_scratchPadImportMatchTemplates.size()) - 1);
}

void QVTImportMatchTemplateEditorWindowController::deleteImportMatch()
{
    // Kept in a local because rebuildItemViews selects again and resets m_selectionIndex to -1
    // when the last rule was the one removed.
    const int index = m_selectionIndex;
    if (index < 0 || index >= m_scratchPadImportMatchTemplates.size())
        return;
    // Only dropped from the list; its rule in the document goes at Save.
    m_scratchPadImportMatchTemplates.removeAt(index);
    rebuildItemViews();
    const int count = int(m_scratchPadImportMatchTemplates.size());
    // The rule that moved up is selected, or else the new last one. Of three rules, deleting index
    // 0 leaves 0 selected, and deleting index 2 leaves a count of 2 and selects 1.
    setSelectionIndex(count == 0 ? -1 : index < count ? index : count - 1);
    setEdited(true);
}

// Writes the copies into the document's rules, then deletes the dropped ones. It can run again
// after a failed save, so what was inserted or deleted is remembered between runs.
void QVTImportMatchTemplateEditorWindowController::applyChanges()
{
    QVTAccountsPackage *package = accountsPackage();
    QVTTransactionTemplateFeaturePackage *templates = templatesOf(package);
    if (!package || !templates)
        return;
    for (QVTImportMatchTemplate *scratchRule : std::as_const(m_scratchPadImportMatchTemplates)) {
        const mirvo::Predicate predicate = scratchRule->predicate();
        // A copy of an existing rule leads back to that rule. For a rule added in the editor the
        // lookup may give null, and m_writtenBack then tells whether an earlier run has inserted
        // it.
        auto *rule = dynamic_cast<QVTImportMatchTemplate *>(package->objectForForeignObject(scratchRule));
        if (!rule)
            rule = m_writtenBack.value(scratchRule, nullptr);
        if (!rule) {
            // Only a new rule is left out for want of conditions; an existing one still gets its
            // null predicate below.
            if (predicate.isNull()) {
                qCInfo(qvtfLogCategory) << "no predicate for import match, won't create new one";
                continue;
            }
            rule = templates->insertNewImportMatchTemplate(predicate);
            m_writtenBack.insert(scratchRule, rule);
        }
        rule->setPredicate(predicate);
        rule->setTransactionTemplate(m_transactionTemplate);
    }
    // Only rules that were shown and then deleted here go; a rule the editor
    // could not show was never the user's to delete.
    for (QVTImportMatchTemplate *rule : std::as_const(m_importMatchTemplates)) {
        // Null when the rule had no copy, or when an earlier run has already deleted it.
        QVTImportMatchTemplate *shown = m_shownCounterparts.value(rule, nullptr);
        if (!shown || m_scratchPadImportMatchTemplates.contains(shown))
            continue;
        templates->deleteMatchTemplate(rule, nullptr);
        // Without this, a Save repeated after a failed one would hand the same rule to
        // deleteMatchTemplate again.
        m_shownCounterparts.remove(rule);
    }
}

// Checks the whole list before writing, so an empty text leaves the document untouched. When the
// document save itself fails, the changes are already in the package and the next try builds on
// them.
bool QVTImportMatchTemplateEditorWindowController::saveImportMatches(mirvo::Error *error)
{
    for (QVTImportMatchTemplate *scratchRule : std::as_const(m_scratchPadImportMatchTemplates)) {
        if (!qvtImportRuleHasEmptyText(scratchRule->predicate()))
            continue;
        if (error)
            *error = mirvo::Error(QString::fromLatin1(kImportRuleEditorErrorDomain), kImportRuleEmptyTextError,
                                  qvtEditorText("Every condition of a rule needs a text to compare with."));
        const int index = int(m_scratchPadImportMatchTemplates.indexOf(scratchRule));
        setSelectionIndex(index);
        return false;
    }
    applyChanges();
    QVTAccountsPackage *package = accountsPackage();
    if (package)
        qvtNameUndoStep(package->managedObjectContext(), "Import Rule Change");
    if (package && !package->save(error))
        return false;
    setEdited(false);
    return true;
}

void QVTImportMatchTemplateEditorWindowController::save()
{
    if (!makeWindowFirstResponder())
        return;
    mirvo::Error error;
    if (!saveImportMatches(&error)) {
        // The editor stays open with the rules as they are, so the person
        // can mend them or cancel.
        qvtPresentErrorAsSheet(error, isWindowLoaded() ? window() : nullptr);
        return;
    }
    // The delegate may delete this controller while it handles the report, so the base class is
    // called only if it still exists.
    QPointer<QVTImportMatchTemplateEditorWindowController> self(this);
    reportCommit(true);
    if (self)
        QVTMainSourceListItemEditorWindowController::save();
}

// The base class goes first here, unlike in save(), and the guard covers its deleting the
// controller. The delegate then gets an empty list.
void QVTImportMatchTemplateEditorWindowController::cancel()
{
    QPointer<QVTImportMatchTemplateEditorWindowController> self(this);
    QVTMainSourceListItemEditorWindowController::cancel();
    if (self)
        reportCommit(false);
}

void QVTImportMatchTemplateEditorWindowController::discardEditing()
{
    QVTMainSourceListItemEditorWindowController::discardEditing();
    cancel();
}

// Boxes and copies are held as plain pointers, so they are forgotten before the base class closes
// the window.
void QVTImportMatchTemplateEditorWindowController::closeWindow()
{
    m_itemViews.clear();
    m_scratchPadImportMatchTemplates.clear();
    m_shownCounterparts.clear();
    m_selectionIndex = -1;
    QVTMainSourceListItemEditorWindowController::closeWindow();
}

void QVTImportMatchTemplateEditorWindowController::reportCommit(bool didCommit)
{
    if (auto *delegate = dynamic_cast<QVTImportMatchTemplateEditorDelegate *>(this->delegate()))
        delegate->importMatchTemplateEditorController(this, didCommit,
                                                      didCommit ? m_importMatchTemplates
                                                                : QList<QVTImportMatchTemplate *>());
}

// Replaces the boxes as a whole, so that box i shows copy i again after an add or a delete.
void QVTImportMatchTemplateEditorWindowController::rebuildItemViews()
{
    if (!m_listLayout)
        return;
    for (QVTImportMatchTemplateCollectionViewItem *item : std::as_const(m_itemViews))
        item->deleteLater();
    m_itemViews.clear();
    for (QVTImportMatchTemplate *rule : std::as_const(m_scratchPadImportMatchTemplates)) {
        auto *item = new QVTImportMatchTemplateCollectionViewItem(m_listView);
        item->setRepresentedObject(rule, scratchPadAccountsPackage());
        connect(item, &QVTImportMatchTemplateCollectionViewItem::clicked, this,
                [this](QVTImportMatchTemplateCollectionViewItem *clicked) {
                    // The index is looked up at the click, not captured; a box no longer in the
                    // list gives -1 and clears the selection.
                    setSelectionIndex(int(m_itemViews.indexOf(clicked)));
                });
        connect(item, &QVTImportMatchTemplateCollectionViewItem::predicateChanged, this, [this] { setEdited(true); });
        // The last layout item is the stretch, so count() - 1 puts the box just above it: with the
        // stretch alone the count is 1 and the box goes in at 0.
        m_listLayout->insertWidget(m_listLayout->count() - 1, item);
        m_itemViews.append(item);
    }
    // The new boxes know nothing of the selection, so it is applied again; an index now past the
    // end turns into -1.
    setSelectionIndex(m_selectionIndex);
}

QWidget *QVTImportMatchTemplateEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTImportMatchTemplateEditorWindow"));
    auto *layout = new QVBoxLayout(view);
    auto *title = new QLabel(qvtEditorText("Import Rules"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *hint = new QLabel(qvtEditorText("Imported transactions that match a rule take this template's payee, "
                                          "category and type."));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(QStringLiteral("collectionView"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setMinimumSize(640, 260);
    m_listView = new QWidget;
    m_listView->setBackgroundRole(QPalette::Base);
    m_listView->setAutoFillBackground(true);
    m_listLayout = new QVBoxLayout(m_listView);
    m_listLayout->setContentsMargins(6, 6, 6, 6);
    // Keeps a short list at the top. It must stay the last item, as rebuildItemViews inserts in
    // front of it.
    m_listLayout->addStretch(1);
    m_scrollArea->setWidget(m_listView);
    layout->addWidget(m_scrollArea, 1);

    auto *ruleButtons = new QHBoxLayout;
    auto *addButton = new QPushButton(QStringLiteral("+"));
    addButton->setObjectName(QStringLiteral("addImportMatchButton"));
    addButton->setToolTip(qvtEditorText("Add Rule"));
    addButton->setFixedWidth(32);
    m_deleteButton = new QPushButton(QStringLiteral("\u2212"));
    m_deleteButton->setObjectName(QStringLiteral("deleteImportMatchButton"));
    m_deleteButton->setToolTip(qvtEditorText("Delete Rule"));
    m_deleteButton->setFixedWidth(32);
    m_deleteButton->setEnabled(false);
    ruleButtons->addWidget(addButton);
    ruleButtons->addWidget(m_deleteButton);
    ruleButtons->addStretch(1);
    layout->addLayout(ruleButtons);
    connect(addButton, &QPushButton::clicked, this, [this] { addImportMatch(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteImportMatch(); });
    addCancelAndSaveButtons(layout);
    return view;
}
