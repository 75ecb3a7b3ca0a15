#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class Unlock;

// Told how a modal unlock panel ended: 1 unlocked, 0 cancelled.
class UnlockModalDelegate
{
public:
    virtual ~UnlockModalDelegate() = default;
    virtual void unlockSheetDidEnd(Unlock *panel, int returnCode) = 0;
};

// The older panel that asks for a known password before something is
// shown: Unlock compares the field with the expected password, a wrong one
// beeps, says "Incorrect password" and selects the text for another try.
// One shared panel, made on first request.
class Unlock : public QDialog
{
    Q_OBJECT

public:
    static Unlock &sharedInstance();
    ~Unlock() override;

    // Shows the panel modal on `window` (the whole application without one);
    // the delegate (not owned) is told once how it ended. `message` shows
    // under the title when given.
    void password(const QString &expectedPassword, const QString &message, QWidget *window,
                  UnlockModalDelegate *modalDelegate);
    // Centres and shows the panel and waits for it; true when the right
    // password was entered. The file's name shows as the message.
    bool checkPassword(const QString &expectedPassword, const QString &filePath);

    UnlockModalDelegate *delegate() const { return m_delegate; }
    void setDelegate(UnlockModalDelegate *delegate) { m_delegate = delegate; }

    QLineEdit *passwordField() const { return m_passwordField; }
    QString message() const;

public slots:
    void unlock();
    void cancel();

private:
    Unlock();

    void prepare(const QString &expectedPassword, const QString &message);
    bool checkPassword() const;
    void end(int returnCode);

    QLineEdit *m_passwordField;
    QLabel *m_message;
    QString m_expectedPassword;
    UnlockModalDelegate *m_delegate = nullptr;
};
