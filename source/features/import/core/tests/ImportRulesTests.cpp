// Import rules and memorized payees over pending items of a scratch pad of
// a real document: the two phases, their tie-breaks, the rules that would
// match everything, and the hashed rules against the straight loops on
// random tables.
#include "ReviewTestSupport.h"

#include "QVTImportRules.h"
#include "QVTPrimaryAccountImport.h"

#include "primary/QVTAccountsPackageMigration.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFPredicateUtilities.h"
#include "locale/TextFolding.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTranslator>

#include <functional>

using namespace reviewtest;

namespace {

// A test first makes its rules and templates in the document, then calls openScratchPad(), adds
// items with pending() and runs apply(). Rules belong to the document while the changed lines
// belong to the scratch pad, so accounts and categories have to be matched between the two.
class ImportRulesTest : public ReviewTest
{
protected:
    void SetUp() override
    {
        // GoogleTest doesn't run an overridden SetUp of a base class by itself, so it is called
        // here, ahead of the helpers.
        ReviewTest::SetUp();
        travel = category(QStringLiteral("Travel"));
        fun = category(QStringLiteral("Fun"));
        brokerage = account(QStringLiteral("Brokerage"), 4);
    }

    // Saves the document and makes the scratch pad the items go into.
    void openScratchPad()
    {
        // The document is saved before the pad is made, so call this after creating the categories
        // and accounts that the items need. A failed ASSERT leaves only this function and the
        // calling test goes on.
        ASSERT_TRUE(save());
        scratchPad = package->makeScratchPadAccountsPackage();
        scratchChecking = scratchPad->primaryAccountForName(QStringLiteral("Checking"));
        ASSERT_TRUE(scratchChecking);
    }

    // Inserts one item through the importer and returns its line. Without an account it goes into
    // scratchChecking, so openScratchPad() must have run.
    QVTLineItem *pending(const QString &payee, const char *amount, const QString &category = {},
                         const QString &type = {}, QVTPrimaryAccount *into = nullptr)
    {
        QVariantMap map = item(dayAt(2024, 7, 1), payee, amount, category);
        // With no type given the key is left out and the importer chooses one: a plain "-12" comes
        // out as a Withdrawal in the tests below.
        if (!type.isEmpty())
            map.insert(QVTImportKey::transactionTypeName, type);
        QVTLineItem *line = QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(
            into ? *into : *scratchChecking, map, m_cache);
        // Filed under the line's unique id, which is how a test finds the dictionary again after
        // apply().
        mapping.insert(line->uniqueID(), map);
        return line;
    }

    void apply(const QList<QVTLineItem *> &items, bool replace)
    {
        // A new rule set is built for each call, so it sees rules and templates changed since the
        // last one.
        QVTImportRuleSet(templates()).apply(items, replace, &mapping);
    }

    QVTCategory *travel = nullptr;
    QVTCategory *fun = nullptr;
    QVTPrimaryAccount *brokerage = nullptr;
    // Held for the whole test, as scratchChecking and the lines from pending() are plain pointers
    // into this package.
    std::shared_ptr<QVTAccountsPackage> scratchPad;
    QVTPrimaryAccount *scratchChecking = nullptr;
    // apply() hands this over to be written to: lines that were changed get their mark in it.
    QVTPendingImportDictionaryMap mapping;

private:
    // Shared by the pending() calls of one test. GoogleTest builds a new fixture for each test, so
    // accounts of an earlier scratch pad can't turn up in it.
    QVTImportCachedAccounts m_cache;
};

// A prefix match that ignores case, with %@ filled from the argument list: "SHOP" matches the
// payee "SHOP 1".
const QString kTitleRule = QStringLiteral("transaction.title BEGINSWITH[c] %@");

TEST_F(ImportRulesTest, RulesGiveTitleCategoryAndAnAgreeingAllowedType)
{
    rule(kTitleRule, {QStringLiteral("AMZN")}, memorized(QStringLiteral("Amazon"), QStringLiteral("Transfer"), {{fun, "5"}}));
    rule(kTitleRule, {QStringLiteral("UBER")}, memorized(QStringLiteral(" "), QStringLiteral("Deposit"), {{travel, "1"}}));
    // The signs count when the largest line is picked: 25.00 for Travel wins over 10.00, and also
    // over Food's -30, which is larger only in size.
    rule(kTitleRule, {QStringLiteral("HOTEL")},
         memorized(QStringLiteral("Hotel"), QStringLiteral("POS"), {{fun, "10.00"}, {travel, "25.00"}, {food, "-30"}}));
    openScratchPad();
    struct Case {
        const char *payee;
        const char *category;
        bool replace;
        // What the line should hold afterwards; an empty expectedCategory means that it has none.
        const char *title, *expectedCategory, *type;
    } cases[] = {
        {"AMZN Mktp", "", true, "Amazon", "Fun", "Transfer"},       // Transfer debits as a Withdrawal does
        {"UBER *TRIP", "", true, "UBER *TRIP", "Travel", "Withdrawal"}, // blank title; Deposit disagrees
        {"AMZN Mktp", "Food", false, "Amazon", "Food", "Transfer"},  // an imported category stays
        {"AMZN Mktp", "Food", true, "Amazon", "Fun", "Transfer"},
        {"HOTEL 42", "Food", true, "Hotel", "Travel", "POS"},        // the largest line of a split template
        {"Grocer", "", true, "Grocer", "", "Withdrawal"},
    };
    for (const Case &c : cases) {
        // Each case gets a new line of -12, a Withdrawal until a template changes it, and only
        // that line is passed to apply().
        QVTLineItem *line = pending(QString::fromLatin1(c.payee), "-12", QString::fromLatin1(c.category));
        apply({line}, c.replace);
        EXPECT_EQ(line->transaction()->title(), QString::fromLatin1(c.title)) << c.payee;
        EXPECT_EQ(categoryOf(line), QString::fromLatin1(c.expectedCategory)) << c.payee;
        EXPECT_EQ(typeOf(line), QString::fromLatin1(c.type)) << c.payee;
        // "Grocer" matches neither a rule nor a memorized title, so no mark is written, and the
        // missing value reads as false.
        EXPECT_EQ(mapping.value(line->uniqueID()).value(QString::fromLatin1(kQVTDidApplyTemplateToLineItemKey)).toBool(),
                  QByteArray(c.payee) != "Grocer")
            << c.payee;
    }
}

TEST_F(ImportRulesTest, ItemsNeedingSharesOrHoldingSecuritiesAreNeverChanged)
{
    // Both phases could reach these items: this rule matches anything, and the memorized "buy
    // acme" equals their title apart from case. If they stay unchanged, it is because they were
    // left out.
    rule(QStringLiteral("TRUEPREDICATE"), {}, memorized(QStringLiteral("Anything"), QStringLiteral("Deposit"), {{fun, "1"}}));
    memorized(QStringLiteral("buy acme"), QStringLiteral("Deposit"), {{fun, "1"}});
    openScratchPad();
    QVTPrimaryAccount *scratchBrokerage = scratchPad->primaryAccountForName(QStringLiteral("Brokerage"));
    // The two items are left out for different reasons: this one for its type, with no security
    // set, and the dividend for its security, with an ordinary Deposit type.
    QVTLineItem *buy = pending(QStringLiteral("BUY ACME"), "-100", {}, QStringLiteral("Buy"), scratchBrokerage);
    QVTSecurity *acme = scratchPad->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACME"),
                                                      scratchPad->currencyForCurrencyCode(QStringLiteral("USD")), nullptr);
    ASSERT_TRUE(acme);
    QVTLineItem *dividend = pending(QStringLiteral("BUY ACME"), "5", {}, QStringLiteral("Deposit"), scratchBrokerage);
    dividend->setSecurity(acme);
    // Makes sure that the security was really set; without it the dividend would be a plain
    // deposit and open to change.
    ASSERT_TRUE(dividend->security());
    apply({buy, dividend}, true);
    for (QVTLineItem *line : {buy, dividend}) {
        EXPECT_EQ(line->transaction()->title(), QStringLiteral("BUY ACME"));
        EXPECT_EQ(categoryOf(line), QString());
    }
    // Only the type of buy is checked. The dividend's Deposit is also the templates' type, so
    // comparing it would show nothing.
    EXPECT_EQ(typeOf(buy), QStringLiteral("Buy"));
}

TEST_F(ImportRulesTest, MemorizedPayeesTakeTheirCaseFillEmptyCategoriesAndOnlyAllowedTypes)
{
    // This test makes no rules, so whatever changes comes from the payee phase alone.
    memorized(QStringLiteral("corner cafe"), QStringLiteral("POS"), {{food, "4"}});
    memorized(QStringLiteral("BROKER"), QStringLiteral("Buy"), {{fun, "1"}}); // agrees with a Withdrawal in crediting
    openScratchPad();
    QVTLineItem *cafe = pending(QStringLiteral("CORNER CAFE"), "-4");
    QVTLineItem *categorised = pending(QStringLiteral("Corner Cafe"), "-4", QStringLiteral("Fun"));
    QVTLineItem *broker = pending(QStringLiteral("broker"), "-50");
    // Replacing is switched on, yet "Corner Cafe" keeps Fun: the flag bears on rules and not on
    // memorized payees.
    apply({cafe, categorised, broker}, true);
    EXPECT_EQ(titles({cafe, categorised, broker}),
              (QStringList{QStringLiteral("corner cafe"), QStringLiteral("corner cafe"), QStringLiteral("BROKER")}));
    EXPECT_EQ(categoryOf(cafe), QStringLiteral("Food"));
    EXPECT_EQ(categoryOf(categorised), QStringLiteral("Fun")); // never replaced by a payee
    EXPECT_EQ(typeOf(cafe), QStringLiteral("POS"));
    EXPECT_EQ(typeOf(broker), QStringLiteral("Withdrawal")); // a checking account has no Buy
}

TEST_F(ImportRulesTest, TemplateObjectsWithoutCounterpartLeaveTheFieldAlone)
{
    QVTTransactionTemplate *shop = memorized(QStringLiteral("Shop"), QStringLiteral("POS"), {{fun, "1"}});
    rule(kTitleRule, {QStringLiteral("SHOP")}, shop);
    openScratchPad();
    // A category the document made after the scratch pad, never saved.
    QVTCategory *unsaved = category(QStringLiteral("Gifts"));
    // The rule's template now points to a category that the scratch pad can't find. The title is
    // still applied, and the imported Travel stays even though replacing is on, so a failed lookup
    // must not clear the field.
    shop->orderedLineItems().first()->setAccount(unsaved);
    QVTLineItem *line = pending(QStringLiteral("SHOP 1"), "-9", QStringLiteral("Travel"));
    apply({line}, true);
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Shop"));
    EXPECT_EQ(categoryOf(line), QStringLiteral("Travel"));
}

TEST_F(ImportRulesTest, TieBreaksFollowTheOrderOfRulesAndPayees)
{
    // Rules sort by payee: "a…" before "b…".
    QVTImportMatchTemplate *first = rule(kTitleRule, {QStringLiteral("TAXI")},
                                         memorized(QStringLiteral("Cab"), QStringLiteral("POS"), {{travel, "1"}}));
    first->setPayee(QStringLiteral("a"));
    // Not by title: the first rule's title has replaced the imported one by then.
    QVTImportMatchTemplate *second = rule(QStringLiteral("account.uniqueID == %@"), {checking->uniqueID()},
                                          memorized(QStringLiteral("Taxi Co"), QStringLiteral("ATM"), {{fun, "1"}}));
    second->setPayee(QStringLiteral("b"));
    // Differs from the second rule's title only in case, so two memorized templates fit the title
    // that the rules leave behind.
    memorized(QStringLiteral("taxi co"), QStringLiteral("Check"), {{food, "1"}});
    openScratchPad();
    QVTLineItem *kept = pending(QStringLiteral("TAXI 7"), "-20");
    QVTLineItem *replaced = pending(QStringLiteral("TAXI 8"), "-20");
    // The first rule gives "Cab" and Travel, the second "Taxi Co" and offers Fun. Without
    // replacing, Travel is already set and stays; with it, Fun takes its place. The title moves on
    // to "Taxi Co" either way.
    apply({kept}, false);
    apply({replaced}, true);
    // The last rule's title, then the memorized payee's case and type: of
    // templates with equal titles, the last in title order.
    QVTTransactionTemplate *lastTaxi = nullptr;
    // There is no break, so the last match is kept. The test thus needs no assumption about which
    // of two titles equal but for case sorts last.
    for (QVTTransactionTemplate *t : templates()->orderedTransactionTemplates())
        if (t->title().compare(QStringLiteral("taxi co"), Qt::CaseInsensitive) == 0)
            lastTaxi = t;
    ASSERT_TRUE(lastTaxi);
    for (QVTLineItem *line : {kept, replaced}) {
        EXPECT_EQ(line->transaction()->title(), lastTaxi->title());
        EXPECT_EQ(typeOf(line), lastTaxi->transactionTypeID());
    }
    EXPECT_EQ(categoryOf(kept), QStringLiteral("Travel")); // the first rule that set one
    EXPECT_EQ(categoryOf(replaced), QStringLiteral("Fun")); // the last
}

TEST_F(ImportRulesTest, RulesThatWouldMatchEverythingAreSkipped)
{
    QVTTransactionTemplate *everything = memorized(QStringLiteral("Everything"), QStringLiteral("POS"), {{fun, "1"}});
    rule(QStringLiteral("transaction.title != %@"), {QString()}, everything);
    // The second half alone would match every item, as no account has the id "x". One comparison
    // with empty text anywhere in the predicate is enough to skip the whole rule.
    rule(QStringLiteral("transaction.title ==[c] %@ OR account.uniqueID != %@"), {QStringLiteral(""), QStringLiteral("x")},
         everything);
    // A rule can end up with a null predicate in two ways, and both are tried: inserted without
    // one here, and holding bytes that can't be read below.
    templates()->insertNewImportMatchTemplate(mirvo::Predicate())->setTransactionTemplate(everything);
    QVTImportMatchTemplate *damaged = templates()->insertNewImportMatchTemplate(mirvo::Predicate());
    damaged->setRulesData(QByteArray("not an archive"));
    damaged->setTransactionTemplate(everything);
    openScratchPad();
    const QVTImportRuleSet rules(templates());
    // Skipped rules still count and keep their index, so all four can be asked about.
    ASSERT_EQ(rules.ruleCount(), 4);
    for (qsizetype i = 0; i < rules.ruleCount(); ++i)
        EXPECT_TRUE(rules.isSkipped(i)) << i;
    QVTLineItem *line = pending(QStringLiteral("Grocer"), "-5");
    // The memorized title "Everything" doesn't equal "Grocer", so the payee phase has nothing to
    // add and any change would come from a rule.
    apply({line}, true);
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Grocer"));
    EXPECT_EQ(categoryOf(line), QString());
}

// The loops as written: rule by rule, item by item, every predicate
// evaluated on every pair; then template by template.
void applyStraight(QVTTransactionTemplateFeaturePackage *templates, const QList<QVTLineItem *> &items, bool replace)
{
    // Each rule reads a line as the rules before it left it. A new title can therefore make a
    // later rule match or miss, and the order of the list decides the result.
    for (QVTImportMatchTemplate *r : templates->orderedImportMatchTemplates()) {
        const mirvo::Predicate p = r->predicate();
        // These rules must be passed over here just as the rule set skips them, or the two ways
        // would differ for a reason other than hashing.
        if (p.isNull() || QVTImportRuleSet::comparesWithEmptyText(p))
            continue;
        for (QVTLineItem *l : items)
            if (QVTImportRuleSet::takesPart(*l) && p.evaluate(*l) && r->transactionTemplate())
                QVTImportRuleSet::applyRuleTemplate(*l, r->transactionTemplate(), replace);
    }
    // Starts only after the last rule, so payees are compared with the titles that the rules gave
    // and not with the imported ones.
    for (QVTTransactionTemplate *t : templates->orderedTransactionTemplates())
        for (QVTLineItem *l : items) {
            // Read anew for each pair, since an earlier template may have changed it. Without the
            // blank checks, an untitled item would equal every untitled template.
            const QString title = l->transaction()->title();
            if (QVTImportRuleSet::takesPart(*l) && !title.trimmed().isEmpty() && !t->title().trimmed().isEmpty()
                && mirvo::stringsEqual(title, t->title(), mirvo::FoldOption::CaseInsensitive))
                QVTImportRuleSet::applyPayeeTemplate(*l, t);
        }
}

TEST_F(ImportRulesTest, HashedRulesAnswerAsTheStraightLoopsOnRandomTables)
{
    // The fixed seed repeats the same tables on each run of a build, so a failing index can be
    // looked at again. Adding or moving a draw changes all that follow.
    QRandomGenerator random(77);
    // Several names differ only in case. "Straße" and "STRASSE" are equal only where ß folds to
    // ss, a place where a hash key and a direct comparison could disagree.
    const QStringList payees{QStringLiteral("Coffee"), QStringLiteral("COFFEE"), QStringLiteral("Straße"),
                             QStringLiteral("STRASSE"), QStringLiteral("Rent"), QStringLiteral("Gym"),
                             QStringLiteral("Gas Co"), QStringLiteral("gas co"), QStringLiteral("Bookshop")};
    const QStringList types{QStringLiteral("POS"), QStringLiteral("Deposit"), QStringLiteral("Transfer"),
                            QStringLiteral("Check"), QStringLiteral("Buy")};
    const QList<QVTAccount *> categories{food, fun, travel};
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    ASSERT_TRUE(save());
    for (int i = 0; i < 40; ++i) {
        // About one template in four has no title: its rule must leave the item's title alone, and
        // the payee phase must pass it over.
        const QString title = random.bounded(4) == 0 ? QString() : payees[random.bounded(payees.size())];
        QList<std::pair<QVTAccount *, const char *>> lines{{categories[random.bounded(3)], "1"}};
        if (random.bounded(3) == 0)
            lines.append({categories[random.bounded(3)], "2"});
        QVTTransactionTemplate *t = memorized(title, types[random.bounded(types.size())], lines);
        // About a third of the rules ask for Savings, where no item is put. They must not match,
        // however well the title fits.
        QVTPrimaryAccount *ruleAccount = random.bounded(3) == 0 ? savings : checking;
        const QString matched = payees[random.bounded(payees.size())];
        // About one rule in four is a prefix test, such as "Cof" from "Coffee"; the others are
        // equalities on title and account. Mixing them checks that the order of rules holds across
        // both kinds.
        QVTImportMatchTemplate *r = random.bounded(4) == 0
            ? rule(kTitleRule, {matched.left(3)}, t)
            : templates()->insertNewImportMatchTemplate(mirvo::Predicate::andPredicate(
                  {qvtfStringEqualsPredicateWithKey(QStringLiteral("transaction.title"), false, false, matched),
                   mirvo::Predicate::parse(QStringLiteral("account.uniqueID == %@"), {ruleAccount->uniqueID()})}));
        // Needed for the rules inserted directly; for those made by rule() it sets the same
        // template again.
        r->setTransactionTemplate(t);
        // Forty rules share five payees, so at least eight have the same one. Ties in the sort
        // order are certain, and both ways must settle them alike.
        r->setPayee(QString::number(random.bounded(5)));
    }
    ASSERT_TRUE(save());
    // Two scratch pads with the same items: one for each way.
    QList<QVTLineItem *> hashed, straight;
    // The items are drawn once and then inserted twice, so both scratch pads start out equal.
    QList<QVariantMap> items;
    for (int i = 0; i < 150; ++i) {
        QVariantMap m = item(dayAt(2024, 7, 1), payees[random.bounded(payees.size())], random.bounded(2) ? "-3" : "7",
                             random.bounded(3) == 0 ? QStringLiteral("Food") : QString());
        items.append(m);
    }
    // Applying rules changes the lines in place, so each way needs lines of its own.
    auto padA = package->makeScratchPadAccountsPackage(), padB = package->makeScratchPadAccountsPackage();
    // One cache for each pad: accounts remembered from one must not be used for items of the
    // other.
    QVTImportCachedAccounts cacheA, cacheB;
    for (const QVariantMap &m : items) {
        hashed.append(QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(
            *padA->primaryAccountForName(QStringLiteral("Checking")), m, cacheA));
        straight.append(QVTPrimaryAccountImport::insertNewTransactionFromImportDictionary(
            *padB->primaryAccountForName(QStringLiteral("Checking")), m, cacheB));
    }
    // Nothing is reset in between: the replacing pass starts from the titles and categories that
    // the first pass left, which the assertions have by then shown to be equal on both sides.
    for (const bool replace : {false, true}) {
        // The mapping is optional; with null the rules are applied and no marks are kept.
        QVTImportRuleSet(templates()).apply(hashed, replace, nullptr);
        applyStraight(templates(), straight, replace);
        for (qsizetype i = 0; i < items.size(); ++i) {
            ASSERT_EQ(hashed[i]->transaction()->title(), straight[i]->transaction()->title()) << i;
            ASSERT_EQ(categoryOf(hashed[i]), categoryOf(straight[i])) << i;
            ASSERT_EQ(typeOf(hashed[i]), typeOf(straight[i])) << i;
        }
    }
}

// A rule that names a transaction type matches the items of that type in a
// German run, however it names it: by the type's id (as rules keep it), by
// its English shown name (documents converted by earlier builds) or by its
// German one; an item of another type is left alone.
TEST_F(ImportRulesTest, ARuleNamingATypeMatchesItsItemsInGermanByIdOrShownName)
{
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(":/i18n/mirvo_de.qm")));
    // Installed before the types are read and the rules are made, so shown names are German
    // throughout. Qt doesn't take ownership, so german has to outlive its use.
    QCoreApplication::installTranslator(&german);
    const QList<QVTTransactionType *> types = package->orderedCashTransactionTypes();
    // With an empty list the loops below would pass without checking anything.
    ASSERT_FALSE(types.isEmpty());
    // One way of naming a type: the key path to compare, and the text that a given type should
    // have there.
    struct Form {
        const char *name;
        const char *keyPath;
        std::function<QString(const QVTTransactionType &)> value;
    };
    const QList<Form> forms = {
        {"id", "transaction.transactionType.name", [](const QVTTransactionType &t) { return t.identifier(); }},
        {"english", "transaction.transactionType.localizedName", [](const QVTTransactionType &t) { return t.identifier(); }},
        {"german", "transaction.transactionType.localizedName",
         [&german](const QVTTransactionType &t) {
             // translate() returns an empty string when it has no entry. The identifier then
             // serves as the shown name, so such a type is tested with the same text as in the
             // English form.
             const QString translated = german.translate("Localizable", t.identifier().toUtf8().constData());
             return translated.isEmpty() ? t.identifier() : translated;
         }},
    };
    for (const QVTTransactionType *type : types)
        for (const Form &form : forms)
            rule(QStringLiteral("transaction.title == %@ AND %K == %@"),
                 {QStringLiteral("%1 %2").arg(QLatin1String(form.name), type->identifier()),
                  QString::fromLatin1(form.keyPath), form.value(*type)},
                 memorized(QStringLiteral("Matched %1 %2").arg(QLatin1String(form.name), type->identifier()),
                           type->identifier(), {{fun, "1"}}));
    openScratchPad();
    for (const QVTTransactionType *type : types) {
        // Any type other than the one tested will do: Check, or Deposit when Check itself is
        // tested.
        const QString other = type->identifier() == QLatin1String("Check") ? QStringLiteral("Deposit") : QStringLiteral("Check");
        for (const Form &form : forms) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(form.name), type->identifier()).toStdString());
            const QString payee = QStringLiteral("%1 %2").arg(QLatin1String(form.name), type->identifier());
            // The two items have the same payee and amount, so the type alone decides which of
            // them the rule matches.
            QVTLineItem *same = pending(payee, "-12", {}, type->identifier());
            QVTLineItem *different = pending(payee, "-12", {}, other);
            // Confirms that the importer kept the types asked for; otherwise the results after
            // apply() would say nothing about the rule.
            ASSERT_EQ(typeOf(same), type->identifier());
            ASSERT_EQ(typeOf(different), other);
            apply({same, different}, true);
            EXPECT_EQ(same->transaction()->title(), QStringLiteral("Matched ") + payee);
            EXPECT_EQ(different->transaction()->title(), payee);
        }
        // A rule of an earlier version's document is converted to the id.
        EXPECT_EQ(qvtFixedUpImportRulePredicate(package.get(),
                                                mirvo::Predicate::parse(QStringLiteral("Type == %@"), {type->identifier()})),
                  mirvo::Predicate::parse(QStringLiteral("transaction.transactionType.name == %@"), {type->identifier()}));
    }
    // Later tests in the same process expect untranslated names. If a failed ASSERT returns early,
    // the translator's destructor takes it out instead.
    QCoreApplication::removeTranslator(&german);
}

} // namespace
