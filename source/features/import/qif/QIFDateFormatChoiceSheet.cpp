#include "qif/QIFDateFormatChoiceSheet.h"

#include "readers/QVTImportProblem.h"

#include "QVTUserInteraction.h"

#include "primary/QVTAccountModelErrors.h"

QIFDateFormatChoiceSheet *QIFDateFormatChoiceSheet::begin(const QString &path, QWidget *window, mirvo::Error *error)
{
    // Read without a format: the reader keeps the file's first date and
    // proposes the pop-up's first choice.
    std::optional<QIFUtilities> parser = QIFUtilities::fromFileAtPath(path, QString(), error);
    if (!parser)
        return nullptr;
    parser->beginParsing();
    auto *sheet = new QIFDateFormatChoiceSheet(std::move(*parser), window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QIFDateFormatSheet::cancelled, sheet, &QWidget::close);
    connect(sheet, &QIFDateFormatChoiceSheet::formatChosen, sheet, &QWidget::close);
    sheet->runAsSheetOnWindow(window);
    return sheet;
}

QString QIFDateFormatChoiceSheet::firstDateNotRead(const QString &qifText, const QString &format)
{
    // The reader itself decides, as it will when the file is read.
    QIFUtilities reader(qifText, format);
    reader.parseWithNoCallback();
    for (const QVTImportProblem &problem : reader.problems())
        if (problem.code == QVTImportProblemCode::Date)
            return problem.text;
    return QString();
}

QString QIFDateFormatChoiceSheet::refusal(const QString &date)
{
    return qvtLocalizedString(QString::fromUtf8("The file’s date “%1” cannot be read in the chosen format.")).arg(date);
}

void QIFDateFormatChoiceSheet::continueParse()
{
    // An emptied custom field stands for the first choice, as on the import command's sheet.
    if (parser().dateFormat().trimmed().isEmpty())
        parser().setDateFormat(QStringLiteral("M/d/yy"));
    const QString format = parser().dateFormat();
    const QString unread = firstDateNotRead(parser().QIFString(), format);
    if (!unread.isNull()) {
        QVTUserInteraction::current().runAlert(refusal(unread), QString());
        return;
    }
    endSheet();
    emit formatChosen(format);
}
