/*
 * Wraps one template view for a given style and keeps what must exist without it: the style number
 * and the search text. The view sits in a QPointer, which reads as null before makeView() has run
 * and again once Qt has destroyed the widget, so the methods that may run without a view test it
 * first. Search text flows both ways, from setSearchString() into the view's field and from typing
 * back into m_searchString.
 */
#include "QVTTransactionTemplateViewController.h"

#include "QVTTransactionTemplateEditorController.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"

#include <QLineEdit>

QVTTransactionTemplateViewController::QVTTransactionTemplateViewController(qint32 viewStyle) : m_viewStyle(viewStyle) { }

QVTTransactionTemplateViewController::~QVTTransactionTemplateViewController() = default;

QString QVTTransactionTemplateViewController::windowTitleDisplayName() const
{
    if (m_templateView)
        return m_templateView->windowTitleDisplayName();
    // The same titles before the view exists.
    QVTTransactionTemplateListController titles(nullptr);
    titles.setViewStyle(m_viewStyle);
    return titles.windowTitleDisplayName();
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTTransactionTemplateViewController::viewControllerForChildWindow() const
{
    auto copy = std::make_unique<QVTTransactionTemplateViewController>(m_viewStyle);
    copy->setAccountsPackage(accountsPackageShared());
    return copy;
}

bool QVTTransactionTemplateViewController::selectTransactionTemplate(QVTTransactionTemplate *transactionTemplate,
                                                                     bool showScheduleWindow)
{
    // Called for its side effect: the view must exist before a row can be selected.
    view();
    return m_templateView && m_templateView->selectTransactionTemplate(transactionTemplate, showScheduleWindow);
}

bool QVTTransactionTemplateViewController::commitEditing()
{
    // Without a view nothing is being edited, so the answer is true and the caller may go on.
    return !m_templateView || m_templateView->commitEditing();
}

void QVTTransactionTemplateViewController::discardEditing()
{
    if (m_templateView)
        m_templateView->table().editor().revert();
}

void QVTTransactionTemplateViewController::setSearchString(const QString &text)
{
    // Stored even without a view, since makeView() puts it into the field later. The comparison
    // below spares an unchanged field a setText(), which would move the cursor and drop the
    // selection.
    m_searchString = text;
    // The view's own field drives the delayed search.
    if (m_templateView && m_templateView->searchField()->text() != text)
        m_templateView->searchField()->setText(text);
}

QWidget *QVTTransactionTemplateViewController::makeView()
{
    m_templateView = new QVTTransactionTemplateView(accountsPackage(), m_viewStyle);
    if (!m_searchString.isEmpty())
        m_templateView->searchField()->setText(m_searchString);
    // Connected after the stored text is restored, so that restoring does not come back through
    // the lambda. The view as context ends the connection with it.
    QObject::connect(m_templateView->searchField(), &QLineEdit::textChanged, m_templateView,
                     [this](const QString &text) { m_searchString = text; });
    return m_templateView;
}
