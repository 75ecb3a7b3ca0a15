#include "QVTScheduleMatchTemplateEditorWindowController.h"

#include "QVTEditorSupport.h"
#include "QVTScheduleMatchTemplateCollectionViewItem.h"

#include "popup/QVTMPopupWindow.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTUndoStepName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

QVTScheduleMatchTemplateEditorWindowController::QVTScheduleMatchTemplateEditorWindowController(
    std::shared_ptr<QVTAccountsPackage> accountsPackage, QObject *parent)
    : QVTMainSourceListItemEditorWindowController(std::move(accountsPackage), parent)
    , m_session(std::make_unique<QVTScheduleMatchTemplateEditSession>(this->accountsPackage(), scratchPadAccountsPackage()))
{
}

QVTScheduleMatchTemplateEditorWindowController::~QVTScheduleMatchTemplateEditorWindowController() = default;

void QVTScheduleMatchTemplateEditorWindowController::setScheduleMatchTemplates(QList<QVTScheduleMatchTemplate *> schedules)
{
    m_session->setScheduleMatchTemplates(std::move(schedules));
}

void QVTScheduleMatchTemplateEditorWindowController::setTransactionTemplate(QVTTransactionTemplate *transactionTemplate)
{
    m_session->setTransactionTemplate(transactionTemplate);
}

QString QVTScheduleMatchTemplateEditorWindowController::saveChangesDialog() const
{
    return qvtEditorText("Would you like to save the changes to the scheduling of this transaction?");
}

void QVTScheduleMatchTemplateEditorWindowController::setEdited(bool edited)
{
    m_session->setEdited(edited);
    QVTMainSourceListItemEditorWindowController::setEdited(edited);
}

void QVTScheduleMatchTemplateEditorWindowController::setSelectionIndex(int index)
{
    m_session->setSelectionIndex(index);
    const int selected = m_session->selectionIndex();
    for (int i = 0; i < m_itemViews.size(); ++i)
        m_itemViews.at(i)->setSelected(i == selected);
    if (selected >= 0 && m_scrollArea && selected < m_itemViews.size())
        m_scrollArea->ensureWidgetVisible(m_itemViews.at(selected));
    if (m_deleteButton)
        m_deleteButton->setEnabled(selected >= 0);
}

void QVTScheduleMatchTemplateEditorWindowController::showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point)
{
    m_session->open();
    window();
    rebuildItemViews();
    // A new box made on opening is an edit the host must ask about.
    QVTMainSourceListItemEditorWindowController::setEdited(m_session->edited());
    QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(parentWindow, point);
}

void QVTScheduleMatchTemplateEditorWindowController::addSchedule()
{
    if (!m_session->addSchedule())
        return;
    rebuildItemViews();
    setEdited(true);
}

void QVTScheduleMatchTemplateEditorWindowController::deleteSchedule()
{
    if (!m_session->deleteSchedule())
        return;
    rebuildItemViews();
    setEdited(true);
}

void QVTScheduleMatchTemplateEditorWindowController::save()
{
    if (!makeWindowFirstResponder())
        return;
    if (auto *delegate = dynamic_cast<QVTScheduleMatchTemplateEditorDelegate *>(this->delegate());
        delegate && !delegate->scheduleMatchTemplateEditorControllerShouldSave(this))
        return;
    m_session->applyChanges();
    if (QVTAccountsPackage *package = accountsPackage())
        qvtNameUndoStep(package->managedObjectContext(), "Schedule Change");
    mirvo::Error error;
    if (QVTAccountsPackage *package = accountsPackage(); package && !package->save(&error)) {
        // Stays open and edited: a second Save writes the same schedules again.
        setEdited(true);
        qvtPresentErrorAsSheet(error, isWindowLoaded() ? window() : nullptr);
        return;
    }
    setEdited(false);
    QPointer<QVTScheduleMatchTemplateEditorWindowController> self(this);
    reportCommit(true);
    if (self)
        QVTMainSourceListItemEditorWindowController::save();
}

void QVTScheduleMatchTemplateEditorWindowController::cancel()
{
    QPointer<QVTScheduleMatchTemplateEditorWindowController> self(this);
    m_session->cancel();
    QVTMainSourceListItemEditorWindowController::cancel();
    if (self)
        reportCommit(false);
}

void QVTScheduleMatchTemplateEditorWindowController::discardEditing()
{
    QVTMainSourceListItemEditorWindowController::discardEditing();
    cancel();
}

void QVTScheduleMatchTemplateEditorWindowController::closeWindow()
{
    m_itemViews.clear();
    QVTMainSourceListItemEditorWindowController::closeWindow();
}

void QVTScheduleMatchTemplateEditorWindowController::reportCommit(bool didCommit)
{
    if (auto *delegate = dynamic_cast<QVTScheduleMatchTemplateEditorDelegate *>(this->delegate()))
        delegate->scheduleMatchTemplateEditorController(
            this, didCommit, didCommit ? m_session->scratchPadScheduleWrappers() : QList<QVTScheduleWrapper>());
}

void QVTScheduleMatchTemplateEditorWindowController::rebuildItemViews()
{
    if (!m_boxesLayout)
        return;
    for (QVTScheduleMatchTemplateCollectionViewItem *item : std::as_const(m_itemViews))
        item->deleteLater();
    m_itemViews.clear();
    const int count = int(m_session->scratchPadScheduleWrappers().size());
    for (int box = 0; box < count; ++box) {
        auto *item = new QVTScheduleMatchTemplateCollectionViewItem(m_session.get(), box, m_boxesView);
        connect(item, &QVTScheduleMatchTemplateCollectionViewItem::clicked, this,
                [this](QVTScheduleMatchTemplateCollectionViewItem *clicked) { setSelectionIndex(clicked->box()); });
        connect(item, &QVTScheduleMatchTemplateCollectionViewItem::edited, this, [this] { setEdited(true); });
        m_boxesLayout->insertWidget(m_boxesLayout->count() - 1, item);
        m_itemViews.append(item);
    }
    setSelectionIndex(m_session->selectionIndex());
}

QWidget *QVTScheduleMatchTemplateEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTScheduleMatchTemplateEditorWindow"));
    auto *layout = new QVBoxLayout(view);
    auto *title = new QLabel(qvtEditorText("Schedules"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(QStringLiteral("collectionView"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setMinimumSize(2 * kQVTScheduleBoxWidth + 40, kQVTScheduleBoxHeight + 30);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_boxesView = new QWidget;
    m_boxesView->setBackgroundRole(QPalette::Base);
    m_boxesView->setAutoFillBackground(true);
    m_boxesLayout = new QHBoxLayout(m_boxesView);
    m_boxesLayout->setContentsMargins(6, 6, 6, 6);
    m_boxesLayout->setSpacing(8);
    m_boxesLayout->addStretch(1);
    m_scrollArea->setWidget(m_boxesView);
    layout->addWidget(m_scrollArea, 1);

    auto *boxButtons = new QHBoxLayout;
    auto *addButton = new QPushButton(QStringLiteral("+"));
    addButton->setObjectName(QStringLiteral("addScheduleButton"));
    addButton->setToolTip(qvtEditorText("Add Schedule"));
    addButton->setFixedWidth(32);
    m_deleteButton = new QPushButton(QStringLiteral("\u2212"));
    m_deleteButton->setObjectName(QStringLiteral("deleteScheduleButton"));
    m_deleteButton->setToolTip(qvtEditorText("Delete Schedule"));
    m_deleteButton->setFixedWidth(32);
    m_deleteButton->setEnabled(false);
    boxButtons->addWidget(addButton);
    boxButtons->addWidget(m_deleteButton);
    boxButtons->addStretch(1);
    layout->addLayout(boxButtons);
    connect(addButton, &QPushButton::clicked, this, [this] { addSchedule(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteSchedule(); });
    addCancelAndSaveButtons(layout);
    return view;
}
