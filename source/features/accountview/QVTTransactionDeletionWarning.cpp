/*
 * Asks before transactions are deleted and carries the deletion out through a callback, so it
 * needs to know nothing about which transactions are meant. One user default decides whether a
 * question appears: isOn reads it, and the sheet's check box can switch it off. The text functions
 * give the localized wording used to build the sheet.
 */
#include "QVTTransactionDeletionWarning.h"
#include "QVTSheetMessageBox.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountModelErrors.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace QVTTransactionDeletionWarning {

QString messageText()
{
    return qvtLocalizedString(QStringLiteral("Delete Transaction?"));
}

QString informativeText()
{
    return qvtLocalizedString(QStringLiteral("Deleting the selected transactions will also delete any transfers."));
}

QString deleteButtonTitle()
{
    return qvtLocalizedString(QStringLiteral("Delete"));
}

QString cancelButtonTitle()
{
    return qvtLocalizedString(QStringLiteral("Cancel"));
}

QString suppressionText()
{
    return qvtLocalizedString(QStringLiteral("Do not show this message again"));
}

bool isOn(const mirvo::UserDefaults &defaults)
{
    const QString key = QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey);
    // A key never written gives an invalid value and counts as on; a stored false is valid, so
    // boolForKey decides and the answer is false.
    return !defaults.objectForKey(key).isValid() || defaults.boolForKey(key);
}

QMessageBox *askBeforeDeleting(QWidget *window, mirvo::UserDefaults &defaults, std::function<void()> deleteTransactions)
{
    const QString key = QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey);
    if (!isOn(defaults)) {
        if (deleteTransactions)
            deleteTransactions();
        return nullptr;
    }
    QMessageBox *box = qvtMakeSheetMessageBox(window, QMessageBox::Warning, messageText(), informativeText());
    box->setObjectName(QStringLiteral("deleteTransactionWarning"));
    QPushButton *deleteButton = box->addButton(deleteButtonTitle(), QMessageBox::AcceptRole);
    box->addButton(cancelButtonTitle(), QMessageBox::RejectRole);
    box->setDefaultButton(deleteButton);
    box->setCheckBox(new QCheckBox(suppressionText(), box));
    // The defaults outlive every sheet: the application's, or a test's own
    // that lives as long as its test.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, deleteButton, &defaults, key, deleteTransactions = std::move(deleteTransactions)] {
                         // Cancel and Escape both end here, so a ticked check box counts only
                         // together with Delete.
                         if (box->clickedButton() != deleteButton)
                             return;
                         // The check box is read before the callback runs, so nothing after the
                         // deletion depends on the sheet or its widgets.
                         const bool suppress = box->checkBox()->isChecked();
                         if (deleteTransactions)
                             deleteTransactions();
                         if (suppress)
                             defaults.setBool(false, key);
                     });
    box->open();
    return box;
}

} // namespace QVTTransactionDeletionWarning
