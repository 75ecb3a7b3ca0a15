#pragma once

// What the editor's widget tests share: the register they run the editor in,
// on a real document, and answering the editor's window-modal sheets.

#include "RowsTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionTableViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTest>

// The sheet named `name` up on `window`, or null.
inline QMessageBox *editorSheet(QWidget *window, const QString &name)
{
    if (auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); modal && modal->objectName() == name)
        return modal;
    for (QMessageBox *box : window->findChildren<QMessageBox *>(name))
        if (box->isVisible())
            return box;
    return nullptr;
}

// Clicks the sheet's button titled `button`, ticking its check box first when asked.
inline void answerSheet(QMessageBox *box, const QString &button, bool tickCheckBox = false)
{
    ASSERT_TRUE(box);
    if (tickCheckBox)
        box->checkBox()->setChecked(true);
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == button) {
            b->click();
            QCoreApplication::processEvents();
            return;
        }
    }
    FAIL() << "no button " << button.toStdString();
}

// The editor in the register of the fixture's checking account. Its host is
// a real account view, which saves the document after each commit.
class EditorRegisterTest : public RowsTest
{
protected:
    // Once the test's line items are saved.
    void showRegister(int width = 820)
    {
        accountView.setAccountsPackage(package);
        table.setDelegate(&accountView);
        table.setPrimaryAccount(checking);
        table.setVisibleLineItems(checking->orderedLineItems());
        editor()->setUserDefaults(defaults.get());
        window.resize(width, 420);
        table.view()->setParent(&window);
        table.view()->setGeometry(window.rect());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QVTTransactionEditorController *editor() { return table.transactionEditorController(); }

    QVTAccountViewController accountView;
    QVTTransactionTableViewController table;
    QWidget window;
};
