// mirvo-probe: drives Mirvo's components from JSON lines on standard input.
//
//   mirvo-probe               answer one JSON request per input line
//   mirvo-probe --self-check  answer a few built-in requests and report
//   mirvo-probe --list        print the operations it knows

#include "ProbeRegistry.h"
#include "QVTAccountViewControllerStateData.h"
#include "QVTCashFlowReportTypes.h"
#include "QVTMainWindowSettings.h"
#include "QVTTransactionTemplateViewSettings.h"
#include "base/QVTFAssertionHandler.h"

#include <QGuiApplication>

#include <cstdio>
#include <iostream>
#include <string>

static int runSelfCheck()
{
    // One request per area; each must answer ok.
    const char *requests[] = {
        R"({"op":"decimal","fn":"add","a":"0.1","b":"0.2"})",
        R"({"op":"amount.parse","text":"$1,234.56"})",
        R"({"op":"expr.eval","text":"2+3*4","locale":"en_US"})",
        R"({"op":"calendar","fn":"roundDown","date":"2006-03-15T10:30:00Z","interval":0,"timeZone":"UTC","firstWeekday":1})",
        R"({"op":"csv.rows","text":"a,\"b,c\"\n"})",
    };
    int failures = 0;
    for (const char *request : requests) {
        const QByteArray answer = ProbeRegistry::instance().answer(QByteArray(request));
        const bool ok = answer.startsWith("{\"ok\":true");
        failures += ok ? 0 : 1;
        std::printf("%s %s\n  -> %s\n", ok ? "PASS" : "FAIL", request, answer.constData());
    }
    std::printf("mirvo-probe self-check: %d passed, %d failed\n", int(std::size(requests)) - failures, failures);
    return failures == 0 ? 0 : 1;
}

int main(int argc, char **argv)
{
    // A GUI application without a screen, so ops can measure text with the
    // real fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QVTFAssertionHandler::installNonInteractivePresenter();
    qvtRegisterCashFlowReportTypes();
    // The classes the application keeps in a document's window settings,
    // so every document it writes opens here too.
    QVTMainWindowSettings::registerArchiveClass();
    QVTAccountViewControllerStateData::registerArchiveClass();
    QVTTransactionTemplateViewSettings::registerArchiveClass();
    const QStringList arguments = app.arguments();
    if (arguments.contains(QStringLiteral("--self-check")))
        return runSelfCheck();
    if (arguments.contains(QStringLiteral("--list"))) {
        for (const QString &op : ProbeRegistry::instance().operations())
            std::printf("%s\n", qPrintable(op));
        return 0;
    }

    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        const QByteArray answer = ProbeRegistry::instance().answer(QByteArray::fromStdString(line));
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}
