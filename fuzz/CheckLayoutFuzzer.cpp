// A stored check layout is document input: whatever its bytes, reading it
// gives a layout or none with a reason, never a crash; and a layout that
// reads applies to a check and prints on its pages.
#include "CheckLayout.h"
#include "CheckLayoutArchive.h"
#include "QVTCheckPrintingSetup.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "check_layout_fuzzer";
    static char *argv[] = {name, nullptr};
    // Fonts need the application. It is never destroyed: at exit Qt's
    // thread storage is gone before a static's destructor would run, and
    // the font cache it tears down lives there.
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    mirvo::Error error;
    const std::optional<QVariantMap> layout = QVTCheckLayoutArchive::unarchive(bytes, &error);
    if (!layout) {
        if (error.isNull() && !bytes.isEmpty())
            __builtin_trap(); // refused without a reason
        return 0;
    }
    QVTCheckPrintingSetup setup;
    setup.printChecks({QVariantMap{{QStringLiteral("payee"), QStringLiteral("Payee")}}}, layout);
    QImage page(64, 64, QImage::Format_ARGB32);
    QPainter painter(&page);
    painter.scale(0.1, 0.1);
    for (const auto &check : setup.checkViews())
        check->paint(painter, check->bounds(), false);
    return 0;
}
