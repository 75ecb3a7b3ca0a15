#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;

// Every item of a menu bar or menu gets a mnemonic of its own, in whatever
// language its titles are: a translation cannot know which letters its
// neighbours took ("&Bearbeiten", "&Buchungen" and "&Berichte" all chose B).
// A mnemonic a title brings is kept while no earlier title holds it; the
// others take the first free letter that starts a word, else any free
// letter or digit. A title whose letters are all taken stays without one.
namespace QVTMenuMnemonics {

// The mnemonic character of a title, lower-cased; null when it has none.
// "&&" is a literal ampersand, not a mnemonic.
QChar mnemonicOf(const QString &title);
// The title without its mnemonic marker ("Sa&ve" is "Save"; "A && B" is "A & B").
QString withoutMnemonic(const QString &title);

// The titles, each with a mnemonic no other one has where letters allow.
QStringList assigned(const QStringList &titles);

// Gives the actions' titles their mnemonics (separators and untitled
// items left alone).
void assign(const QList<QAction *> &actions);

// Assigns the bar's titles now.
void keepAssigned(QMenuBar *bar);
// From now on every menu of the application, context menus included, gives
// its items their mnemonics as it shows, after its own handlers have titled
// and filled it; menu bars do so for their titles. Installed once.
void assignInEveryMenu();

} // namespace QVTMenuMnemonics
