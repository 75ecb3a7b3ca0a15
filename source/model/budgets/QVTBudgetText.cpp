/*
 * Looks texts up by their English wording and fills their placeholders in one pass from left to
 * right.
 */
#include "budgets/QVTBudgetText.h"

#include "primary/QVTAccountModelErrors.h"

QString QVTBudgetText::localized(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

QString QVTBudgetText::format(const QString &text, const QStringList &arguments)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()
            && (text[i + 1] == QLatin1Char('@') || text[i + 1] == QLatin1Char('d'))) {
            // A placeholder without an argument is dropped: "%@ of %d" with only "3" gives "3 of
            // ". Surplus arguments are ignored.
            if (next < arguments.size())
                out += arguments[next];
            ++next;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
