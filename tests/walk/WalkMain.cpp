// The walk's entry: each process gets a fresh home, no session bus and an
// off-screen display, then the application's own identity, as a person's
// first start on a new account would.

#include "MirvoApplication.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A later life of the same person (the session road) is handed the
    // earlier life's home.
    QTemporaryDir fresh;
    const QByteArray home = qEnvironmentVariableIsSet("MIRVO_WALK_HOME") ? qgetenv("MIRVO_WALK_HOME")
                                                                          : QFile::encodeName(fresh.path());
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QDir().mkpath(QFile::decodeName(home + "/Documents"));

    QApplication app(argc, argv);
    MirvoApplication::setIdentity();
    return RUN_ALL_TESTS();
}
