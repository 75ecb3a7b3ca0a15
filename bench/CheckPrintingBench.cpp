// Check printing: amounts in words, check content against a large address
// book, checks stacked onto pages, checks printed to PDF, and one drag step
// of the editor with its three checks redrawn.
#include "CheckLayout.h"
#include "MultiplePageCheckLayout.h"
#include "QVTAddressBook.h"
#include "QVTCheckPagePainter.h"
#include "QVTCheckPrintingSetup.h"
#include "QVTLineItemCheckPrinting.h"
#include "WrittenValues.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"

#include "locale/Locale.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

void BM_AmountsInWords1M(benchmark::State &state)
{
    // A spread of amounts: cents to millions.
    std::vector<mirvo::Decimal> amounts;
    amounts.reserve(1000);
    // The number is in hundredths: i = 0 gives 0.01, i = 1 gives 79.20 and i = 999 gives 79110.82.
    // The amounts are made before the loop, so only their wording is timed.
    for (int i = 0; i < 1000; ++i)
        amounts.push_back(mirvo::Decimal::fromParts((unsigned __int128)(i * 7919 % 100000000 + 1), -2, false));
    // 1000 rounds over 1000 amounts make a million per iteration, so one millisecond in the result
    // stands for one nanosecond per amount.
    for (auto _ : state)
        for (int round = 0; round < 1000; ++round)
            for (const mirvo::Decimal &amount : amounts)
                benchmark::DoNotOptimize(WrittenValues::writtenStringFromValue(amount));
}
BENCHMARK(BM_AmountsInWords1M)->Unit(benchmark::kMillisecond);

// Builds the address book text. Last name, company and UID carry the card's number, while first
// names repeat after 97 cards: card 100 is First3 Last100 of Company 100.
QString vcards(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nUID:c-%1\nN:Last%1;First%2;;;\nORG:Company %1\n"
                               "ADR;TYPE=work:;;%1 Main St;Town;VT;05%1;\nEND:VCARD\n")
                    .arg(i)
                    .arg(i % 97);
    return text;
}

// A document in a temporary folder with one checking account and 1000 line items to print as
// checks.
struct Book
{
    Book()
    {
        package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        // The feature packages are added before the document is written and before anything is
        // inserted into it.
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            package->addFeaturePackage(feature);
        package->writeToURL(dir.filePath(QStringLiteral("Bench")), nullptr);
        QVTCurrency *usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                      QStringLiteral("$"), nullptr);
        QVTPrimaryAccount *checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, nullptr);
        checking->setBankAccountNumber(QStringLiteral("123456789"));
        checking->setBankRoutingNumber(QStringLiteral("011000015"));
        // This is the organisation of card 4000, so the bank too has an entry among the 5000 cards
        // of the content benchmark.
        checking->setBankName(QStringLiteral("Company 4000"));
        for (int i = 0; i < 1000; ++i) {
            // The dates run through 2026 and start again on 1 January after 365 items.
            QVTLineItem *item = QVTTransaction::insertNewTransactionWithPrimaryAcccount(
                checking, QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime(12, 0), QTimeZone::utc()),
                package->managedObjectContext());
            // Half the payees are people of the book, a quarter companies, a quarter nobody.
            item->transaction()->setTitle(i % 4 == 3 ? QStringLiteral("Nobody Known %1").arg(i)
                                          : i % 4 == 2 ? QStringLiteral("Company %1").arg(i * 3)
                                                       : QStringLiteral("First%1 Last%2").arg(i % 97).arg(i * 5));
            // Check numbers run from 1000 to 1999, so no two items share one.
            item->transaction()->setCheckNumber(1000 + i);
            // The amounts run from 0.99 to 10120.86, with the sign flag set as for money that
            // leaves the account.
            item->setAccountAmount(mirvo::Decimal::fromParts((unsigned __int128)(i * 1013 + 99), -2, true));
            items.append(item);
        }
    }
    // Declared before the package, so it is destroyed after it: the folder is removed once the
    // document in it has been let go.
    QTemporaryDir dir;
    std::shared_ptr<QVTAccountsPackage> package;
    // Plain pointers to objects of the package's context, usable only while the package lives.
    QList<QVTLineItem *> items;
};

Book &book()
{
    static Book shared;
    return shared;
}

void BM_Content1000LineItems5000Cards(benchmark::State &state)
{
    // The cards are read once before the loop, so the time covers the lookups and the content of
    // the checks but not the parsing.
    const QVTAddressBook addressBook = QVTAddressBook::fromText(vcards(5000), QStringLiteral("c-1"));
    const QList<QVTLineItem *> &items = book().items;
    for (auto _ : state)
        for (QVTLineItem *item : items)
            benchmark::DoNotOptimize(checkPrintingInfo(item, addressBook));
}
BENCHMARK(BM_Content1000LineItems5000Cards)->Unit(benchmark::kMillisecond);

void BM_Stack1000Checks(benchmark::State &state)
{
    MultiplePageCheckLayout pages;
    std::vector<QRectF> frames(1000);
    // The callback notes the frame given to each check. The vector has its full size of 1000 from
    // the start, so every index from 0 to 999 has a place.
    pages.setChecks(1000, [&frames](qsizetype index, const QRectF &frame) { frames[size_t(index)] = frame; });
    for (auto _ : state) {
        pages.updateCheckViewFramesToFitPages();
        benchmark::DoNotOptimize(frames.back());
    }
}
BENCHMARK(BM_Stack1000Checks)->Unit(benchmark::kMicrosecond);

// One custom layout is read from an editor before the loop and given to a new setup each round, so
// every round lays out and writes the same 1000 checks.
void BM_Print1000ChecksToPDF(benchmark::State &state)
{
    QVTCheckPrintingSetup editor;
    editor.setCheckStyle(CheckLayout::Custom);
    const QVariantMap layout = editor.checkLayoutInfo();
    // An empty address book keeps the search for payees out of this figure;
    // BM_Content1000LineItems5000Cards measures that.
    const QVTAddressBook none;
    QTemporaryDir dir;
    for (auto _ : state) {
        QVTCheckPrintingSetup setup;
        QVTCheckPrintJob::layOut(setup, book().items, layout, none);
        mirvo::Error error;
        if (!qvtWriteCheckPDF(dir.filePath(QStringLiteral("checks.pdf")), setup, &error))
            state.SkipWithError("the PDF cannot be written");
    }
}
BENCHMARK(BM_Print1000ChecksToPDF)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DragStepRedrawsThreeChecks(benchmark::State &state)
{
    QVTCheckPrintingSetup setup;
    CheckLayout *first = setup.firstCheckView();
    QImage screen(612, 756, QImage::Format_ARGB32_Premultiplied);
    Graphic *memo = first->graphicWithIdentifier(QStringLiteral("memo"));
    // The drag is begun once here and ended by mouseUp after the loop, so an iteration holds just
    // one move and the redraw.
    first->mouseDown(memo->bounds().center(), false);
    double step = 1;
    for (auto _ : state) {
        // The sign flips before each move, so the memo field swings to and fro around its place
        // instead of wandering off the check.
        step = -step;
        first->mouseDragged(memo->bounds().center() + QPointF(step, step));
        QPainter painter(&screen);
        for (const auto &check : setup.checkViews()) {
            // Each check is painted in its own coordinates, moved to its frame. Without save and
            // restore the offsets would add up, and the second check would be shifted by the first
            // one's as well.
            painter.save();
            painter.translate(check->frame().topLeft());
            check->paint(painter, check->bounds(), true);
            painter.restore();
        }
    }
    first->mouseUp();
}
BENCHMARK(BM_DragStepRedrawsThreeChecks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform when it is made. Without
    // a choice by the caller it runs with no display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // A fixed locale keeps the formats, and so the work measured, the same on every machine.
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
