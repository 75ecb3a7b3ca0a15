#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace mirvo {
class ManagedObject;
}

// How a run of a menu item's title is drawn: the system font at the size of
// a regular or a small control, in the menu's own text colour or another.
struct QVTMenuTextAttributes
{
    enum class FontSize { RegularControl, SmallControl };

    FontSize fontSize = FontSize::RegularControl;
    std::optional<QColor> color; // none: the menu's text colour

    friend bool operator==(const QVTMenuTextAttributes &, const QVTMenuTextAttributes &) = default;
};

// One run of a menu item's title and the role of its attributes.
struct QVTMenuTextRun
{
    enum class Role { MainTitle, Subtitle };

    QString text;
    Role role = Role::MainTitle;

    friend bool operator==(const QVTMenuTextRun &, const QVTMenuTextRun &) = default;
};

// A menu item as the commands describe it; a widget turns it into a real
// one. An item without an action is disabled: headings and notices.
struct QVTMenuItemDescription
{
    QString title;         // the plain title
    QString action;        // the command it sends ("changeCategory:"), empty for none
    QString keyEquivalent; // empty: no shortcut
    // The account, transaction type or security chosen; not owned.
    mirvo::ManagedObject *representedObject = nullptr;
    int indentationLevel = 0;
    QList<QVTMenuTextRun> attributedTitle;

    bool isEnabled() const { return !action.isEmpty(); }
    // The runs' texts joined.
    QString attributedTitleText() const
    {
        QString text;
        for (const QVTMenuTextRun &run : attributedTitle)
            text += run.text;
        return text;
    }
};

// A menu of headings and indented choices, without separators.
class QVTMenuDescription
{
public:
    const QList<QVTMenuItemDescription> &items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }

    void addItem(QVTMenuItemDescription item) { m_items.append(std::move(item)); }
    void removeLastItem()
    {
        if (!m_items.isEmpty())
            m_items.removeLast();
    }

private:
    QList<QVTMenuItemDescription> m_items;
};
