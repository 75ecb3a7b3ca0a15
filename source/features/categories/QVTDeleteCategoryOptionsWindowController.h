#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QVTCategory;

// The sheet that offers, before categories with transactions are deleted,
// to book those transactions to another category first. Delete ends it
// with 1, Cancel with 0.
class QVTDeleteCategoryOptionsWindowController : public QDialog
{
    Q_OBJECT

public:
    using DidEnd = std::function<void(QVTDeleteCategoryOptionsWindowController *sheet, int returnCode,
                                      QVTCategory *transferCategory)>;

    explicit QVTDeleteCategoryOptionsWindowController(QWidget *parent = nullptr);

    // The categories offered to take the transactions.
    const QList<QVTCategory *> &categories() const { return m_categories; }
    void setCategories(const QList<QVTCategory *> &categories);
    QVTCategory *transferCategory() const;
    void setTransferCategory(QVTCategory *category);
    bool moveTransactionsOnDelete() const;
    void setMoveTransactionsOnDelete(bool move);

    // Window-modal on the window; `didEnd` runs once when a button ends it,
    // after which the sheet deletes itself.
    void beginSheetModalForWindow(QWidget *window, DidEnd didEnd);
    void deleteCategory();
    void cancel();

    QCheckBox *moveSwitch() const { return m_moveSwitch; }
    QComboBox *categoryPopUp() const { return m_categoryPopUp; }

protected:
    void reject() override { cancel(); } // Escape cancels

private:
    void endSheet(int returnCode);

    QList<QVTCategory *> m_categories;
    DidEnd m_didEnd;
    QPointer<QCheckBox> m_moveSwitch;
    QPointer<QComboBox> m_categoryPopUp;
};
