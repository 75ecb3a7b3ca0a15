#include "QVTTransactionTemplateView.h"

#include "QVTTransactionTemplateEditorController.h"
#include "QVTTransactionTemplateTableView.h"

#include "defaults/UserDefaults.h"
#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "store/ManagedObjectContext.h"
#include "transactiontemplates/QVTMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "windows/QVTWindowTitleRoom.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
constexpr auto kWarnBeforeDeletingKey = "TransactionTemplateTableViewWarnBeforeDeletingLineItem";

// Whether the change brought templates, or the match templates that decide
// which list shows them, into the document.
bool insertsTemplates(const mirvo::Notification &change)
{
    const auto found = change.userInfo.constFind(QString::fromLatin1(mirvo::kInsertedObjectsKey));
    if (found == change.userInfo.constEnd())
        return false;
    for (const mirvo::ManagedObject *object : found->value<mirvo::ManagedObjectList>())
        if (dynamic_cast<const QVTTransactionTemplate *>(object) || dynamic_cast<const QVTMatchTemplate *>(object))
            return true;
    return false;
}
} // namespace

QVTTransactionTemplateView::QVTTransactionTemplateView(QVTAccountsPackage *package, qint32 viewStyle, QWidget *parent)
    : QWidget(parent), m_list(nullptr)
{
    setObjectName(QStringLiteral("transactionTemplateView"));
    m_table = new QVTTransactionTemplateTableView(m_list.table(), this);
    m_table->setAccountsPackage(package);

    m_styleSegment = new QPushButton(this);
    m_styleSegment->setObjectName(QStringLiteral("styleFilterSegment"));
    m_allSegment = new QPushButton(tr("All"), this);
    m_allSegment->setObjectName(QStringLiteral("allFilterSegment"));
    // No button group: one keeps only the button last given the keys in the
    // Tab order. Each segment is a stop; the click keeps one checked.
    for (QPushButton *segment : {m_styleSegment, m_allSegment}) {
        segment->setCheckable(true);
        segment->setFlat(true);
    }
    m_styleSegment->setChecked(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    m_add = new QToolButton(this);
    m_add->setText(QStringLiteral("+"));
    m_add->setObjectName(QStringLiteral("addTemplateButton"));
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("deleteTemplateButton"));
    m_delete->setText(QStringLiteral("\u2212"));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(m_add);
    bar->addWidget(m_delete);
    bar->addSpacing(12);
    bar->addWidget(m_styleSegment);
    bar->addWidget(m_allSegment);
    bar->addStretch(1);
    bar->addWidget(m_search);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_table, 1);

    // A refresh would replace the rows under the editor: its copy is saved,
    // dropped or kept (and the list with it) as the user answers.
    m_list.commitEditingBeforeRefresh = [this] {
        if (!m_table->editor().commitEditingAskingUser())
            return false;
        // The list changes right after this answer; the rows follow then.
        QMetaObject::invokeMethod(m_table, &QVTTransactionTemplateTableView::reloadData, Qt::QueuedConnection);
        return true;
    };
    const auto filterClicked = [this](int segment) {
        // Asked first, so a kept copy also keeps the segment the list shows.
        if (!m_table->editor().commitEditingAskingUser()) {
            checkFilterSegment(m_list.filterForViewStyle() ? 0 : 1);
            return;
        }
        checkFilterSegment(segment);
        m_list.selectFilterSegment(segment);
        m_table->reloadData();
    };
    connect(m_styleSegment, &QPushButton::clicked, this, [filterClicked] { filterClicked(0); });
    connect(m_allSegment, &QPushButton::clicked, this, [filterClicked] { filterClicked(1); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_list.setSearchString(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    connect(m_add, &QToolButton::clicked, this, &QVTTransactionTemplateView::addTemplate);
    connect(m_delete, &QToolButton::clicked, this, &QVTTransactionTemplateView::deleteChosenTemplates);
    m_table->deleteKeyPressed = [this] { deleteChosenTemplates(); };

    m_list.setAccountsPackage(package);
    m_list.setViewStyle(viewStyle);
    // The style's filter applies from the first list on.
    m_list.refreshVisibleTemplates();
    const std::optional<QString> label = m_list.filterSegmentLabel();
    m_styleSegment->setText(label.value_or(QString()));
    m_styleSegment->setVisible(!m_list.filterControlHidden());
    m_allSegment->setVisible(!m_list.filterControlHidden());
    m_table->reloadData();

    connect(&m_table->editor(), &QVTTransactionTemplateEditorController::schedulesChanged, this,
            &QVTTransactionTemplateView::documentDidChange);
    // Postings of the confirmation sheet and edits in other windows change
    // next dates and accounts under the rows; one reload follows a burst.
    if (mirvo::ManagedObjectContext *context = package ? package->managedObjectContext() : nullptr)
        m_documentChanges = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(mirvo::ManagedObjectContextObjectsDidChangeNotification), context,
            [this](const mirvo::Notification &change) {
                m_templatesAppeared = m_templatesAppeared || insertsTemplates(change);
                if (m_reloadPending)
                    return;
                m_reloadPending = true;
                QMetaObject::invokeMethod(this, &QVTTransactionTemplateView::documentDidChange, Qt::QueuedConnection);
            });
}

void QVTTransactionTemplateView::checkFilterSegment(int segment)
{
    m_styleSegment->setChecked(segment == 0);
    m_allSegment->setChecked(segment != 0);
}

void QVTTransactionTemplateView::documentDidChange()
{
    m_reloadPending = false;
    // Rows are read from their templates as they are painted; only a
    // template deleted elsewhere must leave the list (a new one, still
    // without schedules, stays where it was added), and one that came back
    // (Undo of its deletion) or got its first schedule must join it.
    const QList<QVTTransactionTemplate *> &rows = m_table->rows().arrangedTemplates();
    const auto gone = [](const QVTTransactionTemplate *each) {
        return each->isDeleted() || each->isInvalid() || !each->managedObjectContext();
    };
    const bool appeared = std::exchange(m_templatesAppeared, false);
    if (appeared || std::any_of(rows.begin(), rows.end(), gone)) {
        const auto ask = std::exchange(m_list.commitEditingBeforeRefresh, nullptr);
        // A copy of a template that is gone has nothing to go back to.
        if (const QVTTransactionTemplate *edited = m_table->editor().transactionTemplate(); edited && gone(edited))
            m_table->editor().setTransactionTemplate(nullptr);
        m_list.refreshVisibleTemplates();
        m_list.commitEditingBeforeRefresh = ask;
    }
    m_table->reloadData();
    m_table->editor().reloadScheduleButton();
}

QVTTransactionTemplateView::~QVTTransactionTemplateView()
{
    m_list.commitEditingBeforeRefresh = nullptr;
}

bool QVTTransactionTemplateView::selectTransactionTemplate(QVTTransactionTemplate *transactionTemplate, bool showScheduleWindow)
{
    if (!m_table->selectTransactionTemplate(transactionTemplate))
        return false;
    // The editor lies over the one selected row now; its button's window.
    if (showScheduleWindow && m_table->editor().transactionTemplate() == transactionTemplate)
        m_table->editor().showScheduleWindow();
    return true;
}

void QVTTransactionTemplateView::addTemplate()
{
    if (!m_table->editor().commitEditingAskingUser())
        return;
    QVTTransactionTemplate *made = m_list.insertNewTransactionTemplate();
    m_table->reloadData();
    if (!made)
        return;
    // The new row is typed into at once (after its window, when one opens).
    m_table->focusEditor();
    // A scheduled transaction or an import rule is what the person is adding:
    // its window opens for the new template.
    switch (m_list.viewStyle()) {
    case 1:
        selectTransactionTemplate(made, true);
        break;
    case 2:
        if (m_table->selectTransactionTemplate(made) && m_table->editor().transactionTemplate() == made)
            m_table->editor().showImportMatchWindow();
        break;
    default:
        break;
    }
}

bool QVTTransactionTemplateView::deleteTemplates(mirvo::Error *error)
{
    if (m_warnBeforeDeleting && !confirmDeletion())
        return true;
    // The editor's copy belongs to a template about to go.
    m_table->editor().setTransactionTemplate(nullptr);
    const bool saved = m_list.deleteSelectedTransactionTemplates(error);
    m_table->reloadData();
    return saved;
}

void QVTTransactionTemplateView::deleteChosenTemplates()
{
    if (m_table->rows().selectedRows().isEmpty())
        return;
    mirvo::Error error;
    if (!deleteTemplates(&error) && !error.localizedDescription().isEmpty())
        QMessageBox::warning(this, tr("The templates could not be deleted."), error.localizedDescription());
}

bool QVTTransactionTemplateView::respondsToAction(const QString &action) const
{
    // Wherever the keys are in the window (the menu bar's too, opened by
    // them): the list's rows cannot be deleted from the source list.
    return action == QStringLiteral("delete:");
}

bool QVTTransactionTemplateView::validateAction(const QString &action, bool)
{
    return action == QStringLiteral("delete:") && !m_table->rows().selectedRows().isEmpty();
}

void QVTTransactionTemplateView::performAction(const QString &action, QObject *)
{
    if (action == QStringLiteral("delete:"))
        deleteChosenTemplates();
}

bool QVTTransactionTemplateView::commitEditing()
{
    return m_table->editor().commitEditingAskingUser();
}

bool QVTTransactionTemplateView::confirmDeletion()
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    const QString key = QString::fromLatin1(kWarnBeforeDeletingKey);
    if (defaults.objectForKey(key).isValid() && !defaults.boolForKey(key))
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Delete Transaction Template?"),
                    tr("Delete Transaction Template?"), QMessageBox::NoButton, this);
    box.setInformativeText(
        tr("Deleting the selected transaction templates will also delete associated schedules and import rules."));
    QPushButton *remove = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(remove);
    auto *suppress = new QCheckBox(tr("Do not show this message again"), &box);
    box.setCheckBox(suppress);
    // Its title is a whole question: the frame shows it uncut.
    QVTWindowTitleRoom::keep(&box);
    box.exec();
    if (box.clickedButton() != remove)
        return false;
    if (suppress->isChecked())
        defaults.setBool(false, key);
    return true;
}
