// Gallery samples of the column, key-down and combo-box views, the menu
// buttons and cells, and the small views.
#include "KitGallery.h"

#include "cells/ButtonlessComboBoxCell.h"
#include "cells/ColorPickerCell.h"
#include "controls/ActionButton.h"
#include "controls/CornerViewPopupButton.h"
#include "tables/PersistentColumnsOutlineView.h"
#include "tables/PersistentColumnsTableView.h"
#include "tables/PopUpListTableView.h"
#include "tables/PortfolioTableView.h"
#include "tables/QVTKeyDownTableView.h"
#include "views/QVTButtonScrollView.h"
#include "views/TransactionImageView.h"
#include "views/WhiteBackgroundView.h"

#include "defaults/UserDefaults.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The samples keep their column layouts out of the user's own defaults.
mirvo::UserDefaults &galleryDefaults()
{
    // Both objects are made on the first call and shared by later ones. The folder comes first
    // because statics are destroyed in reverse order: the defaults go before the directory holding
    // their file is removed.
    static QTemporaryDir folder;
    static mirvo::UserDefaults defaults(folder.filePath(QStringLiteral("kitc-gallery.ini")));
    return defaults;
}

// Builds a text model whose columns carry their identifier twice, as the visible header and under
// the identifier role. Code that looks columns up by the role therefore keeps working when the
// display text changes. The owner becomes the model's parent, since views do not take ownership of
// models.
QStandardItemModel *registerModel(QObject *owner, const QStringList &identifiers, const QList<QStringList> &rows)
{
    auto *model = new QStandardItemModel(int(rows.size()), int(identifiers.size()), owner);
    for (int column = 0; column < identifiers.size(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, identifiers.at(column), Qt::DisplayRole);
        model->setHeaderData(column, Qt::Horizontal, identifiers.at(column), kQVTColumnIdentifierRole);
        for (int row = 0; row < rows.size(); ++row)
            model->setItem(row, column, new QStandardItem(rows.at(row).value(column)));
    }
    return model;
}

// Each row follows the order date, payee, category, amount used by persistentTable. The list stays
// above that sample because objects in one file are initialised from top to bottom.
const QList<QStringList> kRegisterRows{{"03/01", "Grocer", "Food", "-54.20"},
                                       {"03/02", "Landlord", "detailed", "-900.00"},
                                       {"03/05", "Employer", "Salary", "2,400.00"}};

const KitGallerySample persistentTable(QStringLiteral("PersistentColumnsTableView"), [] {
    auto table = std::make_unique<PersistentColumnsTableView>();
    table->setModel(registerModel(table.get(), {"date", "payee", "category", "amount"}, kRegisterRows));
    // Set before the layout is stored, because the storage key is then asked from the table by
    // persistentColumnsAutosaveName() instead of being written out here.
    table->setAutosaveName(QStringLiteral("Gallery Register"));
    table->persistentColumns().setUserDefaults(&galleryDefaults());
    // Stored: amount first, payee, date; category hidden.
    galleryDefaults().setObject(
        QVariantList{QVariantMap{{"identifier", "amount"}, {"width", 80.0}},
                     QVariantMap{{"identifier", "payee"}, {"width", 100.0}},
                     QVariantMap{{"identifier", "date"}, {"width", 60.0}}},
        table->persistentColumnsAutosaveName());
    // Comes last, so the model, the defaults and the stored layout are all in place for whatever
    // it reads. The stored list has three of the model's four columns; leaving category out is
    // what hides it.
    table->awakeFromNib();
    table->setMinimumSize(280, 130);
    return std::unique_ptr<QWidget>(std::move(table));
});

// One holding fills seven columns, one value for each identifier in the same order. The figures
// agree with each other: 10 shares at 12.00 cost 120.00, and a value of 125.00 is a gain of about
// 4%.
const KitGallerySample portfolioTable(QStringLiteral("PortfolioTableView"), [] {
    auto table = std::make_unique<PortfolioTableView>();
    table->setModel(registerModel(table.get(),
                                  {"security", "shares", "costBasisPerShare", "notes", "date", "gainOrLossPercentage",
                                   "value"},
                                  {{"ACME", "10", "12.00", "", "2024", "4%", "125.00"}}));
    table->persistentColumns().setUserDefaults(&galleryDefaults());
    // Clears a layout left by an earlier use of these defaults in the same process, so the table
    // starts from its own columns. The folder is new for each process, so nothing older can be
    // there.
    galleryDefaults().removeObjectForKey(table->persistentColumnsAutosaveName());
    table->awakeFromNib();
    table->setMinimumSize(280, 80);
    return std::unique_ptr<QWidget>(std::move(table));
});

const KitGallerySample persistentOutline(QStringLiteral("PersistentColumnsOutlineView"), [] {
    auto outline = std::make_unique<PersistentColumnsOutlineView>();
    auto *model = registerModel(outline.get(), {"name", "balance"},
                                {{"Food", "-540.00"}, {"Housing", "-900.00"}, {"Salary", "2,400.00"}});
    outline->setModel(model);
    outline->setAutosaveName(QStringLiteral("Gallery Categories"));
    outline->persistentColumns().setUserDefaults(&galleryDefaults());
    // The remainder keeps the row number within the three colours, so a fourth row, with index 3,
    // would get the first colour again.
    outline->setBackgroundColorForRow([](const QModelIndex &index) {
        static const QColor colors[] = {QColor(214, 120, 90), QColor(110, 150, 210), QColor(120, 190, 120)};
        return colors[index.row() % 3];
    });
    outline->awakeFromNib();
    outline->setMinimumSize(220, 110);
    return std::unique_ptr<QWidget>(std::move(outline));
});

// Shows two delegates in one table, each bound to its own column. The middle row's category,
// "detailed", is not among the combo box's items, so the sample includes a text that the list does
// not offer.
const KitGallerySample comboCells(QStringLiteral("ButtonlessComboBoxCell, ColorPickerCell"), [] {
    auto table = std::make_unique<QVTKeyDownTableView>();
    auto *model = registerModel(table.get(), {"colour", "category"},
                                {{"", "Food"}, {"", "detailed"}, {"", "Salary"}});
    const QColor swatches[] = {QColor(214, 120, 90), QColor(110, 150, 210), QColor(120, 190, 120)};
    // The colour column has empty text; the swatch travels in the foreground role. The loop's
    // limit must match both the three rows and the three swatches.
    for (int row = 0; row < 3; ++row)
        model->setData(model->index(row, 0), swatches[row], Qt::ForegroundRole);
    table->setModel(model);
    auto *combo = new ButtonlessComboBoxCell(table.get());
    combo->setItems({QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Salary")});
    table->setItemDelegateForColumn(0, new ColorPickerCell(table.get()));
    table->setItemDelegateForColumn(1, combo);
    table->setMinimumSize(220, 120);
    return std::unique_ptr<QWidget>(std::move(table));
});

const KitGallerySample popUpList(QStringLiteral("PopUpListTableView"), [] {
    auto list = std::make_unique<PopUpListTableView>();
    list->setModel(registerModel(list.get(), {"payee"}, {{"Grocer"}, {"Landlord"}, {"Employer"}}));
    // Selects the second row, Landlord. The selection comes after setModel because a new model
    // brings a new selection model.
    list->selectRow(1);
    list->setMinimumSize(160, 110);
    return std::unique_ptr<QWidget>(std::move(list));
});

const KitGallerySample menuButtons(QStringLiteral("ActionButton, CornerViewPopupButton"), [] {
    auto box = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(box.get());
    // One menu serves both enabled buttons, so it belongs to the box and not to either of them.
    auto *menu = new QMenu(box.get());
    menu->addAction(QStringLiteral("Edit"));
    auto *action = new ActionButton;
    action->setText(QStringLiteral("Actions"));
    action->setActionMenu(menu);
    auto *corner = new CornerViewPopupButton;
    corner->setText(QStringLiteral("…"));
    corner->setFixedSize(22, 22);
    corner->setMiniMenu(menu);
    // Gets no menu, as it is here to show the disabled look.
    auto *disabled = new ActionButton;
    disabled->setText(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    layout->addWidget(action);
    layout->addWidget(corner);
    layout->addWidget(disabled);
    return box;
});

const KitGallerySample buttonScroll(QStringLiteral("QVTButtonScrollView"), [] {
    auto view = std::make_unique<QVTButtonScrollView>();
    auto *content = new QWidget;
    // At 900 wide the content is far larger than the 220-wide view, so there is something to
    // scroll sideways, while its height of 60 stays below the view's 90.
    content->setFixedSize(900, 60);
    view->setWidget(content);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    // With margins and spacing at zero, the two buttons of 20 fill exactly the 40 fixed below. The
    // default gaps would not fit in that width.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const char *title : {"-", "+"}) {
        auto *button = new QToolButton;
        button->setText(QString::fromLatin1(title));
        button->setFixedWidth(20);
        row->addWidget(button);
    }
    buttons->setFixedWidth(40);
    view->setButtons(buttons);
    view->setPosition(QVTButtonScrollView::ButtonsRight);
    // Called after the scroll bar policy, the buttons and their position are set, so that it finds
    // the complete arrangement.
    view->awakeFromNib();
    view->setMinimumSize(220, 90);
    return std::unique_ptr<QWidget>(std::move(view));
});

const KitGallerySample attachmentHint(QStringLiteral("TransactionImageView (empty), WhiteBackgroundView"), [] {
    auto box = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(box.get());
    // No image is set, so the view is shown in its empty state beside a plain white view of the
    // same size.
    auto *image = new TransactionImageView;
    image->setMinimumSize(90, 80);
    auto *white = new WhiteBackgroundView;
    white->setMinimumSize(90, 80);
    layout->addWidget(image);
    layout->addWidget(white);
    return box;
});

} // namespace
