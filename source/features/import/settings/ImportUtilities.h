#pragma once

#include "settings/ImportDateFormatDescriptions.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QVTPrimaryAccount;

// The base of the import windows that run as sheets and read a date format
// from a pop-up: the account they are for, the sheet handling, whether the
// custom date-format field shows, and the translation between the
// descriptions the pop-ups show and the formats the readers use.
class ImportUtilities : public QDialog
{
    Q_OBJECT

public:
    explicit ImportUtilities(QWidget *parent = nullptr);

    // Not kept: the caller owns the account.
    QVTPrimaryAccount *selectedAccount() const { return m_selectedAccount; }
    void setSelectedAccount(QVTPrimaryAccount *account) { m_selectedAccount = account; }

    bool hideCustomDateFormat() const { return m_hideCustomDateFormat; }
    void setHideCustomDateFormat(bool hide);

    // Shows the window as a sheet (window-modal) on the given window; the
    // delegate is told nothing here, subclasses may keep it.
    void runAsSheetOnWindow(QWidget *window, QObject *modalDelegate = nullptr);
    QObject *modalDelegate() const { return m_modalDelegate; }
    // Ends the sheet and orders the window out.
    virtual void endSheet();
    // Stores the sheet's settings in the account's import settings; the
    // subclasses supply it.
    virtual void saveSettings() { }

    // The date pop-up rule of the importer sheets: the custom entry (tag -1)
    // shows the custom field and gives a null format; any other entry hides
    // the field and gives the format of its title.
    QString dateFormatFromPopup(const QComboBox *popup);

    static QString dateFormatForDateDescription(const QString &description)
    {
        return ImportDateFormatDescriptions::dateFormatForDateDescription(description);
    }
    static QString dateDescriptionForDateFormat(const QString &format)
    {
        return ImportDateFormatDescriptions::dateDescriptionForDateFormat(format);
    }

signals:
    void hideCustomDateFormatChanged(bool hide);

private:
    QVTPrimaryAccount *m_selectedAccount = nullptr;
    QPointer<QObject> m_modalDelegate;
    bool m_hideCustomDateFormat = false;
};
