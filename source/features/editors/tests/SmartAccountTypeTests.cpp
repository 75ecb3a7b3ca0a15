// A smart account that names a transaction type, made in its window in
// German: for every type of a new document the Type row shows the type's
// German name, the saved search holds the type's id, and the account
// gathers the line items of that type. No translated name is ever looked
// up as an id.

#include "EditorTestSupport.h"

#include "QVTSmartAccountEditorWindowController.h"

#include "localization/QVTApplicationTranslator.h"
#include "ruleeditor/QVTMRuleEditor.h"
#include "ruleeditor/QVTMRuleEditorRowView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace smartaccounttypes {

// The German of every English text the code looks up, read from the
// shipped catalogue itself.
QHash<QString, QString> germanCatalogue()
{
    QHash<QString, QString> texts;
    QFile file(QStringLiteral(MIRVO_TRANSLATIONS_DIR "/mirvo_de.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation") && context == QLatin1String("Localizable"))
            texts.insert(source, xml.readElementText());
    }
    return texts;
}

QStringList &warnings()
{
    static QStringList logged;
    return logged;
}

QtMessageHandler previous = nullptr;

void keepWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        warnings().append(message);
    if (previous)
        previous(type, context, message);
}

// The comparisons of a predicate on the type's stored key path.
QList<mirvo::Predicate> typeComparisons(const mirvo::Predicate &predicate)
{
    if (predicate.kind() == mirvo::Predicate::Kind::Compound) {
        QList<mirvo::Predicate> found;
        for (const mirvo::Predicate &member : predicate.subpredicates())
            found += typeComparisons(member);
        return found;
    }
    if (predicate.kind() == mirvo::Predicate::Kind::Comparison
        && predicate.leftExpression().keyPath().startsWith(QLatin1String("transaction.transactionType.")))
        return {predicate};
    return {};
}

class SmartAccountTypesInGerman : public EditorDocumentTest
{
protected:
    void SetUp() override
    {
        translator = QVTApplicationTranslator::translatorForLanguages({QStringLiteral("de-DE")});
        ASSERT_TRUE(translator);
        QCoreApplication::installTranslator(translator.get());
        warnings().clear();
        previous = qInstallMessageHandler(keepWarning);
        EditorDocumentTest::SetUp();
    }

    void TearDown() override
    {
        EditorDocumentTest::TearDown();
        qInstallMessageHandler(previous);
        QCoreApplication::removeTranslator(translator.get());
    }

    std::unique_ptr<QTranslator> translator;
};

TEST_F(SmartAccountTypesInGerman, EveryTypeShowsItsGermanNameStoresItsIdAndGathersItsLineItems)
{
    const QHash<QString, QString> german = germanCatalogue();
    ASSERT_FALSE(german.isEmpty());
    mirvo::Error error;
    const QList<QVTTransactionType *> types =
        QVTTransactionType::transactionTypesMatchingPredicate(mirvo::Predicate(), package->managedObjectContext());
    QStringList ids;
    for (const QVTTransactionType *type : types)
        ids << type->identifier();
    for (const QString &known : QVTTransactionType::knownIdentifiers())
        EXPECT_TRUE(ids.contains(known)) << known.toStdString() << " is a type of a new document";

    // One transaction of each type, its payee the type's id.
    QHash<QString, QVTLineItem *> lineOfType;
    for (QVTTransactionType *type : types) {
        QVTLineItem *line = checking->insertNewTransaction(QDateTime(QDate(2026, 3, 2), QTime(12, 0)));
        ASSERT_TRUE(line);
        line->transaction()->setTitle(type->identifier());
        line->transaction()->setTransactionType(type);
        line->setAccountAmount(D("-12.50"));
        lineOfType.insert(type->identifier(), line);
    }
    // The window opens on a stored search of the type by its id.
    smart->setLineItemPredicate(mirvo::Predicate::andPredicate(
        {P("transaction.transactionType.name == %@", {QStringLiteral("Deposit")})}));
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

    for (const QString &id : ids) {
        SCOPED_TRACE(id.toStdString());
        const QString shown = german.value(id);
        ASSERT_FALSE(shown.isEmpty()) << "the catalogue has the type's German";
        QVTSmartAccountEditorWindowController editor(package->shared_from_this());
        editor.setSmartAccount(smart);
        editor.setDelegate(&delegate);
        editor.showAccountEditorForWindow(mainWindow.get(), QPointF(180, 120));
        const QList<QVTMRuleEditorRowView *> rows = editor.predicateEditor()->rowViews();
        ASSERT_EQ(rows.size(), 2);
        QComboBox *names = rows.at(1)->popup(2);
        ASSERT_TRUE(names);
        EXPECT_EQ(rows.at(1)->popup(0)->currentText(), german.value(QStringLiteral("Type")));
        const int item = names->findText(shown);
        ASSERT_GE(item, 0) << "the Type row offers " << shown.toStdString();
        if (id != shown)
            EXPECT_LT(names->findText(id), 0) << "no type shows its id";
        // Chosen by keys, as a person does: the first item, then down to it.
        names->setFocus();
        QTest::keyClick(names, Qt::Key_Home);
        for (int step = 0; step < item; ++step)
            QTest::keyClick(names, Qt::Key_Down);
        ASSERT_EQ(names->currentText(), shown);
        QTest::mouseClick(editor.window()->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);

        const QList<mirvo::Predicate> stored = typeComparisons(smart->lineItemPredicate());
        ASSERT_EQ(stored.size(), 1) << smart->lineItemPredicate().predicateFormat().toStdString();
        EXPECT_EQ(stored.first().leftExpression().keyPath(), QStringLiteral("transaction.transactionType.name"));
        EXPECT_EQ(stored.first().rightExpression().constantValue().toString(), id);
        EXPECT_EQ(smart->orderedLineItems(), QList<QVTLineItem *>{lineOfType.value(id)});
    }
    // The document as saved searches by ids too.
    auto reopened = reopen();
    auto *stored = dynamic_cast<QVTSmartAccount *>(reopened->primaryAccountForId(smart->uniqueID()));
    ASSERT_TRUE(stored);
    ASSERT_EQ(typeComparisons(stored->lineItemPredicate()).size(), 1);
    EXPECT_EQ(typeComparisons(stored->lineItemPredicate()).first().rightExpression().constantValue().toString(), ids.last());

    QStringList misses;
    for (const QString &warning : warnings())
        if (warning.contains(QStringLiteral("No transaction type with id")))
            misses << warning;
    EXPECT_TRUE(misses.isEmpty()) << misses.join(QLatin1Char('\n')).toStdString();
}

} // namespace smartaccounttypes
