/*
 * Holds what the export steps share: widgets built on demand, the export info, the clock and
 * calendar, and the moves through the assistant. The step takes the assistant and its info before
 * its view is asked for, because loadView() reads the info while building. That info is one object
 * shared by pointer, so what one step stores the next one sees.
 */
#include "QVTExportViewControllerBase.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTAssistantWindowController.h"

#include "primary/QVTAccountsPackage.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

std::function<QDateTime()> &stepClock()
{
    // Empty until setClock() is called; now() then reads the system clock. One clock serves all
    // steps.
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QVTExportViewControllerBase::QVTExportViewControllerBase(QObject *parent)
    : QObject(parent)
{
}

QVTExportViewControllerBase::~QVTExportViewControllerBase()
{
    // Both widgets are made without a parent. If a window took them over and has already destroyed
    // them, the guarded pointers are null and the deletes do nothing.
    delete m_buttonBarView.data();
    delete m_view.data();
}

QDateTime QVTExportViewControllerBase::now()
{
    return stepClock() ? stepClock()() : QDateTime::currentDateTime();
}

void QVTExportViewControllerBase::setClock(std::function<QDateTime()> newClock)
{
    stepClock() = std::move(newClock);
}

mirvo::Calendar QVTExportViewControllerBase::calendar() const
{
    QVTAccountsPackage *package = m_exportInfo ? m_exportInfo->accountsPackage() : nullptr;
    // The document's own calendar comes first, so that days and tax years are cut by its time zone
    // and not by the computer's.
    return package ? package->packageCalendar() : mirvo::Calendar::current();
}

QWidget *QVTExportViewControllerBase::view()
{
    if (!m_view) {
        auto *view = new QWidget;
        view->setObjectName(QString::fromLatin1(metaObject()->className()));
        // Stored before loadView() runs, so a call to view() from inside it finds this widget
        // instead of building a second one.
        m_view = view;
        loadView(view);
    }
    return m_view;
}

QWidget *QVTExportViewControllerBase::buttonBarView()
{
    // The bar is made inside loadView(), so the view has to be loaded first; a step that makes no
    // bar gets null here.
    view();
    return m_buttonBarView;
}

QPushButton *QVTExportViewControllerBase::makeButtonBar(bool withBack, const QString &forwardTitle)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("buttonBarView"));
    m_buttonBarView = bar;
    auto *layout = new QHBoxLayout(bar);
    if (withBack) {
        auto *back = new QPushButton(qvtLocalizedString(QStringLiteral("Go Back")));
        back->setObjectName(QStringLiteral("backButton"));
        connect(back, &QPushButton::clicked, this, &QVTExportViewControllerBase::goBack);
        layout->addWidget(back);
    }
    layout->addStretch(1);
    auto *cancelButton = new QPushButton(qvtLocalizedString(QStringLiteral("Cancel")));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QPushButton::clicked, this, &QVTExportViewControllerBase::cancel);
    layout->addWidget(cancelButton);
    auto *forward = new QPushButton(forwardTitle.isEmpty() ? qvtLocalizedString(QStringLiteral("Continue")) : forwardTitle);
    forward->setObjectName(QStringLiteral("continueButton"));
    forward->setDefault(true);
    // next() is virtual, so this one connection reaches each step's own version.
    connect(forward, &QPushButton::clicked, this, &QVTExportViewControllerBase::next);
    layout->addWidget(forward);
    return forward;
}

void QVTExportViewControllerBase::assistantWindowControllerWillLoadView(QVTAssistantWindowController &assistant)
{
    m_assistant = &assistant;
    // An assistant without an export info leaves in place the one set through setExportInfo().
    if (auto info = assistant.representedObject<QVTExportInfo>())
        m_exportInfo = std::move(info);
}

void QVTExportViewControllerBase::cancel()
{
    if (m_assistant)
        m_assistant->cancel();
}

void QVTExportViewControllerBase::goBack()
{
    if (m_assistant)
        m_assistant->popViewController();
}

void QVTExportViewControllerBase::push(std::unique_ptr<QVTExportViewControllerBase> step)
{
    if (!m_assistant)
        return;
    // Handed over before the push, so the new step has the info even when the assistant carries
    // none.
    step->setExportInfo(m_exportInfo);
    m_assistant->pushViewController(std::move(step));
}

QWidget *QVTExportViewControllerBase::window() const
{
    // Without an assistant, the window that holds the view serves as parent for dialogs; without a
    // view either, there is none.
    return m_assistant ? static_cast<QWidget *>(m_assistant.data()) : (m_view ? m_view->window() : nullptr);
}
