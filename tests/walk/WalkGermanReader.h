#pragma once

// Reading a walk's windows in German: which shown texts are still English,
// judged against the shipped German catalogue. The German walks share it.

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QMainWindow;
class QMenu;
class QWidget;

namespace walk {

// The words of a text (runs of letters).
QStringList wordsOf(const QString &text);
// A text as a person reads it: rich text as plain, mnemonics' '&' gone.
QString readable(QString text);

// The shipped translation's texts: every English source and its German.
class Catalogue
{
public:
    Catalogue();

    bool read() const { return m_read; }
    // A whole text that is an English source and no German translation.
    bool isEnglishText(const QString &text) const { return m_english.contains(text) && !m_german.contains(text); }
    // A word English texts use that no German one does.
    bool isEnglishWord(const QString &word) const
    {
        const QString lower = word.toLower();
        return m_englishWords.contains(lower) && !m_germanWords.contains(lower);
    }
    bool isGermanText(const QString &text) const { return m_german.contains(text); }
    bool isGermanWord(const QString &word) const { return m_germanWords.contains(word.toLower()); }
    // The German a person sees for an English text (any of its contexts).
    QStringList germanOf(const QString &english) const { return m_translations.value(english); }

private:
    bool m_read = false;
    QSet<QString> m_english;
    QSet<QString> m_german;
    QSet<QString> m_englishWords;
    QSet<QString> m_germanWords;
    QHash<QString, QStringList> m_translations;
};

// Words that are the person's own: the names, payees and memos of the
// imported household book, what the walk types, and the product's name.
QSet<QString> ownWords();

struct EnglishText
{
    QString where;
    QString text;
    QString why;
};

// Reads shown texts and keeps those that are English.
class GermanReader
{
public:
    GermanReader(const Catalogue &catalogue, QSet<QString> own);

    void read(const QString &where, const QString &shown);
    // The texts of the window's visible widgets (windows of their own excluded).
    void readWindow(const QString &where, QWidget *window);
    // The texts of every menu of the window's menu bar, opened as a person opens them.
    void readMenus(const QString &where, QMainWindow *window);

    const QList<EnglishText> &found() const { return m_found; }
    int readCount() const { return m_read; }
    // The English found, one line each, for a failure's message.
    QStringList foundLines() const;

private:
    void readView(const QString &at, QAbstractItemView *view);
    void readMenu(const QString &where, QMenu *menu);

    const Catalogue &m_catalogue;
    QSet<QString> m_own;
    QList<EnglishText> m_found;
    int m_read = 0;
};

// The command's menu opened from the menu bar and its item clicked, as a
// person does, found by its selector ("makeNewReport:") rather than its
// (German) title. False when no enabled item does it.
bool chooseCommand(QMainWindow *window, const QString &selector);

// Every (table, key) the application looked up, from the recorder's file
// (MIRVO_RECORD_INTERFACE_KEYS).
QList<QPair<QString, QString>> recordedKeys(const QString &path);
// A key that is a text a person reads, not an identifier passed through a
// table (unique ids, date patterns, constants), as the translation tools judge.
bool isReadText(const QString &key);

// The texts the recorder's file holds that read as English and have no
// German in the shipped translation, as "table: key".
QStringList lookedUpWithoutGerman(const QString &recording, const Catalogue &catalogue);

} // namespace walk
