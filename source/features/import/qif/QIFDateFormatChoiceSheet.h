#pragma once

#include "qif/QIFDateFormatSheet.h"

#include "core/Error.h"

#include <functional>

// The QIF reader's date sheet for a road that reads the file itself (a new
// document made from the file, a new account's statement): it shows a date
// of the file and the format pop-up as the import command does, and only
// chooses the format. A format that cannot read the file's dates is refused
// in one sentence and the sheet stays, so that nothing is read wrongly.
class QIFDateFormatChoiceSheet : public QIFDateFormatSheet
{
    Q_OBJECT

public:
    // The sheet on `window` for the QIF file at `path`; null with `error`
    // set when the file cannot be read. It deletes itself once it ends.
    static QIFDateFormatChoiceSheet *begin(const QString &path, QWidget *window, mirvo::Error *error);

    void continueParse() override;

signals:
    void formatChosen(const QString &format);

private:
    using QIFDateFormatSheet::QIFDateFormatSheet;
};
