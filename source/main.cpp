// The process entry: one Mirvo per session; the first process runs the
// application, later ones hand their files to it.

#include "MirvoApplication.h"
#include "QVTSingleInstance.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MirvoApplication::setIdentity();
    const QStringList files = MirvoApplication::filesFromArguments(QCoreApplication::arguments());

    QVTSingleInstance instance;
    if (instance.registerOrForward(files) == QVTSingleInstance::Role::Forwarded)
        return 0;

    MirvoApplication mirvo(instance, files);
    return app.exec();
}
