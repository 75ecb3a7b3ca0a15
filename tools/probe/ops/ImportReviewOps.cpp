// The import review on a real document, and the document's import rules.
//   {"op":"import.review","path":"…","account":"Checking","items":[…],"registers":[…],
//    "balance":{"ledgerBalance":"…","ledgerBalanceDate":"…"},"tick":[i],"untick":[i],"select":[i],
//    "edits":[{"item":i,"payee":"…","category":"…"}],"ask":true,
//    "ruleAnswers":[{"button":1000,"always":false}],"finish":"import|cancel","locale":"en_US","timeZone":"UTC"}
// Items are import dictionaries with dates as ISO text (a date alone is its
// midnight in the zone) and decimals as text; "item" indexes "items", or the
// registers' items one after the other. Edits go through the register
// editor's commit (and its payee memory); each rule question takes the next
// answer, unanswered ones stay open. The answer gives the pending items in
// table order before the finish, the existing line items after it, and the
// number of saves of the document ("cancel" saves only what learning stored).
//   {"op":"import.rules","path":"…"} → {"rules":[{"predicate","template"}],"templates":[…],"excludedPayees":[…]}
// with templates named by title.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "QVTImportDictionaryKeys.h"
#include "QVTImportReviewController.h"
#include "QVTPayeeMemory.h"
#include "QVTTransactionEditorSession.h"

#include "transactiontemplates/QVTImportMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "calendar/Calendar.h"
#include "defaults/UserDefaults.h"
#include "locale/Locale.h"
#include "notifications/NotificationCenter.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;

// The working key that remembers which request item a dictionary is.
const QString kReviewItemIndexKey = QStringLiteral("probeReviewItemIndex");

// Writes the instant as the zone's clock shows it, with the offset in force on that very date, so
// summer and winter dates may differ. The sign is printed by itself and the rest is taken from the
// absolute value: an offset of -12600 seconds gives "-", 12600 / 3600 = 3 and 1800 / 60 = 30, so
// "-03:30".
QString reviewIsoText(const QDateTime &date, const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    const int offset = local.offsetFromUtc();
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
        + QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600, std::abs(offset) % 3600 / 60);
}

// Reads three forms. With the zone at UTC+2, "2024-03-05" is the start of that day there,
// "2024-03-05T10:00:00" is ten o'clock there, and "2024-03-05T10:00:00Z" stays ten o'clock UTC.
// Anything else gives no value, which the callers report as a malformed request.
std::optional<QDateTime> reviewInstant(const QString &text, const QTimeZone &zone)
{
    // Only a text that is a date and nothing more is a midnight: QDate's ISO
    // reading also takes the date off the front of a date and time, which
    // would move a statement line to the start of its day.
    constexpr qsizetype kDateOnlyLength = 10; // yyyy-MM-dd
    if (text.size() == kDateOnlyLength) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        // startOfDay gives the first moment that exists on that day, which matters in zones where
        // a clock change skips midnight.
        return date.isValid() ? std::optional<QDateTime>(date.startOfDay(zone)) : std::nullopt;
    }
    const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dateTime.isValid())
        return std::nullopt;
    // Qt takes a text without an offset as the computer's local time. Building the value again
    // from the same date and clock time in the request's zone keeps the result the same on every
    // computer.
    if (dateTime.timeSpec() == Qt::LocalTime)
        return QDateTime(dateTime.date(), dateTime.time(), zone);
    return dateTime;
}

// Takes decimals only as text. A JSON number is refused like a text that is no number, since it
// may already have been rounded as a double.
std::optional<Decimal> reviewDecimal(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const Decimal d = Decimal::fromString(value.toString());
    return d.isNaN() ? std::nullopt : std::optional<Decimal>(d);
}

// One import dictionary from its JSON form: "date" as ISO text, amounts,
// shares, prices and commissions as decimal text, the rest as typed values.
bool readImportDictionary(const QJsonObject &json, const QTimeZone &zone, QVariantMap *dictionary, Error *error)
{
    static const QStringList decimalKeys{QVTImportKey::amount, QVTImportKey::numberOfShares, QVTImportKey::price,
                                         QVTImportKey::commission};
    // Each key is handled by its name and by the kind of its JSON value together. A date, amount
    // or split list that is not in the plain form falls through to the last branch and is read as
    // a typed probe value. The first bad entry stops the reading, and the dictionary then holds
    // only the keys read before it.
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString key = it.key();
        if (key == QVTImportKey::date && it->isString()) {
            const std::optional<QDateTime> date = reviewInstant(it->toString(), zone);
            if (!date) {
                *error = probeMalformed(QStringLiteral("\"date\" must be an ISO 8601 date: %1").arg(it->toString()));
                return false;
            }
            dictionary->insert(key, *date);
        } else if (decimalKeys.contains(key) && it->isString()) {
            const std::optional<Decimal> d = reviewDecimal(*it);
            if (!d) {
                *error = probeMalformed(QStringLiteral("\"%1\" must be a decimal number in a string").arg(key));
                return false;
            }
            // Wrapped as a Decimal, so that the review gets the same exact value the text gave and
            // not a string or a double.
            dictionary->insert(key, QVariant::fromValue(*d));
        } else if (key == QVTImportKey::splits && it->isArray()) {
            QVariantList splits;
            for (const QJsonValue &split : it->toArray()) {
                QVariantMap splitDictionary;
                // A split is read by this same function, so its own date, amounts and even inner
                // splits follow the same rules.
                if (!split.isObject() || !readImportDictionary(split.toObject(), zone, &splitDictionary, error)) {
                    // A failed inner read has already set a more exact message, which must not be
                    // overwritten. Only a split that is no object arrives here without one.
                    if (!*error)
                        *error = probeMalformed(QStringLiteral("each split must be an object"));
                    return false;
                }
                splits.append(splitDictionary);
            }
            dictionary->insert(key, splits);
        } else {
            const QVariant value = probeValueFromJson(*it, error);
            if (*error)
                return false;
            dictionary->insert(key, value);
        }
    }
    return true;
}

// Appends the indexes in the order given, duplicates included. With a count of 3 the valid ones
// are 0, 1 and 2. A missing or null list is fine and adds nothing.
bool readIndexes(const QJsonObject &request, const char *key, qsizetype count, QList<qsizetype> *indexes, Error *error)
{
    const QJsonValue json = request.value(QLatin1String(key));
    if (json.isUndefined() || json.isNull())
        return true;
    if (!json.isArray()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an array of item indexes").arg(QLatin1String(key)));
        return false;
    }
    for (const QJsonValue &value : json.toArray()) {
        // The default of -1 also catches a fraction such as 1.5, which has no integer value, so
        // the range test below refuses it.
        const qint64 index = value.toInteger(-1);
        if (!value.isDouble() || index < 0 || index >= count) {
            *error = probeMalformed(QStringLiteral("\"%1\" holds an index that names no item").arg(QLatin1String(key)));
            return false;
        }
        indexes->append(qsizetype(index));
    }
    return true;
}

// Only a null string becomes null here; an empty one stays "". The answer can thus tell a payee
// that was never set from one that was set to nothing.
QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// The category of an item is the account on the other side of its transaction. One sibling line
// gives that account's full name and several give the split marker. No sibling, or a sibling
// without an account, gives a null string, which textOrNull turns into null.
QString categoryName(const QVTLineItem *lineItem)
{
    const QList<QVTLineItem *> others = lineItem->orderedSiblingLineItems();
    const QVTAccount *account = others.size() == 1 ? others.first()->account() : nullptr;
    if (others.size() > 1)
        return QStringLiteral("--Split--");
    return account ? account->fullName() : QString();
}

// A field that is not set leaves that part of the item as it is. An empty category is something
// else: it takes the category away.
struct ReviewEdit {
    qsizetype item = 0;
    std::optional<QString> payee;
    std::optional<QString> category;
};

// One reply to a rule question: the code of the pressed button and the state of the "always"
// choice, both handed on unchanged to ruleSheetDidEnd.
struct RuleAnswer {
    int button = 0;
    bool always = false;
};

// Edits the pending item as the register's in-place editor does.
bool editThroughRegister(QVTLineItem *pending, const ReviewEdit &edit, Error *error)
{
    QVTTransactionEditorSession session;
    // The callback is set before editing begins, so that the session already has it when the
    // changes are committed.
    session.updatePayee = [](const QString &payee, QVTLineItem *mainLineItem) {
        QVTPayeeMemory::updatePayee(payee, *mainLineItem);
    };
    session.setOriginalItem(pending);
    if (!session.beginEditing()) {
        *error = probeMalformed(QStringLiteral("the pending item cannot be edited"));
        return false;
    }
    // Changes are made on the session's copy and reach the pending item only through
    // commitChanges. Each early return below therefore leaves without committing anything, even
    // when the payee was already changed on the copy.
    QVTLineItem *copy = session.editorItem();
    if (edit.payee)
        copy->transaction()->setTitle(*edit.payee);
    if (edit.category) {
        // The account must come from the editing package, because the copied lines belong to it
        // and not to the document's package.
        QVTAccountsPackage *editing = session.editingPackage();
        QVTAccount *account = nullptr;
        if (!edit.category->isEmpty()) {
            // Categories are tried before accounts, so a name that both carry means the category.
            // An account found in the second step makes the item a transfer.
            account = editing->categoryForFullName(*edit.category);
            if (!account)
                account = editing->primaryAccountForName(*edit.category);
            if (!account) {
                *error = probeMalformed(QStringLiteral("no category or account \"%1\"").arg(*edit.category));
                return false;
            }
        }
        const QList<QVTLineItem *> others = copy->orderedSiblingLineItems();
        // The category sits on the single other line. With several there is no one line to change,
        // and with none there is nothing to set it on, so both are refused.
        if (others.size() != 1) {
            *error = probeMalformed(QStringLiteral("a split item's category cannot be set"));
            return false;
        }
        // For an empty category text the account is still null here, which clears the line's
        // account.
        others.first()->setAccount(account);
    }
    return session.commitChanges(error);
}

// Works in stages: read and check the request, open the document, fill the review, apply ticks,
// edits and selection in that order, record what the review shows, then finish it and read the
// account again. The request is checked in full before the document is opened, so a malformed one
// costs no work on it.
ProbeResult importReview(const QJsonObject &request)
{
    Error error;
    const auto accountName = probeOptionalString(request, "account", &error);
    const auto finish = probeOptionalString(request, "finish", &error);
    const auto localeId = probeOptionalString(request, "locale", &error);
    const auto zoneId = probeOptionalString(request, "timeZone", &error);
    if (error)
        return ProbeResult::fail(error);
    const QString finishing = finish.value_or(QStringLiteral("cancel"));
    if (finishing != QLatin1String("import") && finishing != QLatin1String("cancel"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"finish\" must be \"import\" or \"cancel\"")));
    const QTimeZone zone = zoneId ? QTimeZone(zoneId->toUtf8()) : QTimeZone::utc();
    if (!zone.isValid())
        return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*zoneId)));
    const mirvo::Locale locale = localeId ? mirvo::Locale(*localeId) : mirvo::Locale::current();

    // Items, or registers whose items are numbered one after the other.
    QList<QVariantMap> items;
    QVariantList registers;
    // When "registers" is a list it wins and "items" is not looked at. When neither is a list the
    // review is filled with no items.
    const bool fromRegisters = request.value(QLatin1String("registers")).isArray();
    // Shared by both forms, so that the numbering runs on across registers. On failure it leaves
    // the reason in the outer error, which the callers return.
    const auto readItem = [&](const QJsonValue &value) {
        QVariantMap dictionary;
        if (!value.isObject()) {
            error = probeMalformed(QStringLiteral("each item must be an object"));
            return false;
        }
        if (!readImportDictionary(value.toObject(), zone, &dictionary, &error))
            return false;
        // The list's size before the append is the item's own index: the first dictionary gets 0,
        // the next 1. This number travels inside the dictionary, and mapPending later reads it
        // back to link a pending line to the request.
        dictionary.insert(kReviewItemIndexKey, qint64(items.size()));
        items.append(dictionary);
        return true;
    };
    if (fromRegisters) {
        for (const QJsonValue &value : request.value(QLatin1String("registers")).toArray()) {
            QJsonObject json = value.toObject();
            QVariantMap registerDictionary;
            QVariantList transactions;
            // The transactions are taken out of the object, so that the read of the remaining
            // register fields below does not meet them again as an ordinary value. With two
            // transactions in the first register and three in the second, the items are numbered 0
            // and 1, then 2, 3 and 4.
            for (const QJsonValue &transaction : json.take(QVTImportKey::transactions).toArray()) {
                if (!readItem(transaction))
                    return ProbeResult::fail(error);
                // Uses the dictionary just stored, because that copy already carries its index.
                transactions.append(items.last());
            }
            if (!readImportDictionary(json, zone, &registerDictionary, &error))
                return ProbeResult::fail(error);
            registerDictionary.insert(QVTImportKey::transactions, transactions);
            registers.append(registerDictionary);
        }
    } else if (request.value(QLatin1String("items")).isArray()) {
        for (const QJsonValue &value : request.value(QLatin1String("items")).toArray())
            if (!readItem(value))
                return ProbeResult::fail(error);
    }

    QList<qsizetype> tick, untick, select;
    // Can only be done now, as the number of items is the upper limit for each index.
    if (!readIndexes(request, "tick", items.size(), &tick, &error) || !readIndexes(request, "untick", items.size(), &untick, &error)
        || !readIndexes(request, "select", items.size(), &select, &error))
        return ProbeResult::fail(error);
    QList<ReviewEdit> edits;
    for (const QJsonValue &value : request.value(QLatin1String("edits")).toArray()) {
        const QJsonObject json = value.toObject();
        ReviewEdit edit;
        // A missing "item" reads as -1 and is refused below, so an edit never falls on the first
        // item by accident.
        const qint64 index = json.value(QLatin1String("item")).toInteger(-1);
        if (index < 0 || index >= items.size())
            return ProbeResult::fail(probeMalformed(QStringLiteral("an edit's \"item\" names no item")));
        edit.item = qsizetype(index);
        edit.payee = probeOptionalString(json, "payee", &error);
        edit.category = probeOptionalString(json, "category", &error);
        if (error)
            return ProbeResult::fail(error);
        edits.append(edit);
    }
    QList<RuleAnswer> answers;
    for (const QJsonValue &value : request.value(QLatin1String("ruleAnswers")).toArray()) {
        const QJsonObject json = value.toObject();
        // A missing button reads as 0, which is neither of the two accepted codes, so each answer
        // has to name its button.
        const int button = json.value(QLatin1String("button")).toInt(0);
        if (button != QVTImportRuleQuestionCreateRule && button != QVTImportRuleQuestionDontCreateRule)
            return ProbeResult::fail(probeMalformed(QStringLiteral("a rule answer's \"button\" must be 1000 or 1001")));
        answers.append({button, json.value(QLatin1String("always")).toBool(false)});
    }
    // No value means that the request states no balance, which is different from a balance of
    // zero.
    std::optional<Decimal> ledgerBalance;
    QDateTime ledgerBalanceDate;
    if (request.value(QLatin1String("balance")).isObject()) {
        const QJsonObject balance = request.value(QLatin1String("balance")).toObject();
        const QJsonValue amount = balance.value(QLatin1String("ledgerBalance"));
        // Null and missing are both accepted as no balance. Anything else has to be decimal text,
        // so even a plain JSON number is refused.
        if (!amount.isNull() && !amount.isUndefined()) {
            ledgerBalance = reviewDecimal(amount);
            if (!ledgerBalance)
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"ledgerBalance\" must be a decimal number in a string")));
        }
        const QJsonValue date = balance.value(QLatin1String("ledgerBalanceDate"));
        // A date that is missing or not text leaves ledgerBalanceDate invalid, which stands for no
        // date, and the balance can still be given without it.
        if (date.isString()) {
            const std::optional<QDateTime> read = reviewInstant(date.toString(), zone);
            if (!read)
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"ledgerBalanceDate\" must be an ISO 8601 date")));
            ledgerBalanceDate = *read;
        }
    }

    // The review's own defaults, so that a request leaves the user's alone.
    QTemporaryDir defaultsDir;
    mirvo::UserDefaults defaults(defaultsDir.filePath(QStringLiteral("defaults.ini")));
    // Rule questions are asked unless the request sets "ask" to false. The value is stored before
    // the review is made, since the review gets these defaults in its constructor.
    defaults.setBool(request.value(QLatin1String("ask")).toBool(true),
                     QString::fromLatin1(QVTPendingTransactionsAskToAddPayeesToExcludedList));
    mirvo::Locale::setCurrent(locale);

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = nullptr;
    if (accountName) {
        account = document->primaryAccountForName(*accountName);
        if (!account)
            return ProbeResult::fail(probeMalformed(QStringLiteral("no source account named \"%1\"").arg(*accountName)));
    }
    int saves = 0;
    // Watches only this document's package, and begins after it was opened, so the count covers
    // what the review does. The token is kept in a variable that lasts longer than the review.
    const mirvo::ObserverToken saveToken = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), document.package(), [&saves](const mirvo::Notification &) { ++saves; });

    QJsonArray questions;
    {
        // The review gets plain pointers to the package and the defaults, so it is declared after
        // both in an inner block and is destroyed before them.
        QVTImportReviewController review(document.package(), &defaults);
        review.setDisplayLocale(locale);
        review.setDisplayTimeZone(zone);
        review.setMatchingCalendar(mirvo::Calendar(zone));
        // Connected before the items are handed over, so that a question raised at any later point
        // is recorded. Each one is listed when it is asked, whether or not an answer follows.
        QObject::connect(&review.pendingTransactions(), &QVTPendingTransactions::ruleQuestionAsked,
                         [&questions](const QVTImportRuleQuestion &q) {
                             questions.append(QJsonObject{
                                 {QStringLiteral("message"), q.message},
                                 {QStringLiteral("informative"), q.informativeText ? QJsonValue(*q.informativeText) : QJsonValue()}});
                         });
        if (fromRegisters)
            review.setRegistrars(registers);
        else
            review.setImportTransactions(items);
        // A review of a source account only, as the tabbed window opens it.
        if (account && account->accountRole() == 1)
            review.setSelectedAccount(account);
        review.setOnlineLedgerBalance(ledgerBalance);
        review.setOnlineLedgerBalanceDate(ledgerBalanceDate);

        QHash<qsizetype, QVTLineItem *> pendingOfItem;
        // Links request indexes to pending lines. The review's mapping leads from a pending line's
        // uniqueID to the dictionary it was made from, and that dictionary holds the index. A
        // pending line without an entry is left out, and an item that got no pending line simply
        // has no key.
        const auto mapPending = [&] {
            pendingOfItem.clear();
            const QVTPendingImportDictionaryMap &mapping = review.pendingTransactions().originalToPendingMappingDictionary();
            for (QVTLineItem *line : review.pendingLineItems()) {
                const auto found = mapping.constFind(line->uniqueID());
                if (found != mapping.constEnd())
                    pendingOfItem.insert(qsizetype(found->value(kReviewItemIndexKey).toLongLong()), line);
            }
        };
        // Built once, after the account and balance are set, and not again after the edits. The
        // code below thus relies on an edited item keeping the same line object.
        mapPending();
        for (const qsizetype i : tick)
            review.setTicked(pendingOfItem.value(i), true);
        // Unticking comes second, so an index given in both lists ends up unticked.
        for (const qsizetype i : untick)
            review.setTicked(pendingOfItem.value(i), false);
        qsizetype nextAnswer = 0;
        for (const ReviewEdit &edit : edits) {
            // An edit needs a real pending line, so an item that got none fails the op, whereas
            // the selection further down just skips it.
            QVTLineItem *pending = pendingOfItem.value(edit.item);
            if (!pending)
                return ProbeResult::fail(probeMalformed(QStringLiteral("item %1 has no pending transaction").arg(edit.item)));
            if (!editThroughRegister(pending, edit, &error))
                return ProbeResult::fail(error);
            // The edit was committed outside the review, so the review has to be told before its
            // questions are looked at.
            review.pendingLineItemDidEdit(pending);
            QVTPendingTransactions &pendingTable = review.pendingTransactions();
            // Answers are used up in order across all edits, always on the first question that is
            // open. With two answers and three questions after the first edit, two are answered,
            // the third stays open and later edits find no answer left. Each pass uses one answer,
            // so the loop ends even if a question does not close.
            while (!pendingTable.openQuestions().isEmpty() && nextAnswer < answers.size()) {
                const RuleAnswer &answer = answers[nextAnswer++];
                pendingTable.ruleSheetDidEnd(pendingTable.openQuestions().first().identifier, answer.button, answer.always);
            }
        }
        QList<QVTLineItem *> selected;
        for (const qsizetype i : select)
            if (QVTLineItem *line = pendingOfItem.value(i))
                selected.append(line);
        // Asked after ticks and edits, so the matches shown are those of the edited items. An
        // empty selection is passed on as well.
        const QVTImportSelectionPointers pointers = review.pendingLineItemsSelected(selected);

        // The same links the other way round, so that each row can name its request item. A
        // pending line that is not in it answers null as its "item".
        QHash<const QVTLineItem *, qsizetype> itemOfPending;
        for (auto it = pendingOfItem.cbegin(); it != pendingOfItem.cend(); ++it)
            itemOfPending.insert(it.value(), it.key());
        // The rows are turned into JSON before the finish, as are the pointers' IDs after them, so
        // no pending line has to be touched once import or cancel has run.
        QJsonArray pendingRows;
        for (QVTLineItem *line : review.pendingLineItems()) {
            const QVTTransaction *transaction = line->transaction();
            const QVTTransactionType *type = transaction->transactionType();
            // The existing line this pending one was matched with, if there is one. Its uniqueID
            // can be looked up among the "existing" rows of the answer.
            const QVTLineItem *counterpart = review.counterpartForPendingLineItem(line);
            pendingRows.append(QJsonObject{
                {QStringLiteral("item"), itemOfPending.contains(line) ? QJsonValue(qint64(itemOfPending.value(line))) : QJsonValue()},
                {QStringLiteral("uniqueID"), line->uniqueID()},
                {QStringLiteral("date"), transaction->date().isValid()
                                             ? QJsonValue(reviewIsoText(transaction->date(), zone)) : QJsonValue()},
                {QStringLiteral("payee"), textOrNull(transaction->title())},
                {QStringLiteral("category"), textOrNull(categoryName(line))},
                {QStringLiteral("type"), type ? QJsonValue(type->identifier()) : QJsonValue()},
                {QStringLiteral("amount"), line->accountAmount().toString()},
                {QStringLiteral("ticked"), review.isTicked(line)},
                {QStringLiteral("counterpart"), counterpart ? QJsonValue(counterpart->uniqueID()) : QJsonValue()}});
        }
        QJsonArray pointerIDs;
        for (const QVTLineItem *line : pointers.lineItems)
            pointerIDs.append(line->uniqueID());
        const qint64 objectCount = review.objectCount();
        // Read while the review is still open, so this is the balance the review foretells and not
        // one computed from the account after the import.
        const std::optional<mirvo::Decimal> balanceAfterImport = review.balanceAfterImport();
        const std::optional<QString> onlineBalanceInfo = review.onlineBalanceInfo();

        // Stays 0 for a cancelled review. The review's own count is read only after an import that
        // succeeded.
        qsizetype imported = 0;
        if (finishing == QLatin1String("import")) {
            if (!review.import(&error))
                return ProbeResult::fail(error);
            imported = review.lastImportCount();
        } else if (!review.cancel(&error)) {
            return ProbeResult::fail(error);
        }

        // Read after the finish, so lines that an import added to the account are listed too.
        // Without an account in the request the list stays empty.
        QJsonArray existing;
        if (account)
            for (const QVTLineItem *line : account->orderedLineItems()) {
                const QVTTransaction *transaction = line->transaction();
                // A line may have no transaction, and then its date and check number answer null
                // while the rest of the row is still given.
                const std::optional<qint64> number = transaction ? transaction->checkNumber() : std::nullopt;
                existing.append(QJsonObject{
                    {QStringLiteral("uniqueID"), line->uniqueID()},
                    {QStringLiteral("date"), transaction && transaction->date().isValid()
                                                 ? QJsonValue(reviewIsoText(transaction->date(), zone)) : QJsonValue()},
                    {QStringLiteral("amount"), line->accountAmount().toString()},
                    {QStringLiteral("checkNumber"), number ? QJsonValue(*number) : QJsonValue()},
                    {QStringLiteral("cleared"), line->cleared().value_or(false)}});
            }
        // Read after the finish as well, so a date set by this import shows. An invalid date, as
        // when no account was named, answers null.
        const QDateTime lastImport = account ? account->lastImportDate() : QDateTime();
        // The account's rows and dates are plain values by now, so closing cannot affect them. The
        // save count goes into the answer after this step.
        document.close();
        return ProbeResult::ok(QJsonObject{
            {QStringLiteral("pending"), pendingRows},
            {QStringLiteral("pointers"), pointerIDs},
            {QStringLiteral("noMatch"), pointers.noMatchHint.isEmpty() ? QJsonValue() : QJsonValue(pointers.noMatchHint)},
            {QStringLiteral("objectCount"), objectCount},
            {QStringLiteral("balanceAfterImport"),
             balanceAfterImport ? QJsonValue(balanceAfterImport->toString()) : QJsonValue()},
            {QStringLiteral("onlineBalanceInfo"), onlineBalanceInfo ? QJsonValue(*onlineBalanceInfo) : QJsonValue()},
            {QStringLiteral("questions"), questions},
            {QStringLiteral("imported"), qint64(imported)},
            {QStringLiteral("lastImportDate"), lastImport.isValid() ? QJsonValue(reviewIsoText(lastImport, zone)) : QJsonValue()},
            {QStringLiteral("saves"), saves},
            {QStringLiteral("existing"), existing}});
    }
}

// Only reads: it opens the document, copies the rules, templates and excluded payees into JSON and
// closes it again without a save of its own.
ProbeResult importRules(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*document.package());
    QJsonArray rules, titles, excluded;
    // A document without the template feature package is no error; it answers three empty lists.
    if (templates) {
        for (const QVTImportMatchTemplate *rule : templates->orderedImportMatchTemplates()) {
            const mirvo::Predicate predicate = rule->predicate();
            // A rule may have no template, and a template may have no title. Both come out as null
            // under "template".
            const QVTTransactionTemplate *target = rule->transactionTemplate();
            rules.append(QJsonObject{
                {QStringLiteral("predicate"), predicate.isNull() ? QJsonValue() : QJsonValue(predicate.predicateFormat())},
                {QStringLiteral("template"), target ? textOrNull(target->title()) : QJsonValue()}});
        }
        for (const QVTTransactionTemplate *t : templates->orderedTransactionTemplates())
            titles.append(textOrNull(t->title()));
        // Sorted on a local copy, so the answer does not depend on the order in which the payees
        // are kept. Rules and templates stay in the package's own order.
        QStringList payees = templates->excludedPayees();
        payees.sort();
        for (const QString &payee : payees)
            excluded.append(payee);
    }
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("rules"), rules},
                                       {QStringLiteral("templates"), titles},
                                       {QStringLiteral("excludedPayees"), excluded}});
}

MIRVO_PROBE_OP("import.review", importReview);
MIRVO_PROBE_OP("import.rules", importRules);

} // namespace
