#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVTEnterPasswordWindowController;

// Judges the password typed into an enter-password sheet.
class QVTEnterPasswordWindowControllerProtocol
{
public:
    virtual ~QVTEnterPasswordWindowControllerProtocol() = default;
    virtual bool enterPasswordWindowControllerIsPasswordValid(QVTEnterPasswordWindowController *controller,
                                                              const QString &password) = 0;
};

// The lock drawn beside the password fields.
QPixmap qvtLockImage(bool locked, int size = 48);

// Asks for the password of a document, as a sheet on a window: OK asks the
// delegate; a right password shows the opened lock for 0.2 s and ends the
// sheet with success, a wrong one beeps, shows the warning and keeps the
// sheet up for another try.
class QVTEnterPasswordWindowController : public QDialog
{
    Q_OBJECT

public:
    using Completion = std::function<void(QVTEnterPasswordWindowController *controller, bool success)>;

    explicit QVTEnterPasswordWindowController(QWidget *parent = nullptr);

    // Window-modal on `window`; the completion runs once when the sheet ends.
    void beginSheetModalForWindow(QWidget *window, QVTEnterPasswordWindowControllerProtocol *delegate,
                                  Completion completion);
    QString enteredPassword() const;
    bool showEnteredInvalidPassword() const { return m_showEnteredInvalidPassword; }
    QVTEnterPasswordWindowControllerProtocol *delegate() const { return m_delegate; }
    QLineEdit *passwordField() const { return m_passwordField; }

public slots:
    void ok();
    void cancel();

private:
    void continueOK();
    void sheetDidEnd(int returnCode);

    QVTEnterPasswordWindowControllerProtocol *m_delegate = nullptr;
    Completion m_completion;
    QLineEdit *m_passwordField;
    QLabel *m_lockImage;
    QLabel *m_warning;
    bool m_showEnteredInvalidPassword = false;
    bool m_accepting = false;
};

// Sets, changes or removes the password: two entries that must agree, or
// the choice to remove the password when the document has one.
class QVTSetPasswordWindowController : public QDialog
{
    Q_OBJECT

public:
    // `password` is none when the password is being removed.
    using Completion = std::function<void(QVTSetPasswordWindowController *controller, bool done,
                                          const std::optional<QString> &password)>;

    explicit QVTSetPasswordWindowController(QWidget *parent = nullptr);

    void setTurnOffPasswordEnabled(bool enabled);
    bool turnOffPasswordEnabled() const;
    void beginSheetModalForWindow(QWidget *window, Completion completion);

    // Two fields without text count as different.
    bool validPasswordEntered() const;
    bool showEnteredInvalidPassword() const { return m_showEnteredInvalidPassword; }
    QLineEdit *passwordField() const { return m_password; }
    QLineEdit *confirmPasswordField() const { return m_confirm; }
    QCheckBox *turnOffPasswordBox() const { return m_turnOff; }

public slots:
    void ok();
    void cancel();

private:
    void turnOffPasswordChanged();
    void sheetDidEnd(int returnCode);

    Completion m_completion;
    QLineEdit *m_password;
    QLineEdit *m_confirm;
    QCheckBox *m_turnOff;
    QLabel *m_lockImage;
    QLabel *m_warning;
    bool m_showEnteredInvalidPassword = false;
    bool m_accepting = false;
};
