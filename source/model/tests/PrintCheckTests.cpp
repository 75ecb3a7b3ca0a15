/*
 * Checks the layout record for printed checks that belongs to a primary account. Each test starts
 * from a document on disk with one checking account, creates a layout in the document's context
 * and, where the account matters, ties the two together with setPrintCheck. The tests cover
 * replacing a layout, reading it back from a saved document, the identifier derived from the
 * style, and removal along with the account.
 */
#include "checkprinting/QVTPrintCheck.h"
#include "primary/QVTPrimaryAccount.h"
#include "tests/PackageTestSupport.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

class PrintCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_package = makeDocumentPackage();
        m_path = m_dir.filePath(QStringLiteral("Doc"));
        ASSERT_TRUE(m_package->writeToURL(m_path, nullptr));
        QVTCurrency *usd =
            m_package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), nullptr);
        m_checking = m_package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, nullptr);
        ASSERT_NE(m_checking, nullptr);
    }
    // Counts the layouts in the whole context and not just the one reachable from the account, so
    // a replaced layout left behind as an orphan would show.
    qsizetype records() const
    {
        return m_package->managedObjectContext()
            ->executeFetchRequest(FetchRequest(QStringLiteral("PrintCheck")), nullptr)
            .size();
    }
    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<QVTAccountsPackage> m_package;
    QVTPrimaryAccount *m_checking = nullptr;
};

TEST_F(PrintCheckTest, AnAccountKeepsOneLayoutThatSurvivesASave)
{
    EXPECT_EQ(printCheck(m_checking), nullptr);
    QVTPrintCheck *first = QVTPrintCheck::insertNewObject(m_package->managedObjectContext());
    setPrintCheck(m_checking, first);
    first->setCheckStyle(3);
    first->setLayoutInfoData(QByteArray("layout"));
    EXPECT_EQ(first->primaryAccount(), m_checking);

    QVTPrintCheck *second = QVTPrintCheck::insertNewObject(m_package->managedObjectContext());
    // Setting the second layout deletes the first, so the pointer to the first must not be used
    // from here on.
    setPrintCheck(m_checking, second);
    second->setCheckStyle(1);
    second->setPrintInfo(QByteArray("paper"));
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(printCheck(m_checking), second);
    ASSERT_TRUE(m_package->save(nullptr));

    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(m_path, std::nullopt, nullptr));
    // The objects of the reopened package are its own, so the account is found again by its id and
    // not by the old pointer.
    QVTPrimaryAccount *checking = reopened->primaryAccountForId(m_checking->uniqueID());
    QVTPrintCheck *stored = printCheck(checking);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->checkStyle(), 1);
    EXPECT_EQ(stored->printInfo(), QByteArray("paper"));
    // Nothing set this on the second layout, so it stays empty through the save.
    EXPECT_TRUE(stored->checkData().isEmpty());

    setPrintCheck(checking, nullptr); // nil only deletes
    EXPECT_EQ(printCheck(checking), nullptr);
}

TEST_F(PrintCheckTest, TheStyleIdentifierFollowsTheStyleAndCannotBeSet)
{
    QVTPrintCheck *layout = QVTPrintCheck::insertNewObject(m_package->managedObjectContext());
    for (const auto &[style, identifier] : {std::pair{0, "checkStockIdentifier"}, {1, "checkStockIdentifier"},
                                            {2, "checkStockIdentifier"}, {3, "customCheckIdentifier"}}) {
        layout->setCheckStyle(style);
        // The setter is given the custom identifier for each style. For styles 0 to 2 the getter
        // must still give the stock one, which shows that the call changed nothing.
        layout->setSelectedCheckStyleIdentifier(QStringLiteral("customCheckIdentifier"));
        EXPECT_EQ(layout->selectedCheckStyleIdentifier(), QLatin1String(identifier)) << style;
        EXPECT_EQ(layout->checkStyle(), style);
    }
}

TEST_F(PrintCheckTest, DeletingTheAccountDeletesItsLayout)
{
    QVTPrintCheck *layout = QVTPrintCheck::insertNewObject(m_package->managedObjectContext());
    setPrintCheck(m_checking, layout);
    // Saving first means the deletion below has to remove a stored layout and not just a pending
    // insertion.
    ASSERT_TRUE(m_package->save(nullptr));
    ASSERT_TRUE(m_package->deletePrimaryAccount(m_checking, nullptr));
    ASSERT_TRUE(m_package->save(nullptr));
    EXPECT_EQ(records(), 0);
}

} // namespace
