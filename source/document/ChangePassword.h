#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

// Told how the protect-with-password panel ended.
class ChangePasswordModalDelegate
{
public:
    virtual ~ChangePasswordModalDelegate() = default;
    // OK: the first field's text (empty when protection is off) and the switch.
    virtual void sheetDidEndWithPassword(const QString &password, bool protect) = 0;
    // Cancel: nothing about the protection is to change.
    virtual void sheetDidCancel() = 0;
};

// The older panel that switches a document's protection on or off: a
// protect switch and two password fields, editable only while the switch is
// on. One shared panel, made on first request.
class ChangePassword : public QDialog
{
    Q_OBJECT

public:
    static ChangePassword &sharedInstance();
    ~ChangePassword() override;

    // Shows the panel modal for the application (a sheet on `window` when
    // given), with the switch at `protect` and `password` in both fields;
    // the delegate (not owned) is told once when it ends. The fields are
    // cleared afterwards, so no password stays in the panel.
    void runSheet(QWidget *window, bool protect, const QString &password, ChangePasswordModalDelegate *modalDelegate);

    bool isProtected() const;
    QCheckBox *protectSwitch() const { return m_protect; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *verifyField() const { return m_verify; }

public slots:
    void toggleProtection();
    // OK: beeps and stays while protection is on and a field is empty or
    // the two differ; otherwise ends the panel.
    void changePassword();
    void cancel();

private:
    ChangePassword();

    void setFieldsEditable(bool editable);
    bool fieldsAreNil() const;
    bool comparePassword() const;
    void end(bool cancelled);

    QCheckBox *m_protect;
    QLineEdit *m_password;
    QLineEdit *m_verify;
    QLabel *m_lockImage;
    ChangePasswordModalDelegate *m_modalDelegate = nullptr;
};
