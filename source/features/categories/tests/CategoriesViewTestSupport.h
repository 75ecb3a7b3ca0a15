/*
 * Builds a small saved category tree, puts the view and its button bar into a real window and
 * offers helpers that act as the user would: clicking rows, typing a name, answering sheets. A
 * test calls showView() before it uses outline(), model() or click(), because the controller
 * exists only from then on. Changes made directly on the document reach the view after settle().
 * Errors the view presents collect in `presented`, so a test can count them.
 */
#pragma once

// The categories view on a real document in a shown window, with the
// window-modal sheets it raises and the errors it presents.

#include "CategoriesTestSupport.h"

#include "QVTCategoriesViewController.h"
#include "QVTCategoryOutlineModel.h"
#include "QVTCategoryOutlineView.h"
#include "QVTUserInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>

// The errors the view presents, instead of alerts.
class PresentedErrors : public QVTUserInteraction
{
public:
    // Registers itself as the current interaction for as long as the fixture lives; the destructor
    // clears the pointer so that none is left to a destroyed object.
    PresentedErrors() { QVTUserInteraction::setCurrent(this); }
    ~PresentedErrors() override { QVTUserInteraction::setCurrent(nullptr); }
    void presentError(const mirvo::Error &error, QWidget *) override { errors.append(error); }
    QList<mirvo::Error> errors;
};

class CategoriesViewTest : public CategoryTreeTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the calls below already use the document's
        // package.
        CategoryTreeTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        food = cat("Food");
        dining = cat("Food:Dining");
        lunch = cat("Food:Dining:Lunch");
        auto_ = cat("Auto");
        fuel = cat("Auto:Fuel");
        // The one category made with debit false; the others take the default of true.
        salary = cat("Salary", false);
        // Saving here gives each test a file to reopen and a document without pending changes.
        saveDocument();
    }

    void TearDown() override
    {
        // The controller goes before the base fixture is torn down, while the window and the
        // package it was given still exist.
        controller.reset();
        CategoryTreeTest::TearDown();
    }

    void showView()
    {
        controller = std::make_unique<QVTCategoriesViewController>();
        controller->setAccountsPackage(package);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(controller->view());
        layout->addWidget(controller->buttonBarView());
        window.resize(860, 420);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Rows under a collapsed parent have no rectangle on screen, so click() could not hit
        // them.
        outline()->expandAll();
    }

    QVTCategoryOutlineView *outline() const { return controller->categoryOutlineView(); }
    QVTCategoryOutlineModel *model() const { return controller->categoryOutlineModel(); }

    void click(const QVTCategory *category, Qt::KeyboardModifiers modifiers = {})
    {
        // A failed assertion here leaves only this helper; the calling test carries on.
        const QModelIndex index = model()->indexForCategory(category);
        ASSERT_TRUE(index.isValid());
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, modifiers, outline()->visualRect(index).center());
        QCoreApplication::processEvents();
    }

    void typeName(const QString &name)
    {
        // Selecting the old text first makes the typed keys replace it instead of adding to it.
        controller->nameField()->selectAll();
        QTest::keyClicks(controller->nameField(), name);
    }

    // The visible message box of the window with the name, or null.
    QMessageBox *sheet(const QString &name) const
    {
        // Hidden boxes can still be children of the window, so a match by name alone is not
        // enough.
        for (QMessageBox *box : window.findChildren<QMessageBox *>(name))
            if (box->isVisible())
                return box;
        return nullptr;
    }

    static void answer(QMessageBox *box, const QString &button)
    {
        ASSERT_TRUE(box);
        // Buttons are found by their exact label, and a label that no button carries fails the
        // test.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no button " << button.toStdString();
    }

    // After the list of the document's changes was dropped.
    void settle()
    {
        // Delivers the context's collected changes first; the second round of events then gives a
        // turn to work that the first one queued.
        context->processPendingChanges();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static void saveScreenshot(QWidget *widget, const QString &name)
    {
        // Saving an image does not create missing folders, so the directory is made first.
        QDir().mkpath(QStringLiteral(MIRVO_SCREENSHOT_DIR));
        const QString path = QDir(QStringLiteral(MIRVO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    }

    PresentedErrors presented;
    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *dining = nullptr;
    QVTCategory *lunch = nullptr;
    QVTCategory *auto_ = nullptr;
    QVTCategory *fuel = nullptr;
    QVTCategory *salary = nullptr;
    QWidget window;
    std::unique_ptr<QVTCategoriesViewController> controller;
};
