// Operations of this area are registered here with MIRVO_PROBE_OP.
//
//   {"op":"kit.transform","name":"AmountColorTransformer","value":{"$decimal":"-5"},
//    "defaults":{"positiveTransactionColor":"#00ff00ff"},"reverse":false}
//       the named value transformer applied to the value (account and row
//       objects as dictionaries); "defaults" sets the two colour defaults,
//       as "#rrggbbaa" (or "#rrggbb") text, for this call only, in defaults
//       of its own, so the user's never count. "reverse" runs the reverse
//       transformation. A colour answers {"color":"#rrggbbaa"}, any other
//       result {"value":…} (typed as in ProbeValues.h).
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "transformers/AmountColorTransformer.h"
#include "transformers/QVTValueTransformer.h"

#include "colors/ColorArchiving.h"
#include "defaults/UserDefaults.h"

#include <QColor>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

namespace KitTransformOpsDetail {

// "#rrggbbaa" or "#rrggbb"; nullopt for anything else.
std::optional<QColor> colorFromHex(const QString &text)
{
    // Length is tested first: 7 characters means no alpha, 9 means alpha is given. That keeps the
    // loop below to three or four pairs, so it never writes past the four channels.
    if ((text.size() != 7 && text.size() != 9) || !text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    // The digits are checked here because the toInt calls below ignore their success flag and
    // would turn a bad pair into 0. Both letter cases are accepted.
    const auto isHexDigit = [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); };
    if (!std::all_of(text.begin() + 1, text.end(), isHexDigit))
        return std::nullopt;
    // Alpha starts at 255, so text without a fourth pair is opaque. "#ff8000" fills 255, 128, 0
    // and keeps 255, while "#ff800080" also sets alpha to 128.
    int channels[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < (text.size() - 1) / 2; ++i)
        channels[i] = text.mid(1 + 2 * i, 2).toInt(nullptr, 16);
    return QColor::fromRgbF(float(channels[0] / 255.0), float(channels[1] / 255.0), float(channels[2] / 255.0),
                            float(channels[3] / 255.0));
}

// Writes all four channels in lower case, so opaque red is "#ff0000ff" even if it was given as
// "#ff0000".
QString hexFromColor(const QColor &color)
{
    // The colour may be held in another model such as HSV, so it is converted before its red,
    // green and blue are read.
    const QColor rgb = color.toRgb();
    // Clamping keeps a channel within two hex digits. Rounding rather than truncating brings
    // 128/255 back to 128, written "80"; a small value such as 5 is padded to "05".
    const auto channel = [](float value) {
        return QStringLiteral("%1").arg(int(std::lround(std::clamp(double(value), 0.0, 1.0) * 255.0)), 2, 16,
                                        QLatin1Char('0'));
    };
    return QLatin1Char('#') + channel(rgb.redF()) + channel(rgb.greenF()) + channel(rgb.blueF())
        + channel(rgb.alphaF());
}

// Checks the whole request before a transformer runs, so a malformed argument ends in a failed
// result and not in a partial answer.
ProbeResult transform(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> name = probeRequiredString(request, "name", &error);
    if (!name)
        return ProbeResult::fail(error);
    // The pointer is borrowed and must not be deleted here. The lookup also vets the name for
    // AmountColorTransformer, although that one is replaced further down.
    const QVTValueTransformer *shared = QVTValueTransformer::valueTransformerForName(*name);
    if (!shared)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"name\" is not a value transformer: %1").arg(*name)));
    const QVariant value = probeValueFromJson(request.value(QLatin1String("value")), &error);
    if (error)
        return ProbeResult::fail(error);
    // Only an absent key or a real boolean passes; an explicit null is refused.
    const QJsonValue reverse = request.value(QLatin1String("reverse"));
    if (!reverse.isUndefined() && !reverse.isBool())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"reverse\" must be a boolean")));

    const QJsonValue defaultsJson = request.value(QLatin1String("defaults"));
    if (!defaultsJson.isUndefined() && !defaultsJson.isNull() && !defaultsJson.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"defaults\" must be an object")));
    // An absent or null "defaults" becomes an empty object here, so both loops over it do nothing.
    const QJsonObject colors = defaultsJson.toObject();
    const QStringList colorKeys{QString::fromLatin1(AmountColorTransformer::kPositiveTransactionColorKey),
                                QString::fromLatin1(AmountColorTransformer::kNegativeTransactionColorKey)};
    // This check runs for every transformer name, even those for which the colours are not used
    // later. A null colour is allowed and leaves its key unset. A value that is not text reads as
    // an empty string and is refused by colorFromHex.
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        if (!colorKeys.contains(it.key()))
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"defaults\" has no key %1").arg(it.key())));
        if (!it.value().isNull() && !colorFromHex(it.value().toString()))
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"%1\" must be \"#rrggbbaa\"").arg(it.key())));
    }

    // The amount colours read the defaults: this call's own, in a scratch file.
    QTemporaryDir scratch;
    // Declared after the scratch folder so that they are destroyed before it: first the
    // transformer, then the defaults it was built on, and the folder last.
    std::unique_ptr<mirvo::UserDefaults> defaults;
    std::unique_ptr<AmountColorTransformer> amountColors;
    const QVTValueTransformer *transformer = shared;
    // Only this name gets an instance of its own; the others keep the shared one.
    if (*name == QLatin1String("AmountColorTransformer")) {
        if (!scratch.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("No scratch folder for the defaults")));
        defaults = std::make_unique<mirvo::UserDefaults>(scratch.filePath(QStringLiteral("defaults.ini")));
        for (auto it = colors.begin(); it != colors.end(); ++it) {
            // The colour can be dereferenced without a test because the loop above has already
            // refused text that does not parse.
            if (!it.value().isNull())
                defaults->setObject(mirvo::archivedColorData(*colorFromHex(it.value().toString())), it.key());
        }
        amountColors = std::make_unique<AmountColorTransformer>(*defaults);
        transformer = amountColors.get();
    }

    // An undefined "reverse" reads as false, so the forward direction is the default.
    const QVariant result = reverse.toBool() ? transformer->reverseTransformedValue(value)
                                             : transformer->transformedValue(value);
    QJsonObject answer;
    // The exact type is compared because a text variant can also be converted to QColor; a string
    // result must stay under "value".
    if (result.metaType() == QMetaType::fromType<QColor>())
        answer.insert(QStringLiteral("color"), hexFromColor(result.value<QColor>()));
    else
        answer.insert(QStringLiteral("value"), probeJsonFromValue(result));
    return ProbeResult::ok(answer);
}

} // namespace KitTransformOpsDetail

MIRVO_PROBE_OP("kit.transform", KitTransformOpsDetail::transform);
