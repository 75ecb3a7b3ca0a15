/*
 * Asks for a password the caller already knows and compares it inside the dialog. password() opens
 * the panel and returns at once, with the result going to the delegate; the two-argument
 * checkPassword() blocks and returns the result itself. Both start with prepare(), and the two
 * buttons lead through unlock() or cancel() to end(). The shared panel holds one expected password
 * and one delegate, so it serves one request at a time.
 */
#include "Unlock.h"

#include "QVTPasswordSheets.h"
#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace UnlockDetail {

// The pointer turns null when the panel is deleted, for instance along with the window it was last
// parented to, and that tells sharedInstance() to build another.
QPointer<Unlock> &sharedPanel()
{
    static QPointer<Unlock> panel;
    return panel;
}

void deleteSharedPanel()
{
    delete sharedPanel().data();
}

} // namespace UnlockDetail

Unlock &Unlock::sharedInstance()
{
    QPointer<Unlock> &panel = UnlockDetail::sharedPanel();
    if (!panel) {
        // A static initializer runs once, so the cleanup is registered a single time even if the
        // panel is rebuilt later.
        static const bool cleanupAdded = (qAddPostRoutine(UnlockDetail::deleteSharedPanel), true);
        Q_UNUSED(cleanupAdded);
        panel = new Unlock;
    }
    return *panel;
}

Unlock::Unlock() : m_passwordField(new QLineEdit(this)), m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("UnlockPassword"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("Unlock")));
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setMinimumWidth(220);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    auto *lock = new QLabel(this);
    lock->setPixmap(qvtLockImage(true));

    auto *title = new QLabel(qvtLocalizedString(QStringLiteral("Unlock")), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *fields = new QFormLayout;
    fields->addRow(qvtLocalizedString(QStringLiteral("Password:")), m_passwordField);
    auto *column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(m_message);
    column->addLayout(fields);
    auto *row = new QHBoxLayout;
    row->addWidget(lock, 0, Qt::AlignTop);
    row->addLayout(column, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton *unlockButton = buttons->addButton(qvtLocalizedString(QStringLiteral("Unlock")), QDialogButtonBox::AcceptRole);
    unlockButton->setObjectName(QStringLiteral("unlockButton"));
    unlockButton->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &Unlock::unlock);
    connect(buttons, &QDialogButtonBox::rejected, this, &Unlock::cancel);
}

Unlock::~Unlock() = default;

QString Unlock::message() const
{
    return m_message->text();
}

void Unlock::prepare(const QString &expectedPassword, const QString &message)
{
    m_expectedPassword = expectedPassword;
    m_passwordField->clear();
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

void Unlock::password(const QString &expectedPassword, const QString &message, QWidget *window,
                      UnlockModalDelegate *modalDelegate)
{
    prepare(expectedPassword, message);
    m_delegate = modalDelegate;
    // Without the flags, setParent() would reset them and embed the dialog in the window as a
    // plain child.
    if (parentWidget() != window)
        setParent(window, windowFlags());
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    open();
    m_passwordField->setFocus();
}

bool Unlock::checkPassword(const QString &expectedPassword, const QString &filePath)
{
    prepare(expectedPassword, filePath.isEmpty() ? QString() : QFileInfo(filePath).fileName());
    if (parentWidget())
        setParent(nullptr, windowFlags());
    setWindowModality(Qt::ApplicationModal);
    adjustSize();
    // Screen centre minus the panel's own centre gives its top-left corner: for a centre of (960,
    // 540) and a 300 by 200 panel it is (960 - 149, 540 - 99) = (811, 441).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_passwordField->setFocus();
    return exec() == 1;
}

bool Unlock::checkPassword() const
{
    return m_passwordField->text() == m_expectedPassword;
}

void Unlock::unlock()
{
    // A wrong entry returns before end(), so the panel stays open and still holds the expected
    // password.
    if (!checkPassword()) {
        QVTUserInteraction::current().beep();
        m_message->setText(qvtLocalizedString(QStringLiteral("Incorrect password")));
        m_message->setVisible(true);
        m_passwordField->selectAll();
        m_passwordField->setFocus();
        return;
    }
    end(1);
}

void Unlock::cancel()
{
    end(0);
}

void Unlock::end(int returnCode)
{
    // Neither the expected password nor the typed one outlives the panel.
    m_expectedPassword.clear();
    m_passwordField->clear();
    done(returnCode);
    // The delegate is taken out before it is called: it hears the result once, and a new request
    // made from inside the callback keeps the delegate it sets.
    if (UnlockModalDelegate *delegate = std::exchange(m_delegate, nullptr))
        delegate->unlockSheetDidEnd(this, returnCode);
}
