#pragma once

#include "settings/ImportUtilities.h"

#include "readers/QIFUtilities.h"

#include <QVariantList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The QIF reader's own sheet, for a file whose dates say neither their
// order nor their form: it shows a date of the file, lets the person choose
// a format from the pop-up (or type one), and reads the file with it. It
// can keep the format as the account's QIF date format.
class QIFDateFormatSheet : public ImportUtilities
{
    Q_OBJECT

public:
    // A parser that began without a format (it holds the example date and
    // "M/d/yy", the first choice).
    explicit QIFDateFormatSheet(QIFUtilities parser, QWidget *parent = nullptr);

    QIFUtilities &parser() { return m_parser; }

    QComboBox *datePopup() const { return m_datePopup; }
    QLineEdit *customFormatField() const { return m_customField; }
    QLabel *exampleLabel() const { return m_exampleLabel; }
    QPushButton *continueButton() const { return m_continueButton; }

    // formatPopupChanged: the custom entry shows the field; any other takes
    // the format of its description.
    void formatPopupChanged();
    // continueParse: reads the file again with the chosen format.
    virtual void continueParse();
    // cancel: ends the sheet; nothing is delivered.
    void cancel();
    // Keeps the format as the selected account's QIF date format.
    void saveSettings() override;
    void goToHelpSection();

    // The help search the help button asks for.
    static QString helpSearchText() { return QStringLiteral("qif import date format"); }

signals:
    void finishedParsingRegisters(const QVariantList &registers, const QVTImportProblems &problems);
    void cancelled();
    void helpRequested(const QString &search);

private:
    QIFUtilities m_parser;
    QComboBox *m_datePopup = nullptr;
    QLineEdit *m_customField = nullptr;
    QLabel *m_exampleLabel = nullptr;
    QPushButton *m_continueButton = nullptr;
};
