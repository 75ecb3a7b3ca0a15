#pragma once

#include <QSet>
#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QObject;
class QTabBar;
class QTabWidget;
class QToolBar;
class QVTMRuleEditor;
class QWidget;

// Translates the user-visible texts of a window (or any other top-level
// interface object) after it has been set up, so that windows are written in
// English once and shown in the user's language. Every text is looked up
// with QCoreApplication::translate() in the table named after the interface,
// the top-level object's name ("QVTEnterPasswordWindow"); a text without a
// translation, or whose translation is the text itself, is left alone.
//
// What is translated, by kind (the first match wins):
// - windows: the title; then their contents
// - menu bars and menus: menu titles and item texts, into submenus
// - actions (menu items, tool bar items): the text, and the icon text and
//   tool tip when they were set apart from the text
// - every other widget: its tool tip first, then by kind
//   - group boxes: the title; tab widgets and tab bars: the tab texts
//   - combo boxes that are not editable (pop-ups): the item texts
//   - tool buttons that only open a menu (pop-ups): the items of their menu,
//     not the menu's title
//   - other buttons: the text, unless the button shows only an icon; then
//     the menu they carry, title and items; a button standing for an action
//     translates the action instead
//   - labels: the text; line edits, text edits, combo boxes: the placeholder
//   - item views: the titles of their horizontal header
//   - rule editors: the titles and labels of each row template, nothing else
//     of the editor (not even its tool tip)
//   then each child widget, except child windows (they are interfaces of
//   their own) and the insides of rule editors.
// Each object and action is translated once per walk.
class QVTInterfaceLocalizer
{
public:
    // Called with every key looked up; for collecting the texts to translate.
    using KeyObserver = std::function<void(const QString &table, const QString &key)>;

    explicit QVTInterfaceLocalizer(QString table);

    // The table of an interface: its top-level object's name.
    static QString interfaceName(const QObject *topLevelObject);
    // Translates a top-level interface object and everything in it with the
    // table of its name; an object without a name is left alone.
    static void localizeInterface(QWidget *topLevelObject);

    // The translation of a text in a table; a null string when there is none
    // (an empty text, no such key, or a translation equal to the text).
    static QString localizedString(const QString &text, const QString &table);

    // Process-wide; an empty function removes the observer.
    static void setKeyObserver(KeyObserver observer);

    const QString &table() const { return m_table; }

    // Translates an object of any kind the walker knows, and what it holds.
    void localizeObject(QObject *object);

private:
    // Writes the translation through the setter when there is one; true then.
    bool translate(const QString &text, const std::function<void(const QString &)> &setter) const;

    bool firstVisit(const QObject *object);
    void localizeAction(QAction *action);
    void localizeWidget(QWidget *widget);
    void localizeMenu(QMenu *menu, bool withTitle);
    void localizeMenuBar(QMenuBar *menuBar);
    void localizeToolBar(QToolBar *toolBar);
    void localizeComboBox(QComboBox *comboBox);
    void localizeButton(QAbstractButton *button);
    void localizeTabWidget(QTabWidget *tabWidget);
    void localizeTabBar(QTabBar *tabBar);
    void localizeItemView(QAbstractItemView *view);
    void localizeRuleEditor(QVTMRuleEditor *editor);
    void localizeChildren(QWidget *widget);

    QString m_table;
    QSet<const QObject *> m_visited;
};
