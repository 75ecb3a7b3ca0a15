#pragma once

#include "tables/QVTPersistentColumns.h"
#include "views/QVTMOutlineView.h"

#include "notifications/ObserverToken.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <vector>

#include <QMenu>

// An outline that remembers its columns (shown, order, widths) after every
// resize, move and toggle, and can tint category rows with their colour.
// Set the model, the autosave name and the connected objects, then call
// awakeFromNib() once. The tree column cannot be hidden.
class PersistentColumnsOutlineView : public QVTMOutlineView
{
    Q_OBJECT

public:
    // A row's background colour, or an invalid colour for none.
    using BackgroundColorForRow = std::function<QColor(const QModelIndex &index)>;

    explicit PersistentColumnsOutlineView(QWidget *parent = nullptr);
    ~PersistentColumnsOutlineView() override;

    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString &name) { m_autosaveName = name; }
    QString persistentColumnsAutosaveName() const;

    QVTPersistentColumns &persistentColumns() { return m_columns; }
    const QVTPersistentColumns &persistentColumns() const { return m_columns; }

    void setMenu(QMenu *menu) { m_menu = menu; }
    QMenu *menu() const { return m_menu; }

    // The delegate's optional background colours; empty when it gives none.
    void setBackgroundColorForRow(BackgroundColorForRow delegate) { m_backgroundColorForRow = std::move(delegate); }

    void awakeFromNib();
    void toggleColumnVisible(QAction *sender);
    // Every column as wide as the view shared among them, plus one.
    void sizeColumnsToEqualFit();

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void registerForNotifications();
    bool hidesCategoryBackgroundColors() const;

    QVTPersistentColumns m_columns;
    QString m_autosaveName;
    QPointer<QMenu> m_menu;
    BackgroundColorForRow m_backgroundColorForRow;
    std::vector<mirvo::ObserverToken> m_observers;
};
