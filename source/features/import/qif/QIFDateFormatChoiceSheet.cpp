#include "qif/QIFDateFormatChoiceSheet.h"

#include "readers/QVTQIFDateFormatParser.h"

#include "QVTUserInteraction.h"

#include <QPushButton>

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
    // No account of the document is read into on these roads: none keeps the format.
    if (auto *keep = sheet->findChild<QPushButton *>(QStringLiteral("useForAccountButton")))
        keep->hide();
    connect(sheet, &QIFDateFormatSheet::cancelled, sheet, &QWidget::close);
    connect(sheet, &QIFDateFormatChoiceSheet::formatChosen, sheet, &QWidget::close);
    sheet->runAsSheetOnWindow(window);
    return sheet;
}

void QIFDateFormatChoiceSheet::continueParse()
{
    // An emptied custom field stands for the first choice, as on the import command's sheet.
    if (parser().dateFormat().trimmed().isEmpty())
        parser().setDateFormat(QStringLiteral("M/d/yy"));
    const QString format = parser().dateFormat();
    const QString unread = QVTQIFDateFormatParser(parser().QIFString()).firstDateNotReadIn(format);
    if (!unread.isNull()) {
        QVTUserInteraction::current().runAlert(QVTQIFDateFormatParser::unreadableDateSentence(unread), QString());
        return;
    }
    endSheet();
    emit formatChosen(format);
}
