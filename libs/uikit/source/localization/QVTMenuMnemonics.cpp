/*
 * Gives the items of one menu or menu bar distinct mnemonic letters by moving, adding or dropping
 * the "&" in their texts. assigned() does the choosing on plain strings; assign() selects the
 * actions that take part and writes changed texts back; an event filter on the application runs
 * assign() when a menu or bar is shown. The result lives in the action texts themselves, so a
 * second run over the same items finds the markers distinct and leaves them alone.
 */
#include "localization/QVTMenuMnemonics.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <optional>

namespace QVTMenuMnemonics {

namespace {

// Where the title's mnemonic marker stands, if it has one.
std::optional<qsizetype> markerIndex(const QString &title)
{
    // Stops one short of the end, so an "&" in last place is no marker. mnemonicOf() relies on
    // this when it reads the character after the marker.
    for (qsizetype i = 0; i + 1 < title.size(); ++i) {
        if (title.at(i) != QLatin1Char('&'))
            continue;
        if (title.at(i + 1) == QLatin1Char('&')) {
            // Skips the pair as a whole; otherwise its second half would be read as a marker for
            // the next letter. In "A && &B" the marker is at index 5.
            ++i; // a literal ampersand
            continue;
        }
        return i;
    }
    return std::nullopt;
}

bool canBeMnemonic(QChar c)
{
    return c.isLetterOrNumber();
}

QString withoutMarker(const QString &title)
{
    const std::optional<qsizetype> marker = markerIndex(title);
    if (!marker)
        return title;
    QString plain = title;
    // Removes the one marker and leaves "&&" pairs escaped, so the result is still a valid action
    // text.
    plain.remove(*marker, 1);
    return plain;
}

// The positions of the plain title's letters in the order they are tried:
// the first letter of each word, then every other letter or digit.
QList<qsizetype> candidates(const QString &plain)
{
    QList<qsizetype> starts;
    QList<qsizetype> others;
    bool wordStart = true;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        // A literal ampersand offers no letter and ends the word before it.
        if (c == QLatin1Char('&') && i + 1 < plain.size() && plain.at(i + 1) == QLatin1Char('&')) {
            ++i;
            wordStart = true;
            continue;
        }
        if (canBeMnemonic(c))
            (wordStart ? starts : others).append(i);
        // For "Save As" the starts are 0 and 5 and the others 1, 2, 3 and 6, so S and A are tried
        // before a, v, e and s.
        wordStart = !c.isLetterOrNumber();
    }
    return starts + others;
}

} // namespace

QChar mnemonicOf(const QString &title)
{
    const std::optional<qsizetype> marker = markerIndex(title);
    if (!marker)
        return {};
    // Lower-casing makes "&Save" and "&send" compete for the same letter.
    return title.at(*marker + 1).toLower();
}

QString withoutMnemonic(const QString &title)
{
    // The marker goes first. Once "&&" has become "&", a literal ampersand could no longer be told
    // from a marker.
    QString plain = withoutMarker(title);
    plain.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return plain;
}

QStringList assigned(const QStringList &titles)
{
    // Sized up front and filled by index, so the two passes below keep the order of the titles.
    QStringList result(titles.size());
    QSet<QChar> taken;
    QList<qsizetype> without;
    // First the mnemonics titles bring, in order; then the rest.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QString &title = titles.at(i);
        const QChar mnemonic = mnemonicOf(title);
        if (!mnemonic.isNull() && canBeMnemonic(mnemonic) && !taken.contains(mnemonic)) {
            taken.insert(mnemonic);
            result[i] = title;
        } else if (withoutMnemonic(title).trimmed().isEmpty()) {
            result[i] = title;
        } else {
            without.append(i);
        }
    }
    for (const qsizetype i : without) {
        // The marker that lost its letter is removed first, and this plain title stands if no
        // letter is free. After "&Bearbeiten" has taken b, "&Buchungen" becomes "B&uchungen".
        const QString plain = withoutMarker(titles.at(i));
        result[i] = plain;
        for (const qsizetype at : candidates(plain)) {
            const QChar c = plain.at(at).toLower();
            if (taken.contains(c))
                continue;
            taken.insert(c);
            result[i] = plain.left(at) + QLatin1Char('&') + plain.mid(at);
            break;
        }
    }
    return result;
}

void assign(const QList<QAction *> &actions)
{
    QList<QAction *> titled;
    QStringList titles;
    for (QAction *action : actions) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
            continue;
        // The two lists grow together, so index i means the same item in both when the results are
        // written back.
        titled.append(action);
        titles.append(action->text());
    }
    const QStringList withMnemonics = assigned(titles);
    for (qsizetype i = 0; i < titled.size(); ++i) {
        // Setting an action's text emits a change signal, so unchanged texts are left alone.
        if (titled.at(i)->text() != withMnemonics.at(i))
            titled.at(i)->setText(withMnemonics.at(i));
    }
}

namespace {

// Sees every menu of the application as it shows.
class ShownMenus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *menu = qobject_cast<QMenu *>(watched))
                assign(menu->actions());
            else if (auto *bar = qobject_cast<QMenuBar *>(watched))
                assign(bar->actions());
        }
        // The event is just observed; returning true would keep it from the menu.
        return false;
    }
};

} // namespace

void keepAssigned(QMenuBar *bar)
{
    if (bar)
        assign(bar->actions());
}

void assignInEveryMenu()
{
    QCoreApplication *application = QCoreApplication::instance();
    static constexpr auto kName = "qvtMenuMnemonicsOfEveryMenu";
    // The named child marks the filter as installed, so repeated calls add no second one. Without
    // an application object the call does nothing, so it belongs after that object's creation.
    if (!application || application->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return;
    // The application is the parent and deletes the filter with itself.
    auto *filter = new ShownMenus(application);
    filter->setObjectName(QLatin1String(kName));
    application->installEventFilter(filter);
}

} // namespace QVTMenuMnemonics
