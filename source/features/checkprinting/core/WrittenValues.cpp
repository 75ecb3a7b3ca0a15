/*
 * Turns an amount into the words written on a check, in the current translation. checkAmount()
 * drops the sign and rounds to cents, the result is split into groups of three digits, and the
 * words for the groups are joined from the highest down, with the cents as a fraction of 100. The
 * words come from a table per thread, which is filled again once an event filter on the
 * application has counted a language change. The small lookups at the end read the same table.
 */
#include "WrittenValues.h"

#include "base/XNSDecimalNumber.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <mutex>

using mirvo::Decimal;

namespace {

// The words in the current translation, looked up once and again only after
// the translators changed: a million checks' words must not cost a million
// lookups of each word.
std::atomic<int> g_translationGeneration{0};

class LanguageChangeWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // One change of language may be counted several times, as the filter also sees events sent
        // to other objects. That does no harm: words() just compares the number for being
        // different.
        if (event->type() == QEvent::LanguageChange)
            ++g_translationGeneration;
        return QObject::eventFilter(watched, event);
    }
};

void watchLanguageChanges()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The application object has to exist at the first call, since the once flag is spent
        // either way and the filter is not installed later.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            auto *watch = new LanguageChangeWatch;
            // The first caller may be a worker thread. A child must live in its parent's thread,
            // and a filter in the thread of the object it watches, so the move comes before both
            // calls. The application then owns the watch.
            watch->moveToThread(app->thread());
            watch->setParent(app);
            app->installEventFilter(watch);
        }
    });
}

QString wordFor(const char *word)
{
    return QCoreApplication::translate("WrittenValues", word);
}

const char *const kUnits[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten",
                              "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen",
                              "Eighteen", "Nineteen"};
const char *const kTens[] = {"Ten", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
const char *const kGroups[] = {"Thousand", "Million", "Billion", "Trillion", "Quadrillion", "Quintillion"};

struct Words
{
    QString units[20]; // 0 is empty
    QString tens[10];  // 0 is empty
    QString groups[6];
    QString hundred;
    QString zero;
    QString format;
    bool englishFormat = true; // the format is "%1 %2 and %3/100": built without arg()
    int generation = -1;
};

const Words &words()
{
    watchLanguageChanges();
    // A table per thread needs no lock while it is filled or read.
    thread_local Words table;
    // Read before the lookups: if the language changes while the table is being filled, the older
    // number is stored and the next call fills it again. The initial -1 forces the first fill.
    const int generation = g_translationGeneration.load(std::memory_order_relaxed);
    if (table.generation != generation) {
        // The source arrays start at "One" and "Ten", the table at 0, hence the shift by one; the
        // entry for 0 stays empty.
        for (int i = 1; i < 20; ++i)
            table.units[i] = wordFor(kUnits[i - 1]);
        for (int i = 1; i < 10; ++i)
            table.tens[i] = wordFor(kTens[i - 1]);
        for (int i = 0; i < 6; ++i)
            table.groups[i] = wordFor(kGroups[i]);
        table.hundred = wordFor("Hundred");
        table.zero = wordFor("Zero");
        table.format = wordFor("%1 %2 and %3/100");
        table.englishFormat = table.format == QLatin1String("%1 %2 and %3/100");
        table.generation = generation;
    }
    return table;
}

// 10^21: the first amount the group words cannot name, in cents.
constexpr unsigned __int128 kFirstUnnamedCents = (unsigned __int128)1000000000000000000ULL * 100000;

// The whole number the decimal holds, when it is one of at most 38 digits.
unsigned __int128 wholeNumber(const Decimal &value)
{
    // The value must not be negative and must fit in 128 bits. 12.5 times 100, held as mantissa
    // 125 and exponent 1, gives 1250.
    unsigned __int128 n = value.mantissa();
    for (int e = value.exponent(); e > 0; --e)
        n *= 10;
    for (int e = value.exponent(); e < 0; ++e)
        n /= 10;
    return n;
}

} // namespace

Decimal WrittenValues::checkAmount(const Decimal &amount)
{
    // The sign goes first, so a payment of -12.346 and a receipt of 12.346 both give 12.35.
    return absoluteValue(amount).rounded(2, mirvo::RoundingMode::Plain);
}

namespace {

// Words for 0-999 appended to the text, blanks kept as the joins leave them.
void appendLessThanOneThousand(QString &out, const Words &w, int value)
{
    const int hundreds = value / 100;
    if (hundreds != 0) {
        out += w.units[hundreds];
        out += QLatin1Char(' ');
        out += w.hundred;
        out += QLatin1Char(' ');
    }
    const int rest = value % 100;
    // Below 20 there is one word, from 20 on a tens and a units word: 342 gives "Three Hundred
    // Forty Two". An empty unit leaves the blank before it, so 20 gives "Twenty " and 300 gives
    // "Three Hundred ".
    if (rest < 20) {
        out += w.units[rest];
    } else {
        out += w.tens[rest / 10];
        out += QLatin1Char(' ');
        out += w.units[rest % 10];
    }
}

} // namespace

std::optional<QString> WrittenValues::writtenStringFromValue(const Decimal &amount)
{
    if (amount.isNaN())
        return std::nullopt;
    const Words &w = words();
    const Decimal rounded = checkAmount(amount);
    // Tested after rounding, so 0.004 also gives the bare word for zero, without a cents part.
    if (rounded.isZero())
        return w.zero;
    // Whole cents in integer arithmetic; from 10^21 up there are no words.
    if (rounded.exponent() > 0 && rounded.mantissa() > kFirstUnnamedCents)
        return std::nullopt;
    const unsigned __int128 cents = wholeNumber(rounded.multiplyByPowerOf10(2));
    if (cents >= kFirstUnnamedCents)
        return std::nullopt;
    // 1234.5 is 123450 cents here, which gives 1234 whole and a fraction of 50.
    unsigned __int128 whole = cents / 100;
    const int fraction = int(cents % 100);

    // The groups of three digits, lowest first; the text reads them highest first.
    int chunks[7];
    // The limit above keeps the whole part below 10^21, at most 21 digits, so seven groups are
    // enough. The loop runs at least once, so chunks[0] is set even for an amount below 1.
    int count = 0;
    do {
        chunks[count++] = int(whole % 1000);
        whole /= 1000;
    } while (whole > 0);
    QString text;
    text.reserve(160);
    // The blank that follows the empty %1 in the format, so that both ways of building give the
    // same text.
    if (w.englishFormat)
        text += QLatin1Char(' ');
    // 1234 is held as 234 and 1 and reads "One Thousand Two Hundred Thirty Four". A group of zeros
    // is skipped with its name, so 1000005 does not mention thousands.
    for (int group = count - 1; group >= 1; --group) {
        if (chunks[group] == 0)
            continue;
        appendLessThanOneThousand(text, w, chunks[group]);
        text += QLatin1Char(' ');
        text += w.groups[group - 1];
        text += QLatin1Char(' ');
    }
    if (chunks[0] != 0)
        appendLessThanOneThousand(text, w, chunks[0]);
    // Two digits even below ten: 5 cents are written "05".
    const QChar centsText[2] = {QChar(u'0' + fraction / 10), QChar(u'0' + fraction % 10)};
    if (w.englishFormat) {
        text += QLatin1String(" and ");
        text += QStringView(centsText, 2);
        text += QLatin1String("/100");
        return text;
    }
    // A translated format may order its parts differently, so the places are filled by number; %1
    // is left empty.
    return w.format.arg(QString(), text, QString(centsText, 2));
}

std::optional<QString> WrittenValues::stringForLargeAmount(int index)
{
    // 1 is "Thousand" and 6 is "Quintillion".
    if (index < 1 || index > 6)
        return std::nullopt;
    return words().groups[index - 1];
}

QString WrittenValues::convertLessThanOneThousand(int value)
{
    QString text;
    // A value out of range gives an empty text, the same as 0.
    if (value >= 0 && value <= 999)
        appendLessThanOneThousand(text, words(), value);
    return text;
}

std::optional<QString> WrittenValues::stringForTensDigit(int digit)
{
    // 0 gives an empty text, not none; 1 gives "Ten", which the amounts themselves take from the
    // units.
    if (digit < 0 || digit > 9)
        return std::nullopt;
    return words().tens[digit];
}

std::optional<QString> WrittenValues::stringForSingleDigit(int value)
{
    // Covers the words up to "Nineteen", which are not built from tens and units; 0 gives an empty
    // text.
    if (value < 0 || value > 19)
        return std::nullopt;
    return words().units[value];
}
