/*
 * Two window-modal sheets, one asking for a document's password and one setting or removing it,
 * and the lock picture they show. Beginning a sheet stores the completion and returns at once. An
 * accepted OK changes the lock, waits a moment and ends the dialog with 1, while Cancel ends it
 * with 0. Either way the finished signal leads to sheetDidEnd(), which hands over the result. The
 * first sheet leaves the check to its delegate; the second compares its own two fields.
 */
#include "QVTPasswordSheets.h"
#include "localization/QVTInterfaceLocalizer.h" // -- interface localisation

#include "primary/QVTAccountModelErrors.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Long enough for the changed lock to be seen before the sheet closes.
constexpr int kOpenedLockDelayMs = 200;

QLabel *makeWarning(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0x1c, 0x1c));
    label->setPalette(palette);
    // Hidden explicitly, so showing the sheet does not bring the warning up with it.
    label->setVisible(false);
    return label;
}

// Both sheets: the lock beside their fields, OK (the default) and Cancel
// below. Answers the buttons for the sheet to connect.
QDialogButtonBox *layOutSheet(QDialog *dialog, QLabel *lockImage, QVBoxLayout *column)
{
    // The layouts are made without a parent; adding them to the dialog's layout below hands them
    // over to it.
    auto *row = new QHBoxLayout;
    row->addWidget(lockImage, 0, Qt::AlignTop);
    row->addLayout(column, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(row);
    layout->addWidget(buttons);
    return buttons;
}

} // namespace

// Every measure is a fraction of the size, so the picture scales as a whole. The pixmap is made in
// device pixels but painted in logical ones: size 64 at ratio 2 gives 128 pixels across, while s
// stays 64.
QPixmap qvtLockImage(bool locked, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF body(s * 0.18, s * 0.45, s * 0.64, s * 0.48);
    // The shackle: closed it enters the body on both sides, open it swings up.
    QPainterPath shackle;
    const qreal left = s * 0.30, right = s * 0.70, top = s * 0.10;
    // At size 100 the body's top is at 45. Closed, both legs of the shackle end there; open, the
    // left one ends at 36 and the right one at 29, so it stands clear of the body.
    const qreal lift = locked ? 0 : s * 0.14;
    shackle.moveTo(left, body.top() - lift + (locked ? 0 : s * 0.05));
    shackle.lineTo(left, s * 0.30 - lift);
    // Half a turn clockwise, from the left leg over the top to the right one. The rectangle is as
    // high as it is wide, so its middle lies where the left leg stopped: 30 at size 100, less the
    // lift.
    shackle.arcTo(QRectF(left, top - lift, right - left, (right - left)), 180, -180);
    shackle.lineTo(right, locked ? body.top() : body.top() - lift - s * 0.02);
    p.setPen(QPen(QColor(0x6b, 0x6b, 0x6b), s * 0.08, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(locked ? QColor(0xc8, 0x9b, 0x2e) : QColor(0x8c, 0xb3, 0x4a));
    // Painted after the shackle, so it covers the round ends of closed legs.
    p.drawRoundedRect(body, s * 0.06, s * 0.06);
    p.setBrush(QColor(0x3a, 0x3a, 0x3a));
    p.drawEllipse(QPointF(s * 0.5, body.center().y() - s * 0.03), s * 0.05, s * 0.05);
    p.drawRect(QRectF(s * 0.48, body.center().y() - s * 0.02, s * 0.04, s * 0.12));
    return pixmap;
}

// --- enter password ------------------------------------------------------------

QVTEnterPasswordWindowController::QVTEnterPasswordWindowController(QWidget *parent)
    : QDialog(parent), m_passwordField(new QLineEdit(this)), m_lockImage(new QLabel(this)),
      m_warning(makeWarning(qvtLocalizedString(QStringLiteral("Incorrect password, please try again.")), this))
{
    setObjectName(QStringLiteral("QVTEnterPasswordWindow"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("Enter Password")));
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setMinimumWidth(220);
    m_lockImage->setPixmap(qvtLockImage(true));

    auto *text = new QLabel(qvtLocalizedString(QStringLiteral("This document is protected by a password.")), this);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    auto *fields = new QFormLayout;
    fields->addRow(qvtLocalizedString(QStringLiteral("Password:")), m_passwordField);
    auto *column = new QVBoxLayout;
    column->addWidget(text);
    column->addLayout(fields);
    column->addWidget(m_warning);
    auto *buttons = layOutSheet(this, m_lockImage, column);
    connect(buttons, &QDialogButtonBox::accepted, this, &QVTEnterPasswordWindowController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QVTEnterPasswordWindowController::cancel);
    // Escape and the window's close button end the dialog too, without passing through cancel();
    // finished catches them all.
    connect(this, &QDialog::finished, this, &QVTEnterPasswordWindowController::sheetDidEnd);
    QVTInterfaceLocalizer::localizeInterface(this); // -- interface localisation
}

// The delegate is kept as a plain pointer and asked on each OK, so it must live as long as the
// sheet can be answered. With a null delegate OK does nothing.
void QVTEnterPasswordWindowController::beginSheetModalForWindow(QWidget *window,
                                                                QVTEnterPasswordWindowControllerProtocol *delegate,
                                                                Completion completion)
{
    m_delegate = delegate;
    m_completion = std::move(completion);
    // The flags are passed along because setParent() with a parent alone clears the window type
    // and would embed the dialog in the window as a plain child.
    if (window && parentWidget() != window)
        setParent(window, windowFlags());
    setWindowModality(Qt::WindowModal);
    open();
    m_passwordField->setFocus();
}

QString QVTEnterPasswordWindowController::enteredPassword() const
{
    return m_passwordField->text();
}

void QVTEnterPasswordWindowController::ok()
{
    // During the delay a second Return would otherwise ask the delegate again and start another
    // timer.
    if (!m_delegate || m_accepting)
        return;
    if (m_delegate->enterPasswordWindowControllerIsPasswordValid(this, enteredPassword())) {
        m_accepting = true;
        m_lockImage->setPixmap(qvtLockImage(false));
        m_showEnteredInvalidPassword = false;
        m_warning->setVisible(false);
        QTimer::singleShot(kOpenedLockDelayMs, this, &QVTEnterPasswordWindowController::continueOK);
    } else {
        // A wrong password leaves the sheet open with the text selected, so typing replaces it.
        QApplication::beep();
        m_showEnteredInvalidPassword = true;
        m_warning->setVisible(true);
        m_passwordField->selectAll();
        m_passwordField->setFocus();
    }
}

void QVTEnterPasswordWindowController::continueOK()
{
    done(1);
}

void QVTEnterPasswordWindowController::cancel()
{
    done(0);
}

void QVTEnterPasswordWindowController::sheetDidEnd(int returnCode)
{
    // The flag follows the latest try: wrong and then right ends with 1 and the flag cleared, a
    // success; wrong and then Cancel ends with 0.
    const bool success = returnCode != 0 && !m_showEnteredInvalidPassword;
    // Run once, even if the dialog were shown again.
    if (Completion completion = std::exchange(m_completion, {}))
        completion(this, success);
}

// --- set password --------------------------------------------------------------

QVTSetPasswordWindowController::QVTSetPasswordWindowController(QWidget *parent)
    : QDialog(parent), m_password(new QLineEdit(this)), m_confirm(new QLineEdit(this)),
      m_turnOff(new QCheckBox(qvtLocalizedString(QStringLiteral("Remove password protection")), this)),
      m_lockImage(new QLabel(this)),
      m_warning(makeWarning(qvtLocalizedString(QStringLiteral("The passwords don't match.")), this))
{
    setObjectName(QStringLiteral("QVTSetPasswordWindow"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("Set Password")));
    for (QLineEdit *field : {m_password, m_confirm}) {
        field->setEchoMode(QLineEdit::Password);
        field->setMinimumWidth(220);
    }
    // The reverse of the other sheet: it starts with an open lock, which closes once a password is
    // accepted.
    m_lockImage->setPixmap(qvtLockImage(false));
    // Removal can't be chosen until setTurnOffPasswordEnabled(true) is called.
    m_turnOff->setEnabled(false);
    auto *fields = new QFormLayout;
    fields->addRow(qvtLocalizedString(QStringLiteral("Password:")), m_password);
    fields->addRow(qvtLocalizedString(QStringLiteral("Confirm:")), m_confirm);
    auto *column = new QVBoxLayout;
    column->addLayout(fields);
    column->addWidget(m_turnOff);
    column->addWidget(m_warning);
    auto *buttons = layOutSheet(this, m_lockImage, column);
    connect(buttons, &QDialogButtonBox::accepted, this, &QVTSetPasswordWindowController::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &QVTSetPasswordWindowController::cancel);
    connect(m_turnOff, &QCheckBox::toggled, this, &QVTSetPasswordWindowController::turnOffPasswordChanged);
    connect(this, &QDialog::finished, this, &QVTSetPasswordWindowController::sheetDidEnd);
    QVTInterfaceLocalizer::localizeInterface(this); // -- interface localisation
}

// Disabling also unticks the box, since a tick left behind would let OK pass with no password. The
// untick emits toggled, which makes the two fields usable again.
void QVTSetPasswordWindowController::setTurnOffPasswordEnabled(bool enabled)
{
    m_turnOff->setEnabled(enabled);
    if (!enabled)
        m_turnOff->setChecked(false);
}

// Tells whether removal may be chosen, not whether it is ticked.
bool QVTSetPasswordWindowController::turnOffPasswordEnabled() const
{
    return m_turnOff->isEnabled();
}

void QVTSetPasswordWindowController::beginSheetModalForWindow(QWidget *window, Completion completion)
{
    m_completion = std::move(completion);
    if (window && parentWidget() != window)
        setParent(window, windowFlags());
    setWindowModality(Qt::WindowModal);
    open();
    m_password->setFocus();
}

// Removal needs no password. Otherwise the two fields must agree exactly and not be empty: "abc"
// with "abc" passes, while "abc" with "Abc" and two empty fields do not.
bool QVTSetPasswordWindowController::validPasswordEntered() const
{
    if (m_turnOff->isChecked())
        return true;
    return !m_password->text().isEmpty() && m_password->text() == m_confirm->text();
}

// Ticking empties the fields as well as disabling them, so a half-typed password does not return
// when the box is unticked.
void QVTSetPasswordWindowController::turnOffPasswordChanged()
{
    const bool off = m_turnOff->isChecked();
    if (off) {
        m_password->clear();
        m_confirm->clear();
    }
    m_password->setEnabled(!off);
    m_confirm->setEnabled(!off);
}

void QVTSetPasswordWindowController::ok()
{
    if (m_accepting)
        return;
    if (validPasswordEntered()) {
        m_accepting = true;
        // On removal the lock stays open, as the document will have no password.
        if (!m_turnOff->isChecked())
            m_lockImage->setPixmap(qvtLockImage(true));
        m_showEnteredInvalidPassword = false;
        m_warning->setVisible(false);
        // The sheet is the timer's context, so nothing runs if it is destroyed during the delay.
        QTimer::singleShot(kOpenedLockDelayMs, this, [this] { done(1); });
    } else {
        QApplication::beep();
        m_showEnteredInvalidPassword = true;
        m_warning->setVisible(true);
    }
}

void QVTSetPasswordWindowController::cancel()
{
    done(0);
}

// The completion has to look at done first: a missing password means removal when done is true,
// but also comes with a cancelled sheet.
void QVTSetPasswordWindowController::sheetDidEnd(int returnCode)
{
    const bool done = returnCode == 1;
    std::optional<QString> password;
    if (done && !m_turnOff->isChecked())
        password = m_password->text();
    // Cancel during the delay ends the sheet before the timer ends it again with 1. The completion
    // was taken out the first time, so the second end reports nothing.
    if (Completion completion = std::exchange(m_completion, {}))
        completion(this, done, password);
}
