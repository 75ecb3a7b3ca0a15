#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include "TaxItemsController.h"
#include "QVTSheetController.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QVTAccountsPackage;
class QVTCategory;
class TaxItemsController;

inline constexpr auto kNewCategoryControllerDidMakeNewCategory = "newCategoryControllerDidMakeNewCategory";

class NewCategoryController;

class NewCategoryControllerDelegate
{
public:
    virtual ~NewCategoryControllerDelegate() = default;
    // The new category, or null when cancelled.
    virtual void newCategorySheetDidEnd(NewCategoryController *sheet, QVTCategory *category) = 0;
};

// The sheet that makes an income or expense category: a name (or a full
// name with ":" between the levels), expense or income, taxable, tax code
// and note. It is kept and used again by its opener.
class NewCategoryController : public QVTSheetController
{
    Q_OBJECT

public:
    explicit NewCategoryController(QWidget *parent = nullptr);
    ~NewCategoryController() override;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }
    void setAccountsPackage(std::shared_ptr<QVTAccountsPackage> package) { m_accountsPackage = std::move(package); }
    QVTCategory *parentCategory() const { return m_parentCategory; }
    void setParentCategory(QVTCategory *category) { m_parentCategory = category; }
    NewCategoryControllerDelegate *delegate() const { return m_delegate; }

    QString name() const;
    void setName(const QString &name);
    // Expense (the proposal of a fresh sheet) or income.
    bool debit() const;
    void setDebit(bool debit);
    const QVariantMap &content() const { return m_content; }

    void runAsSheetOnWindow(QWidget *window, NewCategoryControllerDelegate *delegate);
    void endSheet(int tag) override;
    void newCategorySheetDidEnd(int returnCode);
    void showTaxItems();
    TaxItemsController *taxItemsController() const { return m_taxItemsController; }

    QLineEdit *nameField() const { return m_nameField; }
    QCheckBox *debitBox() const { return m_debitBox; }
    QCheckBox *taxableBox() const { return m_taxableBox; }
    QLineEdit *taxCodeField() const { return m_taxCodeField; }
    QPlainTextEdit *noteField() const { return m_noteField; }

protected:
    void loadSheetContents() override;

private:
    void updateControls();
    void commitEditing();

    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    NewCategoryControllerDelegate *m_delegate = nullptr;
    QVTCategory *m_parentCategory = nullptr;
    QVariantMap m_content;
    QPointer<TaxItemsController> m_taxItemsController;
    QPointer<QLineEdit> m_nameField;
    QPointer<QCheckBox> m_debitBox;
    QPointer<QCheckBox> m_taxableBox;
    QPointer<QLineEdit> m_taxCodeField;
    QPointer<QPlainTextEdit> m_noteField;
};
