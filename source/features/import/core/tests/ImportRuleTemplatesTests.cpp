// The template model's import rules and excluded payees as the review
// stores them: kept in the document's SQLite file and settings, read back
// after reopening, and templates copied between packages.
#include "ReviewTestSupport.h"

#include <functional>

using namespace reviewtest;

namespace {

// Tests fill the fixture's package, save it, and compare it with a second package read from the
// same file.
class ImportRuleTemplatesTest : public ReviewTest
{
protected:
    // The result is a separate package read from documentPath(), so it holds only what a save has
    // written; call save() first. A failed read is recorded by EXPECT_TRUE and the package is
    // still returned, so the caller's own assertions run on it.
    std::shared_ptr<QVTAccountsPackage> reopened()
    {
        auto again = makeDocumentPackage();
        mirvo::Error error;
        EXPECT_TRUE(again->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
        return again;
    }
    static QVTTransactionTemplateFeaturePackage *templatesOf(QVTAccountsPackage &p)
    {
        return QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(p);
    }
};

TEST_F(ImportRuleTemplatesTest, RulesAndExcludedPayeesSurviveReopening)
{
    QVTTransactionTemplate *coffee = memorized(QStringLiteral("Coffee"), QStringLiteral("POS"), {{food, "4"}});
    // The rule made first gets payee "b" and the second "a", so the order expected after reopening
    // can't come from the order of insertion.
    QVTImportMatchTemplate *b = rule(QStringLiteral("transaction.title BEGINSWITH[c] %@"), {QStringLiteral("SQ *")}, coffee);
    b->setPayee(QStringLiteral("b"));
    // The value holds double quotes and the comparison carries an option besides c. Both must
    // survive storage, and also the parse of the printed format further down.
    QVTImportMatchTemplate *a = rule(QStringLiteral("transaction.title ==[c,128] %@ AND account.uniqueID == %@"),
                                     {QStringLiteral("CAFE \"7\""), checking->uniqueID()}, coffee);
    a->setPayee(QStringLiteral("a"));
    // Three additions are expected to leave two entries: the same text is kept once, while a
    // difference in case makes another payee.
    templates()->addExcludedPayee(QStringLiteral("Shop"));
    templates()->addExcludedPayee(QStringLiteral("Shop"));
    templates()->addExcludedPayee(QStringLiteral("SHOP"));
    const QString formatA = a->predicate().predicateFormat();
    ASSERT_TRUE(save());

    auto again = reopened();
    QVTTransactionTemplateFeaturePackage *stored = templatesOf(*again);
    const QList<QVTImportMatchTemplate *> rules = stored->orderedImportMatchTemplates();
    // An ASSERT, as the lines below index into the list.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0]->predicate().predicateFormat(), formatA); // by payee
    EXPECT_EQ(rules[1]->predicate().predicateFormat(), QStringLiteral("transaction.title BEGINSWITH[c] \"SQ *\""));
    EXPECT_EQ(rules[0]->transactionTemplate()->title(), QStringLiteral("Coffee"));
    EXPECT_EQ(rules[0]->transactionTemplate()->orderedImportMatchTemplates().size(), 2);
    // The lookup gets a predicate parsed afresh from text, so it has to find the rule by what the
    // predicate says and not by object.
    EXPECT_EQ(stored->importMatchTemplatesForPredicate(mirvo::Predicate::parse(formatA)), QList<QVTImportMatchTemplate *>{rules[0]});
    QStringList excluded = stored->excludedPayees();
    // Sorting makes the check independent of the stored order. QString compares code units, so
    // "SHOP" comes before "Shop": H is 72 and h is 104.
    excluded.sort();
    EXPECT_EQ(excluded, (QStringList{QStringLiteral("SHOP"), QStringLiteral("Shop")}));

    // Deleting the template takes its rules with it.
    EXPECT_TRUE(stored->deleteTransactionTemplate(rules[0]->transactionTemplate()));
    mirvo::Error error;
    ASSERT_TRUE(again->save(&error));
    // The list is fetched again because rules was filled before the deletion and still holds the
    // old pointers.
    EXPECT_TRUE(stored->orderedImportMatchTemplates().isEmpty());
}

TEST_F(ImportRuleTemplatesTest, ARulesPredicateFollowsItsStoredBytes)
{
    QVTTransactionTemplate *coffee = memorized(QStringLiteral("Coffee"), QStringLiteral("POS"), {{food, "4"}});
    QVTImportMatchTemplate *r = rule(QStringLiteral("transaction.title BEGINSWITH[c] %@"), {QStringLiteral("SQ *")}, coffee);
    // Kept as the known good bytes, which two of the steps put back.
    const QByteArray first = r->rulesData();
    const mirvo::Predicate second = mirvo::Predicate::parse(QStringLiteral("transaction.title ==[c] \"CAFE\""));
    // Each step changes the stored bytes some way; the predicate read after it follows.
    struct Step {
        // An empty format means that a null predicate is expected. Unreadable bytes and a null
        // predicate both lead there, and the last step shows that good bytes are read again
        // afterwards. The steps share one rule, so their order matters.
        const char *what;
        std::function<void()> change;
        QString format;
    } steps[] = {
        {"set", [&] { r->setPredicate(second); }, second.predicateFormat()},
        {"bytes", [&] { r->setRulesData(first); }, QStringLiteral("transaction.title BEGINSWITH[c] \"SQ *\"")},
        {"damaged", [&] { r->setRulesData(QByteArray("not an archive")); }, QString()},
        {"cleared", [&] { r->setPredicate(mirvo::Predicate()); }, QString()},
        {"again", [&] { r->setRulesData(first); }, QStringLiteral("transaction.title BEGINSWITH[c] \"SQ *\"")},
    };
    for (const Step &step : steps) {
        step.change();
        const mirvo::Predicate read = r->predicate();
        EXPECT_EQ(read.isNull() ? QString() : read.predicateFormat(), step.format) << step.what;
    }
}

TEST_F(ImportRuleTemplatesTest, CopyingATemplateIntoAnotherPackageMakesWhatItLacksWhenDeep)
{
    // The source template lives in the scratch pad and the destinations in the document's package,
    // so "Pets:Vet" is at first known only on the source's side.
    auto scratchPad = package->makeScratchPadAccountsPackage();
    QVTTransactionTemplateFeaturePackage *scratchTemplates = templatesOf(*scratchPad);
    mirvo::Error madeError;
    QVTCategory *made = scratchPad->insertNewCategoryWithFullName(QStringLiteral("Pets:Vet"), true, true, &madeError);
    ASSERT_TRUE(made) << madeError.localizedDescription().toStdString();
    // The new template must come with a line item already, since first() below may not be called
    // on an empty list.
    QVTTransactionTemplate *source = scratchTemplates->insertNewTemplateForMatch(nullptr);
    source->setTitle(QStringLiteral("Vet"));
    source->setNote(QStringLiteral("yearly"));
    source->setTransactionTypeID(QStringLiteral("Check"));
    source->orderedLineItems().first()->setAccount(made);
    source->orderedLineItems().first()->setTransactionAmount(D("80"));

    struct Case {
        bool deep;
        bool categoryMade;
    } cases[] = {{false, false}, {true, true}};
    // The shallow case has to run first: the deep one adds "Pets:Vet" to the package, where it
    // would still be found by a later shallow case.
    for (const Case &c : cases) {
        // Two lines against the source's one, so the copy has to remove a line as well as
        // overwrite one.
        QVTTransactionTemplate *destination = memorized(QStringLiteral("Old"), QStringLiteral("POS"), {{food, "1"}, {food, "2"}});
        mirvo::Error error;
        ASSERT_TRUE(QVTTransactionTemplateFeaturePackage::copyTransactionTemplate(source, destination, c.deep, &error));
        EXPECT_EQ(destination->title(), QStringLiteral("Vet"));
        EXPECT_EQ(destination->note(), QStringLiteral("yearly"));
        EXPECT_EQ(destination->transactionTypeID(), QStringLiteral("Check"));
        ASSERT_EQ(destination->orderedLineItems().size(), 1); // the surplus line went
        EXPECT_EQ(destination->orderedLineItems().first()->transactionAmount(), D("80"));
        // This holds for the shallow copy too: the line carries the category's id although the
        // package finds no category of that name.
        EXPECT_EQ(destination->orderedLineItems().first()->accountID(), made->uniqueID());
        EXPECT_EQ(package->categoryForFullName(QStringLiteral("Pets:Vet")) != nullptr, c.categoryMade) << c.deep;
    }
}

} // namespace
