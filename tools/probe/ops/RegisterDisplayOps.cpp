// What the register shows of one line item, and typing into one of its fields.
//   {"op":"register.display","path":"…","lineItem":"<uniqueID>"}
//   {"op":"register.display","path":"…","lineItem":"<uniqueID>","set":{"key":"accountDebitAmount","value":"40"}}
// The answer holds every display key as it then stands:
//   accountCreditAmount, accountDebitAmount, securitySharesIn, securitySharesOut,
//   transactionExchangeAmount, accountExchangeRate (decimal text or null),
//   securitySymbol, fullyQualifiedAccountDisplayName, fullyQualifiedCategoryDisplayName,
//   imageURL (text or null), canEditFullyQualifiedCategoryDisplayName, hasFileAttachment
//   (the transaction's; booleans), displayColor ("#rrggbbaa" or null), and layoutStyle
//   (0 plain, 1 foreign currency, 2 investment).
// "set" (optional) types into the field of "key": "value" is decimal text or a
// name, a number (read by its shortest text, so 0.1 is 0.1), or null (nil; the
// same when absent). The key's validator runs first:
//  - accepted: the validated value is set, the document saved, and the answer
//    carries "validated", the value the validator left in place;
//  - refused with an error (such as 1008 for a rate not above zero): the answer
//    is that error, {"ok":false,"error":{"domain","code","message"}};
//  - refused without an error (a security that matches nothing):
//    {"ok":true,"result":{"refused":true, …the keys as they stand…}}.
// A refused set saves nothing, nor does a request without "set". An unknown
// key, a read-only one or a value of the wrong kind is refused with an error
// of "QVTDisplayKeyErrorDomain" (1 unknown, 2 read-only, 3 wrong kind). A
// set that leaves the transaction without a line in a source account (the
// model then deletes it) is refused too, and nothing is saved.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"

#include "QVTLineItemFeatureDisplay.h"
#include "QVTLineItemLayoutStyle.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include <QColor>
#include <QJsonObject>

namespace MIRVO_PROBE_FILE_ID {

using mirvo::Decimal;
using mirvo::Error;

constexpr const char *kLineItemKeys[] = {
    "accountCreditAmount",
    "accountDebitAmount",
    "securitySharesIn",
    "securitySharesOut",
    "transactionExchangeAmount",
    "accountExchangeRate",
    "securitySymbol",
    "fullyQualifiedAccountDisplayName",
    "fullyQualifiedCategoryDisplayName",
    "canEditFullyQualifiedCategoryDisplayName",
    "imageURL",
    "displayColor",
};

Error probeRefused(const QString &why)
{
    return Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest, why);
}

QJsonValue jsonFromDisplayValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue();
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QColor) {
        const QColor color = value.value<QColor>();
        return QString::asprintf("#%02x%02x%02x%02x", color.red(), color.green(), color.blue(), color.alpha());
    }
    return value.toString();
}

QJsonObject describe(const QVTLineItem &lineItem)
{
    QJsonObject keys;
    for (const char *key : kLineItemKeys)
        keys.insert(QLatin1String(key), jsonFromDisplayValue(lineItem.valueForKey(QLatin1String(key))));
    const QVTTransaction *transaction = lineItem.transaction();
    keys.insert(QStringLiteral("hasFileAttachment"),
                transaction && transaction->valueForKey(QStringLiteral("hasFileAttachment")).toBool());
    keys.insert(QStringLiteral("layoutStyle"), QVTLineItemLayout::transactionEditorLayoutStyle(lineItem));
    return keys;
}

// "value": text, a number or null (absent is null).
bool readTypedValue(const QJsonObject &set, QVariant *value, Error *error)
{
    const QJsonValue json = set.value(QLatin1String("value"));
    if (json.isUndefined() || json.isNull()) {
        *value = QVariant();
    } else if (json.isString()) {
        *value = json.toString();
    } else if (json.isDouble()) {
        const Decimal number = Decimal::fromDouble(json.toDouble());
        if (number.isNaN()) {
            *error = probeMalformed(QStringLiteral("\"value\" is not a finite number"));
            return false;
        }
        *value = QVariant::fromValue(number);
    } else {
        *error = probeMalformed(QStringLiteral("\"value\" must be a text, a number or null"));
        return false;
    }
    return true;
}

ProbeResult registerDisplay(const QJsonObject &request)
{
    QVTLineItemFeatureDisplay::registerDisplayKeys();
    Error error;
    const auto uniqueID = probeRequiredString(request, "lineItem", &error);
    if (!uniqueID)
        return ProbeResult::fail(error);
    const QJsonValue setValue = request.value(QLatin1String("set"));
    const bool typing = !setValue.isUndefined() && !setValue.isNull();
    QString key;
    QVariant value;
    if (typing) {
        if (!setValue.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"set\" must be an object")));
        const auto keyName = probeRequiredString(setValue.toObject(), "key", &error);
        if (!keyName || !readTypedValue(setValue.toObject(), &value, &error))
            return ProbeResult::fail(error);
        key = *keyName;
    }

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTLineItem *lineItem = QVTLineItem::lineItemForId(*uniqueID, document.context());
    if (!lineItem)
        return ProbeResult::fail(probeRefused(QStringLiteral("no line item \"%1\"").arg(*uniqueID)));
    if (!typing)
        return ProbeResult::ok(describe(*lineItem)); // read only: closed unsaved

    if (!QVTLineItemFeatureDisplay::validateValueForKey(*lineItem, key, &value, &error)) {
        if (error)
            return ProbeResult::fail(error);
        QJsonObject refused = describe(*lineItem);
        refused.insert(QStringLiteral("refused"), true);
        return ProbeResult::ok(refused);
    }
    QVTLineItemFeatureDisplay::setValueForKey(*lineItem, key, value);
    const QVTTransaction *transaction = lineItem->transaction();
    if (lineItem->isDeleted() || !transaction || transaction->isDeleted())
        return ProbeResult::fail(probeRefused(QStringLiteral("the transaction has no line in a source account")));
    QJsonObject answer = describe(*lineItem);
    answer.insert(QStringLiteral("validated"), jsonFromDisplayValue(value));
    return document.answerAfterSaving(answer);
}

MIRVO_PROBE_OP("register.display", registerDisplay);

} // namespace
