/*
 * Shows and ends an import window as a sheet, and turns the entry chosen in a date pop-up into a
 * format while updating the flag that hides the custom field.
 */
#include "settings/ImportUtilities.h"

#include <QComboBox>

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
    // Qt hides a widget when it gets a new parent, so this must come before show().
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

QString ImportUtilities::dateFormatFromPopup(const QComboBox *popup)
{
    // With no entry chosen the hide flag stays as it was.
    if (!popup || popup->currentIndex() < 0)
        return {};
    const bool custom = popup->currentData().toInt() == ImportDateFormatDescriptions::kCustomEntryTag;
    setHideCustomDateFormat(!custom);
    return custom ? QString() : dateFormatForDateDescription(popup->currentText());
}
