/*
 * Builds a dialog with a check box, a combo box of categories and two buttons, and reports the
 * outcome through a callback. The category list comes first, because both choosing a target and
 * opening the sheet read it. Either button, or Escape, ends up in endSheet, which hides the
 * dialog, calls back and schedules its deletion, so an instance serves for one showing.
 */
#include "QVTDeleteCategoryOptionsWindowController.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCategory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QVTDeleteCategoryOptionsWindowController::QVTDeleteCategoryOptionsWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("deleteCategoryOptionsSheet"));
    setWindowTitle(qvtLocalizedString(QStringLiteral("Delete Category")));
    auto *layout = new QVBoxLayout(this);
    auto *message = new QLabel(qvtLocalizedString(
        QStringLiteral("Transactions are assigned to the categories you are deleting. They can be moved to another category first.")));
    message->setWordWrap(true);
    layout->addWidget(message);
    auto *row = new QHBoxLayout;
    m_moveSwitch = new QCheckBox(qvtLocalizedString(QStringLiteral("Move transactions to:")));
    m_moveSwitch->setObjectName(QStringLiteral("moveTransactionsSwitch"));
    m_categoryPopUp = new QComboBox;
    m_categoryPopUp->setObjectName(QStringLiteral("transferCategoryPopUp"));
    m_categoryPopUp->setMinimumWidth(200);
    row->addWidget(m_moveSwitch);
    row->addWidget(m_categoryPopUp, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(qvtLocalizedString(QStringLiteral("Cancel")));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *deleteButton = new QPushButton(qvtLocalizedString(QStringLiteral("Delete")));
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    deleteButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(deleteButton);
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, this, &QVTDeleteCategoryOptionsWindowController::cancel);
    connect(deleteButton, &QPushButton::clicked, this, &QVTDeleteCategoryOptionsWindowController::deleteCategory);
    connect(m_moveSwitch, &QCheckBox::toggled, m_categoryPopUp, &QComboBox::setEnabled);
}

void QVTDeleteCategoryOptionsWindowController::setCategories(const QList<QVTCategory *> &categories)
{
    m_categories = categories;
    // Entry i of the combo box must stand for entry i of m_categories, so both are replaced
    // together; full names need not be unique and could not identify a category.
    m_categoryPopUp->clear();
    for (QVTCategory *category : categories)
        m_categoryPopUp->addItem(category->fullName());
}

QVTCategory *QVTDeleteCategoryOptionsWindowController::transferCategory() const
{
    const int index = m_categoryPopUp->currentIndex();
    // The index is -1 when nothing is chosen or the list is empty, which gives null.
    return index >= 0 && index < m_categories.size() ? m_categories.at(index) : nullptr;
}

void QVTDeleteCategoryOptionsWindowController::setTransferCategory(QVTCategory *category)
{
    // A category not in the list, or null, gives index -1 and so clears the choice.
    m_categoryPopUp->setCurrentIndex(int(m_categories.indexOf(category)));
}

bool QVTDeleteCategoryOptionsWindowController::moveTransactionsOnDelete() const
{
    return m_moveSwitch->isChecked();
}

void QVTDeleteCategoryOptionsWindowController::setMoveTransactionsOnDelete(bool move)
{
    m_moveSwitch->setChecked(move);
    // toggled fires only when the check mark changes, so passing false to an unchecked switch
    // would not reach the combo box without this line.
    m_categoryPopUp->setEnabled(move);
}

void QVTDeleteCategoryOptionsWindowController::beginSheetModalForWindow(QWidget *window, DidEnd didEnd)
{
    m_didEnd = std::move(didEnd);
    // The flags are passed along because setParent without them would make the dialog a plain
    // child widget inside the window.
    setParent(window, windowFlags() | Qt::Sheet);
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // Without a category to take them, the transactions can only lose theirs.
    m_moveSwitch->setEnabled(!m_categories.isEmpty());
    open();
}

void QVTDeleteCategoryOptionsWindowController::deleteCategory()
{
    endSheet(1);
}

void QVTDeleteCategoryOptionsWindowController::cancel()
{
    endSheet(0);
}

void QVTDeleteCategoryOptionsWindowController::endSheet(int returnCode)
{
    hide();
    // Taking the callback out of the member first means a second call of endSheet finds none and
    // cannot report twice.
    DidEnd didEnd = std::exchange(m_didEnd, nullptr);
    if (didEnd)
        didEnd(this, returnCode, transferCategory());
    // Cleared only after the callback, whose transferCategory argument and own queries of the
    // sheet depend on the list.
    m_categories.clear();
    m_categoryPopUp->clear();
    deleteLater();
}
