// Reading a walk's windows in German (see WalkGermanReader.h).

#include "WalkGermanReader.h"

#include "WalkHarness.h"

#include "QVTResponder.h"
#include "localization/QVTApplicationTranslator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <memory>

namespace walk {

// Splits on everything that is not a Unicode letter, so digits, underscores and apostrophes end a
// word: "Year's 2026" gives "Year" and "s". Case, order and repeats are kept; callers that compare
// words lower them first.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[\\p{L}]+"));
    QStringList words;
    for (auto match = word.globalMatch(text); match.hasNext();)
        words << match.next().captured();
    return words;
}

// Brings a text to the form in which shown texts and catalogue entries are compared. Both sides
// have to pass through here, or a label "&Save" would not match a source "Save".
QString readable(QString text)
{
    // Markup goes first: taking the ampersands out before this would break entities such as
    // "&lt;".
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // "&&" is an ampersand; a single "&" marks a mnemonic.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // The placeholder keeps a doubled ampersand from being removed with the mnemonics: "Save &&
    // E&xit" loses only the mark before the x and ends as "Save & Exit".
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    // Line breaks and runs of spaces become one space, so a wrapped label still equals its
    // one-line entry.
    return text.simplified();
}

// Fills the text and word sets in one pass over the translation file. A file that cannot be
// opened, or has no translation element, adds nothing to them.
Catalogue::Catalogue()
{
    QFile file(QStringLiteral(MIRVO_TRANSLATIONS_DIR "/mirvo_de.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    // Kept across turns of the loop: a message's source comes before its translation, and is
    // needed when the translation is reached.
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString german = xml.readElementText();
            // The source is entered even when its translation is unfinished, so a text still
            // waiting for its German is known as English too.
            m_english.insert(readable(source));
            if (!unfinished && !german.isEmpty()) {
                m_german.insert(readable(german));
                for (const QString &word : wordsOf(german))
                    m_germanWords.insert(word.toLower());
                // One English text can stand in several contexts with different German, hence a
                // list. The German is stored as written, mnemonics included, unlike the sets
                // above.
                m_translations[readable(source)].append(german);
            }
            for (const QString &word : wordsOf(source))
                m_englishWords.insert(word.toLower());
        }
    }
    m_read = !m_english.isEmpty();
}

// Words that are the person's own: the names, payees and memos of the
// imported household book, what the walk types, and the product's name.
QSet<QString> ownWords()
{
    // Held in lower case, so a lookup has to lower its word first.
    QSet<QString> words;
    QFile qif(householdQif());
    if (qif.open(QIODevice::ReadOnly)) {
        // The first character of a QIF line is its field code and is cut off: "PGrocery Store"
        // gives "grocery" and "store", where the whole line would give "pgrocery".
        for (const QByteArray &line : qif.readAll().split('\n')) {
            for (const QString &word : wordsOf(QString::fromUtf8(line.mid(1))))
                words.insert(word.toLower());
        }
    }
    // The known state's security; paper formats are names in every language.
    for (const char *word : {"Acme", "Corp", "Letter", "Legal", "Tabloid", "Ledger", "Executive", "Mirvo", "Household", "Haushalt", "Brokerage", "Car", "Loan", "Rent", "Walk", "Spending",
                             "Portfolio", "Sparen"})
        words.insert(QString::fromLatin1(word).toLower());
    return words;
}


GermanReader::GermanReader(const Catalogue &catalogue, QSet<QString> own) : m_catalogue(catalogue), m_own(std::move(own)) {}

// Judges one shown text and adds at most one finding for it. The exemptions come first, then the
// text as a whole, then its single words.
void GermanReader::read(const QString &where, const QString &shown)
{
    const QString text = readable(shown);
    if (text.isEmpty())
        return;
    // Counted before the exemptions below, so the count covers texts that are then passed over,
    // but not empty ones.
    ++m_read;
    // The known state was made in English: its starter reports carry the
    // names they were made with (a German user's new document names them
    // in German).
    static const QSet<QString> madeInEnglish = {QStringLiteral("This Year's Expenses"),
                                                QStringLiteral("Last Month to Date Expenses"), QStringLiteral("My Worth")};
    if (madeInEnglish.contains(text))
        return;
    // The person's own names read as they typed or imported them.
    const QStringList words = wordsOf(text);
    // This also holds for an empty list, so a text without letters, such as "1,234.00", ends here.
    if (std::all_of(words.begin(), words.end(), [this](const QString &word) { return m_own.contains(word.toLower()); }))
        return;
    // A match of the whole text returns at once, so the same text is not reported a second time
    // for its words.
    if (m_catalogue.isEnglishText(text)) {
        m_found.append({where, text, QStringLiteral("an English text")});
        return;
    }
    // Reached by texts that are not English as a whole, such as a German sentence with an English
    // word put into it. The words found share one finding.
    QStringList english;
    for (const QString &word : wordsOf(text)) {
        // Abbreviations (USD, QIF, PDF) read the same in both.
        if (word.size() < 3 || word == word.toUpper() || m_own.contains(word.toLower()))
            continue;
        if (m_catalogue.isEnglishWord(word))
            english << word;
    }
    if (!english.isEmpty())
        m_found.append({where, text, QStringLiteral("English words: ") + english.join(QStringLiteral(", "))});
}

// Reads what the window shows at this moment. Pages and panes that are hidden are passed over, so
// they have to be brought up and the window read again.
void GermanReader::readWindow(const QString &where, QWidget *window)
{
    read(where + QStringLiteral(" title"), window->windowTitle());
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // A dialog is found among its parent's children but is a window of its own; without the
        // second test its texts would be reported under the parent's name.
        if (!widget->isVisible() || widget->window() != window)
            continue;
        const QString at = where + QStringLiteral(" ") + (widget->objectName().isEmpty()
                                                              ? QString::fromLatin1(widget->metaObject()->className())
                                                              : widget->objectName());
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            read(at, label->text());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            read(at, button->text());
        } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
            read(at, box->title());
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                read(at, tabs->tabText(i));
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // Currency names are the locale's own (ICU's German); a file
            // dialog's folders are the person's own.
            if (combo->objectName().contains(QLatin1String("currency"), Qt::CaseInsensitive)
                || combo->objectName() == QLatin1String("lookInCombo"))
                continue;
            // Reads the whole list, including the choices that show only when the box is opened.
            for (int i = 0; i < combo->count(); ++i)
                read(at, combo->itemText(i));
        } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            // The placeholder is the application's text, while an editable field's content may be
            // the person's; content is therefore read only where it cannot be typed.
            read(at, field->placeholderText());
            if (field->isReadOnly())
                read(at, field->text());
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            // QHeaderView is itself a QAbstractItemView, so this branch has to stand before the
            // one for views. Otherwise a header would be read as rows of its model.
            if (!header->model())
                continue;
            for (int section = 0; section < header->count(); ++section) {
                if (!header->isSectionHidden(section))
                    read(at, header->model()->headerData(section, header->orientation()).toString());
            }
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            // The lists in a file dialog show the names of files and folders, which have no
            // translation.
            if (!qobject_cast<QFileDialog *>(window))
                readView(at, view);
        }
    }
}

// Opens each visible menu by a click on its title, so that what is filled in on showing is there
// to be read. The window has to be on the screen.
void GermanReader::readMenus(const QString &where, QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    for (QAction *top : bar->actions()) {
        if (!top->menu() || !top->isVisible())
            continue;
        read(where + QStringLiteral(" menu bar"), top->text());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        waitFor([&] { return top->menu()->isVisible(); }, 2000);
        readMenu(where + QStringLiteral(" menu ") + readable(top->text()), top->menu());
        top->menu()->close();
        pause(30);
    }
}

// Reads at most 40 rows under one parent, on two levels: with 50 top rows, rows 0 to 39 are read
// with up to 40 children each, and grandchildren are left out.
void GermanReader::readView(const QString &at, QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    // The rows a person sees first, and their children one level down.
    const std::function<void(const QModelIndex &, int)> rows = [&](const QModelIndex &parent, int depth) {
        for (int row = 0; row < qMin(model->rowCount(parent), 40); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column)
                read(at, model->index(row, column, parent).data(Qt::DisplayRole).toString());
            // Children are looked for under column 0, where Qt's models hang them by convention.
            if (depth < 1)
                rows(model->index(row, 0, parent), depth + 1);
        }
    };
    rows(QModelIndex(), 0);
}

void GermanReader::readMenu(const QString &where, QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        // The Window menu lists the documents' own windows by their names.
        if (action->objectName() == QLatin1String("windowListEntry"))
            continue;
        read(where, action->text());
        if (action->menu()) {
            // The submenu is not opened here, so the signal is sent by hand for handlers that fill
            // it just before it shows. It has to come before the entries are read.
            emit action->menu()->aboutToShow();
            readMenu(where + QStringLiteral("/") + readable(action->text()), action->menu());
        }
    }
}

// Texts read twice in one place give one line. The place is part of the line, so the same text in
// two places gives two.
QStringList GermanReader::foundLines() const
{
    QStringList lines;
    for (const EnglishText &text : m_found)
        lines << QStringLiteral("%1: “%2” (%3)").arg(text.where, text.text, text.why);
    lines.removeDuplicates();
    return lines;
}

// Searches the items directly in each menu, not those in submenus, and takes the first match. The
// top action is written only on success; on null the caller's pointer is left as it was.
static QAction *menuItemFor(QMainWindow *window, const QString &selector, QAction **topMenu)
{
    for (QAction *top : window->menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction *item : top->menu()->actions()) {
            if (QVTActionRouter::selectorOf(item) == selector) {
                *topMenu = top;
                return item;
            }
        }
    }
    return nullptr;
}

// The command's menu opened from the menu bar and its item clicked, as a
// person does, found by what it does rather than its (German) title.
bool chooseCommand(QMainWindow *window, const QString &selector)
{
    // False means that nothing was chosen: no such item, a menu that did not open, or a disabled
    // item. True means that the item was clicked, not that its command has finished.
    window->activateWindow();
    waitFor([window] { return QApplication::activeWindow() == window; }, 1000);
    QAction *top = nullptr;
    QAction *item = menuItemFor(window, selector, &top);
    if (!item)
        return false;
    QMenuBar *bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu *menu = top->menu();
    if (!waitFor([menu] { return menu->isVisible(); }, 2000))
        return false;
    // Looked at once the menu is open, so a handler that updates the item on showing has run. The
    // menu is closed again so that it does not stay up over the next step.
    if (!item->isEnabled()) {
        menu->close();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return true;
}

// Every (table, key) the application looked up, from the recorder's file.
QList<QPair<QString, QString>> recordedKeys(const QString &path)
{
    // A file that cannot be opened gives an empty list, the same as a recording without lookups.
    // Repeated lookups are kept.
    QList<QPair<QString, QString>> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    // Undoes the escapes in one pass from left to right. An escaped backslash followed by "n"
    // therefore gives a backslash and an "n", which replacing "\n" in the whole text would turn
    // into a line break. A lone backslash at the end stays.
    const auto unescaped = [](const QString &text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
                const QChar next = text.at(++i);
                out += next == QLatin1Char('t') ? QChar(u'\t') : next == QLatin1Char('n') ? QChar(u'\n') : next;
            } else {
                out += text.at(i);
            }
        }
        return out;
    };
    // Lines and fields are split before unescaping, since tabs and line breaks inside a key are
    // written as escapes and must not be taken for separators.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // Drops the empty piece after the last line break, and lines with no tab or no table name.
        if (tab > 0)
            keys.append({unescaped(QString::fromUtf8(line.left(tab))), unescaped(QString::fromUtf8(line.mid(tab + 1)))});
    }
    return keys;
}

// A key that is a text a person reads, not an identifier passed through a
// table (unique ids, date patterns, constants), as the translation tools judge.
bool isReadText(const QString &key)
{
    // The patterns cover the whole key: "MAX_ROWS" is an identifier and "yyyy" a date pattern, but
    // "OK" has no underscore and goes on to the letter count.
    static const QRegularExpression uniqueId(QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    static const QRegularExpression identifier(QStringLiteral("^[A-Z0-9]+(?:_[A-Z0-9]+)+$"));
    static const QRegularExpression datePattern(QStringLiteral("^[dMmyY]{1,4}$"));
    if (uniqueId.match(key).hasMatch() || identifier.match(key).hasMatch() || datePattern.match(key).hasMatch())
        return false;
    int letters = 0;
    for (const QChar c : key)
        letters += c.isLetter();
    // Leaves out bare formats: "%d" has one letter and "%1: %2" none, while "OK" just passes.
    return letters >= 2;
}

// Lists, as "table: key", the recorded lookups that read as English and for which the German
// translator has nothing. It also covers texts that never showed in a window that was read.
QStringList lookedUpWithoutGerman(const QString &recording, const Catalogue &catalogue)
{
    const std::unique_ptr<QTranslator> german = QVTApplicationTranslator::translatorForLanguages({QStringLiteral("de-DE")});
    // Returned as a finding, because an empty list would look as if every lookup had its German.
    if (!german)
        return {QStringLiteral("no German translator")};
    const QSet<QString> own = ownWords();
    QStringList untranslated;
    for (const auto &[table, key] : recordedKeys(recording)) {
        // A window's texts are looked up again once they are German, and
        // lookups pass identifiers and the person's names through too.
        if (!isReadText(key) || catalogue.isGermanText(readable(key)) || key.startsWith(QLatin1Char('/')))
            continue;
        const QStringList words = wordsOf(key);
        // Asks whether a word is missing from the German ones, not whether the catalogue knows it
        // as English: a key that was never entered in the catalogue has to be noticed too. One
        // such word is enough.
        const bool readsAsEnglish = std::any_of(words.begin(), words.end(), [&](const QString &word) {
            return word.size() >= 3 && word != word.toUpper() && !own.contains(word.toLower()) && !catalogue.isGermanWord(word);
        });
        // The translator is asked under the table's name as context, so German that exists only
        // under another table does not count here.
        if (readsAsEnglish && german->translate(table.toUtf8().constData(), key.toUtf8().constData()).isEmpty())
            untranslated << table + QStringLiteral(": ") + key;
    }
    untranslated.removeDuplicates();
    return untranslated;
}

} // namespace walk
