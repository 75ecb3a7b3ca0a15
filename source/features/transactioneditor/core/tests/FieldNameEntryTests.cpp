// Whether a typed security or category name ends the entry, in the
// package being edited.
#include "FieldTestSupport.h"

#include "QVTEditorNameEntry.h"

using namespace mirvo;

namespace {

using NameEntryTest = FieldTest;

TEST_F(NameEntryTest, KnownNamesOfTheEditedPackageEndTheEntry)
{
    category(QStringLiteral("Food"));
    security("IDX");
    ASSERT_TRUE(package->save(nullptr));
    std::shared_ptr<QVTAccountsPackage> pad = package->makeScratchPadAccountsPackage();
    // Made in the scratch pad while editing, not yet in the document.
    mirvo::Error error;
    ASSERT_TRUE(QVTCategory::insertNewCategory(QStringLiteral("Gifts"), nullptr, pad->managedObjectContext(), &error));

    const struct
    {
        const char *text;
        bool security, category;
    } cases[] = {
        {"", true, true},
        {"IDX", true, false},
        {"IDX Fund", true, false},
        {"Food", false, true},
        {"Gifts", false, true},
        {"Nowhere", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(QVTEditorNameEntry::securityTextIsAccepted(*pad, text), c.security);
        EXPECT_EQ(QVTEditorNameEntry::categoryTextIsAccepted(*pad, text), c.category);
    }
    EXPECT_FALSE(QVTEditorNameEntry::categoryTextIsAccepted(*package, QStringLiteral("Gifts")));
}

} // namespace
