#include "settings/ImportUtilities.h"

ImportUtilities::ImportUtilities(QWidget *parent)
    : QDialog(parent)
{
}

void ImportUtilities::setHideCustomDateFormat(bool hide)
{
    if (m_hideCustomDateFormat == hide)
        return;
    m_hideCustomDateFormat = hide;
    emit hideCustomDateFormatChanged(hide);
}

void ImportUtilities::runAsSheetOnWindow(QWidget *window, QObject *modalDelegate)
{
    m_modalDelegate = modalDelegate;
    if (window && parentWidget() != window)
        setParent(window, windowFlags() | Qt::Sheet);
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    show();
    raise();
}

void ImportUtilities::endSheet()
{
    done(QDialog::Accepted);
    hide();
}
