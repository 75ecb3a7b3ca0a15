#pragma once
// Targets, items and helpers shared by the tests of the column, key-down
// and menu views.

#include "tables/QVTPersistentColumns.h"

#include "defaults/UserDefaults.h"

#include <QApplication>
#include <QMenu>
#include <QObject>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// A connected object that answers the views' actions.
class KitCActionTarget : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void remove() { ++removes; }
    Q_INVOKABLE void deleteObject() { ++deleteObjects; }

    int removes = 0;
    int deleteObjects = 0;
};

// A represented object that can delete itself.
class KitCDeletableItem : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void deleteAccount() { ++deletes; }

    int deletes = 0;
};

// User defaults of their own in a temporary folder.
struct KitCTemporaryDefaults
{
    QTemporaryDir folder;
    std::unique_ptr<mirvo::UserDefaults> defaults =
        std::make_unique<mirvo::UserDefaults>(folder.filePath(QStringLiteral("defaults.ini")));
};

// A model with one column per identifier (titled by it) and `rows` rows.
inline std::unique_ptr<QStandardItemModel> kitcColumnsModel(const QStringList &identifiers, int rows = 3)
{
    auto model = std::make_unique<QStandardItemModel>(rows, int(identifiers.size()));
    for (int column = 0; column < identifiers.size(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, identifiers.at(column), Qt::DisplayRole);
        model->setHeaderData(column, Qt::Horizontal, identifiers.at(column), kQVTColumnIdentifierRole);
        for (int row = 0; row < rows; ++row)
            model->setItem(row, column, new QStandardItem(QStringLiteral("%1%2").arg(identifiers.at(column)).arg(row)));
    }
    return model;
}

// Offscreen, a menu's exec() only returns when something closes it: the
// next popup that opens is noted and closed.
struct KitCPopupCloser
{
    QPointer<QMenu> shown;
    QPoint position;

    void closeNextPopup()
    {
        QTimer::singleShot(50, [this] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = menu;
                position = menu->pos();
                menu->close();
            }
        });
    }
};
