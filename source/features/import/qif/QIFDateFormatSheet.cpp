/*
 * Builds the sheet that asks for the date format of a QIF file, and reads the file once a format
 * is settled. The pop-up and the custom field both write to one place, the format held by
 * m_parser, and both continuing and saving read it from there. Continue sends the registers and
 * problems out by signal, Cancel sends only its own signal, and saving stores the format on the
 * selected account's import record.
 */
#include "qif/QIFDateFormatSheet.h"

#include "readers/QVTQIFReadOperation.h"

#include "settings/AccountImportAttributes.h"

#include "primary/QVTAccountModelErrors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace QIFDateFormatSheetDetail {

// The orders a QIF file writes its dates in, as the pop-up offers them.
const char *const kOfferedFormats[] = {"%m/%d/%y", "%d/%m/%y", "%m/%d/%Y", "%d/%m/%Y",
                                       "%Y-%m-%d", "%d.%m.%Y", "%d.%m.%y"};

} // namespace QIFDateFormatSheetDetail

QIFDateFormatSheet::QIFDateFormatSheet(QIFUtilities parser, QWidget *parent)
    : ImportUtilities(parent), m_parser(std::move(parser))
{
    setWindowTitle(qvtLocalizedString(QStringLiteral("QIF Date Format")));
    // Set before the connection to hideCustomDateFormatChanged exists, so the field made below is
    // also hidden by hand.
    setHideCustomDateFormat(true);

    auto *layout = new QVBoxLayout(this);
    auto *explanation = new QLabel(qvtLocalizedString(QStringLiteral(
                                       "The dates of this QIF file can be read in more than one way. Choose the "
                                       "format its dates are written in.")),
                                   this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    auto *form = new QFormLayout;
    m_exampleLabel = new QLabel(m_parser.QIFDateString(), this);
    // The text comes from the file, so it is shown literally, even if it holds characters that
    // look like markup.
    m_exampleLabel->setTextFormat(Qt::PlainText);
    form->addRow(qvtLocalizedString(QStringLiteral("Example date:")), m_exampleLabel);
    m_datePopup = new QComboBox(this);
    // Each format carries its position as item data, since count() is taken before the row is
    // added: "%m/%d/%y" gets 0 and "%Y-%m-%d" gets 4. The Custom row has a tag of its own.
    for (const char *format : QIFDateFormatSheetDetail::kOfferedFormats)
        m_datePopup->addItem(dateDescriptionForDateFormat(QString::fromLatin1(format)), m_datePopup->count());
    m_datePopup->addItem(qvtLocalizedString(QStringLiteral("Custom")), ImportDateFormatDescriptions::kCustomEntryTag);
    form->addRow(qvtLocalizedString(QStringLiteral("Date format:")), m_datePopup);
    m_customField = new QLineEdit(m_parser.dateFormat(), this);
    m_customField->setPlaceholderText(QStringLiteral("M/d/yy"));
    m_customField->setHidden(true);
    form->addRow(QString(), m_customField);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    auto *help = buttons->addButton(QDialogButtonBox::Help);
    // ActionRole triggers neither accepted nor rejected, so saving leaves the sheet open.
    auto *save = buttons->addButton(qvtLocalizedString(QStringLiteral("Use for This Account")),
                                    QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("useForAccountButton"));
    buttons->addButton(QDialogButtonBox::Cancel);
    m_continueButton = buttons->addButton(qvtLocalizedString(QStringLiteral("Continue")), QDialogButtonBox::AcceptRole);
    m_continueButton->setDefault(true);
    layout->addWidget(buttons);

    connect(m_datePopup, &QComboBox::activated, this, &QIFDateFormatSheet::formatPopupChanged);
    // textEdited reports typing but not setText, so the parser follows what the person enters.
    connect(m_customField, &QLineEdit::textEdited, this, [this](const QString &text) { m_parser.setDateFormat(text); });
    connect(this, &ImportUtilities::hideCustomDateFormatChanged, m_customField, &QWidget::setHidden);
    connect(help, &QPushButton::clicked, this, &QIFDateFormatSheet::goToHelpSection);
    connect(save, &QPushButton::clicked, this, &QIFDateFormatSheet::saveSettings);
    connect(buttons, &QDialogButtonBox::accepted, this, &QIFDateFormatSheet::continueParse);
    connect(buttons, &QDialogButtonBox::rejected, this, &QIFDateFormatSheet::cancel);
    resize(420, sizeHint().height());
}

void QIFDateFormatSheet::formatPopupChanged()
{
    // With the field hidden the pop-up's format goes to the parser. With the field shown its
    // present text does, so choosing Custom takes effect before anything is typed.
    const QString format = dateFormatFromPopup(m_datePopup);
    if (hideCustomDateFormat())
        m_parser.setDateFormat(format);
    else
        m_parser.setDateFormat(m_customField->text());
}

void QIFDateFormatSheet::continueParse()
{
    // An emptied custom field reads no dates: the first choice stands in.
    hide();
    // Problems found while reading travel with the registers in the same signal.
    const QVTQIFReadOperation::Result read = QVTQIFReadOperation::readInChosenFormat(m_parser, m_parser.dateFormat());
    endSheet();
    emit finishedParsingRegisters(read.registers, read.problems);
}

void QIFDateFormatSheet::cancel()
{
    // The dialog's result is set before the signal, so a listener finds the sheet already ended.
    done(QDialog::Rejected);
    hide();
    emit cancelled();
}

void QIFDateFormatSheet::saveSettings()
{
    QVTPrimaryAccount *account = selectedAccount();
    if (!account)
        return;
    // Without a selected account or a record for it, nothing is kept and the sheet stays as it is.
    AccountImportAttributes *record = AccountImportAttributes::recordForAccount(account);
    if (!record)
        return;
    record->setQifCustomDateFormat(m_parser.dateFormat());
}

void QIFDateFormatSheet::goToHelpSection()
{
    emit helpRequested(helpSearchText());
}
