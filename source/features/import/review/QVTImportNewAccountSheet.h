#pragma once

#include "core/Error.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVTAccountsPackage;
class QVTPrimaryAccount;

// New Account… of an import review: the account the file holds, proposed
// by its name and type, made in the document when the person accepts it.
// A name the document refuses is told in the sheet, which stays open.
class QVTImportNewAccountSheet : public QDialog
{
    Q_OBJECT

public:
    QVTImportNewAccountSheet(QVTAccountsPackage *package, const QString &proposedName, qint32 proposedType,
                             QWidget *parent);

    QLineEdit *nameField() const { return m_name; }
    QComboBox *typePopUp() const { return m_type; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *createButton() const { return m_create; }
    qint32 selectedType() const;

    // Makes the account and saves the document; null with the reason shown
    // in the sheet (and given back) when the document refuses it.
    QVTPrimaryAccount *createAccount(mirvo::Error *error = nullptr);

signals:
    void accountCreated(QVTPrimaryAccount *account);

private:
    QVTAccountsPackage *m_package;
    QLineEdit *m_name = nullptr;
    QComboBox *m_type = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_create = nullptr;
};
