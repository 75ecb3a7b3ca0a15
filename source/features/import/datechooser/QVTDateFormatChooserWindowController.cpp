/*
 * Asks how a file's dates are written, with a sample beside a list of formats and a field for a
 * custom one. The check box switches between list and field, and updateControls keeps the enabled
 * controls in step with that mode and the typed text. When the sheet ends, the date format choice
 * works out the answer from the same state, and the callback stored at the start receives it once,
 * or no format after Cancel.
 */
#include "datechooser/QVTDateFormatChooserWindowController.h"

#include "sheets/QVTDateFormatChoice.h"

#include "primary/QVTAccountModelErrors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The formats offered, written as people read them; the chooser rewrites
// the two-letter day and month fields into a pattern.
const char *const kOfferedFormats[] = {
    "mm/dd/yy",   "dd/mm/yy",   "mm/dd/yyyy", "dd/mm/yyyy", "yyyy-mm-dd", "yy-mm-dd",
    "dd.mm.yyyy", "dd.mm.yy",   "mm-dd-yyyy", "dd-mm-yyyy", "yyyy/mm/dd", "yyyymmdd",
};

} // namespace

QVTDateFormatChooserWindowController::QVTDateFormatChooserWindowController(const QString &sampleDate,
                                                                           QWidget *parent)
    : QDialog(parent), m_sampleDate(sampleDate)
{
    setObjectName(QStringLiteral("QVTDateFormatChooserWindow"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("Date Format")));
    auto *layout = new QVBoxLayout(this);
    auto *message = new QLabel(
        qvtLocalizedString(QStringLiteral("The dates of this file could not be read. How are they written?")), this);
    message->setWordWrap(true);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);

    auto *form = new QFormLayout;
    m_sampleLabel = new QLabel(m_sampleDate, this);
    m_sampleLabel->setObjectName(QStringLiteral("sampleDate"));
    m_sampleLabel->setTextFormat(Qt::PlainText); // the file's text, never markup
    m_sampleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(qvtLocalizedString(QStringLiteral("Date in the file:")), m_sampleLabel);
    m_popUpButton = new QComboBox(this);
    m_popUpButton->setObjectName(QStringLiteral("popUpButton"));
    // The first format added to an empty combo box becomes its current one, so mm/dd/yy is chosen
    // from the start.
    for (const char *format : kOfferedFormats)
        m_popUpButton->addItem(QString::fromLatin1(format));
    form->addRow(qvtLocalizedString(QStringLiteral("Date format:")), m_popUpButton);
    m_customCheckBox = new QCheckBox(qvtLocalizedString(QStringLiteral("Custom format:")), this);
    m_customCheckBox->setObjectName(QStringLiteral("customDateFormat"));
    m_customDateFormatField = new QLineEdit(this);
    m_customDateFormatField->setObjectName(QStringLiteral("customDateFormatField"));
    // Only a hint: the field's text stays empty until something is typed, so the placeholder never
    // counts as a format.
    m_customDateFormatField->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    form->addRow(m_customCheckBox, m_customDateFormatField);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancelButton =
        buttons->addButton(qvtLocalizedString(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    m_okButton = buttons->addButton(qvtLocalizedString(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QVTDateFormatChooserWindowController::ok);
    connect(cancelButton, &QPushButton::clicked, this, &QVTDateFormatChooserWindowController::cancel);
    layout->addWidget(buttons);

    connect(m_customCheckBox, &QCheckBox::toggled, this, &QVTDateFormatChooserWindowController::setCustomDateFormat);
    // Follows each keystroke rather than the end of editing, so OK is enabled as soon as the text
    // will do.
    connect(m_customDateFormatField, &QLineEdit::textChanged, this,
            &QVTDateFormatChooserWindowController::updateControls);
    // Nothing has been toggled or typed yet, so the first state is set by hand: list enabled,
    // field disabled.
    updateControls();
}

// Serves both as the check box's slot and as a setter. Called with true while the box is clear, it
// checks the box, which calls it again; the inner call finds the box already checked and goes no
// deeper.
void QVTDateFormatChooserWindowController::setCustomDateFormat(bool custom)
{
    m_customDateFormat = custom;
    if (m_customCheckBox->isChecked() != custom)
        m_customCheckBox->setChecked(custom);
    updateControls();
    // Comes after updateControls because a disabled field does not accept the focus.
    if (custom)
        m_customDateFormatField->setFocus();
}

void QVTDateFormatChooserWindowController::updateControls()
{
    m_popUpButton->setEnabled(!m_customDateFormat);
    m_customDateFormatField->setEnabled(m_customDateFormat);
    // OK depends on the mode as well as the text, so it is worked out again whenever either
    // changes.
    m_okButton->setEnabled(QVTDateFormatChoice::canChoose(m_customDateFormat, m_customDateFormatField->text()));
}

std::optional<QString> QVTDateFormatChooserWindowController::chosenDateFormat() const
{
    // The field's text is read as it stands, so a format still being typed
    // (no Return, focus still in the field) counts whole.
    return QVTDateFormatChoice::chosenDateFormat(m_customDateFormat, m_customDateFormatField->text(),
                                                 m_popUpButton->currentIndex() >= 0 ? m_popUpButton->currentText()
                                                                                    : QString());
}

QString QVTDateFormatChooserWindowController::convertTo10_6AndUpFormat(const QString &format)
{
    return QVTDateFormatChoice::convertTo10_6AndUpFormat(format);
}

// The callback, the context and the running flag are stored before the window shows, so that an
// immediate end already finds them.
void QVTDateFormatChooserWindowController::beginSheetModalForWindow(QWidget *parentWindow, EndCallback end,
                                                                    QVariant context)
{
    m_end = std::move(end);
    m_context = std::move(context);
    m_running = true;
    // Skipped when the parent is already right, since reparenting hides the window and resets its
    // place. Otherwise the old flags are kept and the sheet flag is added.
    if (parentWindow && parentWidget() != parentWindow)
        setParent(parentWindow, windowFlags() | Qt::Sheet);
    setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    show();
    raise();
}

void QVTDateFormatChooserWindowController::ok()
{
    // Return can arrive here through accept without a click on the button, so the button's state
    // is checked again. The sheet then stays open.
    if (!m_okButton->isEnabled())
        return;
    endSheet(1);
}

void QVTDateFormatChooserWindowController::cancel()
{
    endSheet(0);
}

// Leads through the same check as the button; the base class would close the dialog without
// reporting a format.
void QVTDateFormatChooserWindowController::accept()
{
    ok();
}

// Escape and the close box arrive here, and without this override they would end the dialog with
// the callback still waiting.
void QVTDateFormatChooserWindowController::reject()
{
    cancel();
}

void QVTDateFormatChooserWindowController::endSheet(int returnCode)
{
    hide();
    // Ending again, or ending a sheet that never began, reports nothing.
    if (!m_running)
        return;
    m_running = false;
    // Hiding the window leaves the controls' contents alone, so they can still be read here.
    // Cancel drops even a complete format.
    std::optional<QString> format = chosenDateFormat();
    if (returnCode == 0)
        format.reset();
    // Moved out before it runs, so the callback may delete the sheet or begin it again. Clearing
    // the member afterwards matters because a moved-from function has no defined content.
    EndCallback end = std::move(m_end);
    m_end = {};
    const QVariant context = std::move(m_context);
    // Set before the callback, which can then read the result and may leave no sheet to set it on.
    setResult(returnCode);
    if (end)
        end(this, format, context);
}
