#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The PIN-change sheet: the new PIN twice. OK ends it with 1 only when both
// entries hold the same text; otherwise the sheet stays with a warning.
class QVTNewAccountChangeOFXPasswordWindowController : public QDialog
{
    Q_OBJECT

public:
    explicit QVTNewAccountChangeOFXPasswordWindowController(QWidget *parent = nullptr);

    QString password() const;
    QString verifiedPassword() const;
    void clearPasswords();
    bool passwordsValid() const;
    bool passwordsInvalid() const { return m_passwordsInvalid; }

    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *verifiedPasswordField() const { return m_verified; }

    void ok();
    void cancel();

protected:
    void reject() override { cancel(); }

private:
    void setPasswordsInvalid(bool invalid);
    void textChanged();

    QLineEdit *m_password;
    QLineEdit *m_verified;
    QLabel *m_warning;
    bool m_passwordsInvalid = false;
};
