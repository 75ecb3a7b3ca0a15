#pragma once

#include "readers/QVTImportProblem.h"

#include "core/Error.h"

#include <QDate>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVTImportDateReader;

// One account section of a QIF file while it is read: its register
// dictionary (name, balance, registerType, uniqueID) and its transactions,
// kept apart so that the clean-up can hold on to them in place.
struct QIFRegister
{
    QVariantMap info;
    std::vector<QVariantMap> transactions;
    QString accountName; // the name trimmed: each transaction's account
};
using QIFRegisters = std::vector<QIFRegister>;

// Reads the text of one QIF file into registers of import dictionaries, one
// per transaction, with their splits; also the account, security and (when
// asked in another letter case) category lists a file carries. It never
// touches a document.
//
// Records end at a line that starts with "^"; a field is its whole line, so
// ";" and "^" inside a memo are kept. A record whose date does not read by
// the format, or whose amount field holds no digit, is skipped and reported
// in problems(), as is a last record that never ends.
//
// Each parser has its own date reader, so parses may run on several threads.
class QIFUtilities
{
public:
    using FinishedParsing = std::function<void(QIFUtilities &parser, const QVariantList &registers)>;

    // The text and the date format (pattern style; "'" stands for "/");
    // a null format keeps dates as they are written.
    explicit QIFUtilities(QString qifString = QString(), QString dateFormat = QString());

    // The file's text through the import text reader. A file that cannot be
    // opened is an error (NSCocoaErrorDomain 260 missing, 257 no permission)
    // and makes no parser.
    static std::optional<QIFUtilities> fromFileAtPath(const QString &path, const QString &dateFormat,
                                                      mirvo::Error *error);
    // The file's text, or a null string when it cannot be read.
    static QString stringFromFileAtPath(const QString &path);

    const QString &QIFString() const { return m_qifString; }
    void setQIFString(const QString &text) { m_qifString = text; }
    const QString &dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString &format) { m_dateFormat = format; }
    const QString &QIFDateString() const { return m_qifDateString; }

    // The longest account name kept in a bracketed transfer category; 31 by
    // default, nullopt for no limit.
    std::optional<int> maxAccountNameLength() const { return m_maxAccountNameLength; }
    void setMaxAccountNameLength(std::optional<int> length) { m_maxAccountNameLength = length; }

    // Dates are the start of their day in this zone (the system's by default).
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }
    // Two-digit years are read around this day's year.
    void setToday(QDate today) { m_today = today; }
    // The clean-up of transfers written in both accounts; on by default.
    void setRemovesTransferTransactions(bool removes) { m_removesTransfers = removes; }

    void setDelegate(FinishedParsing finished) { m_finished = std::move(finished); }

    int currentParsingCode() const { return m_currentParsingCode; }
    void setCurrentParsingCode(int code) { m_currentParsingCode = code; }

    // Reads the text. With a date format it finishes and calls the delegate
    // before returning; without one it keeps the example date, sets the
    // format to "M/d/yy" (the sheet's first choice) and waits.
    void beginParsing();
    // Reads the text without finishing; without a date format it keeps the
    // example date.
    void parseWithNoCallback();
    // The person confirmed the format: reads the text again and finishes.
    void continueParse();
    // Finishes what was read as a confirmed read does (balance-only
    // registers dropped, the clean-up, the registers sorted by name) and
    // calls the delegate; for a caller that keeps dates as written.
    void finishParsing() { parsingFinishedSuccessfully(true); }

    // The first date of the registers as the file has them (categories
    // passed over): a date, or the text as written when there is no format.
    QVariant exampleDate() const { return m_exampleDate; }
    // The example date as text: as written, or the date as yyyy-MM-dd.
    QString exampleDateString() const;

    QVariantList registers() const;
    const QIFRegisters &parsedRegisters() const { return m_registers; }
    // The entries of the file's category list ("!Type:Cat"), which makes no
    // register: each a name and "I" (income) or "E" (expense) when written.
    const QList<QVariantMap> &categoryList() const { return m_categoryList; }
    const QVTImportProblems &problems() const { return m_problems; }

    // Bracketed names lose their brackets; the result is trimmed.
    static QString convertToMirvoTransferCategory(const QString &category);
    // The investment action's type name; anything unknown as written.
    static QString transactionTypeNameForQIFName(const QString &action);
    // 1 buy, sell and their gains; 2 an action whose cash moves elsewhere
    // (an x in its name); 3 reinvestments; 0 otherwise.
    static int securityDistributionForTransactionTypeName(const QString &action);
    // The N values that switch a register to investment actions.
    static const QStringList &securityActionTypes();

    // A register the file names no account for (one register exported on
    // its own, no "!Account" item), whose opening balance at either end
    // names its own account in brackets ("Opening Balance", [Checking]),
    // takes that name: the opening balance is then the account's own, not
    // a transfer to another.
    void nameRegistersByTheirOpeningBalance();
    // The clean-up of transfers and single splits over the registers read.
    void removeTransferTransactions();
    // Marks each transfer to an account the file holds with that account's type.
    void noteTransferAccountTypes();

    // The records of the text as the reader cuts them.
    struct Line;
    struct Item;

private:
    class ItemReader;

    void parseQIFString();
    void forEachItem(const std::function<void(const Item &)> &visit);
    void scanMainQIFString();
    void scanMainQIFStringForLastParse();
    void parseItem(const Item &item, QIFRegister &account);
    void noteCategoryListItem(const Item &item);
    void noteSectionLeftOut(const Item &item);
    void associateSecuritiesWithTransactions();
    void parsingFinishedSuccessfully(bool success);
    QVariant firstDate() const;

    QString m_qifString;
    QString m_dateFormat;
    QString m_qifDateString;
    std::optional<int> m_maxAccountNameLength = 31;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    QDate m_today = QDate::currentDate();
    bool m_removesTransfers = true;
    FinishedParsing m_finished;
    int m_currentParsingCode = -1;
    bool m_triedLastParse = false;
    QIFRegisters m_registers;
    QList<QVariantMap> m_categoryList;
    QVTImportProblems m_problems;
    QVariant m_exampleDate;
    std::shared_ptr<const QVTImportDateReader> m_dateReader;
    QHash<QString, QVariant> m_dateCache; // a file's dates repeat: each text is read once
};
