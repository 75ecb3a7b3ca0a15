#pragma once

#include <QObject>
#include <QStringList>

class AppController;
class QVTSingleInstance;

// The running application as a person starts it: the delegate with its
// menus, every feature the document windows offer, the hand-over of files
// from later launches and the quit when the last document closes. main()
// builds it, and so does every test that walks the windows, so both run
// the same program.
class MirvoApplication : public QObject
{
    Q_OBJECT

public:
    // The names the desktop, the settings and the windows' titles use, and
    // the user's language; before any window or setting is made.
    static void setIdentity();
    // The files among the command line's arguments (options dropped).
    static QStringList filesFromArguments(const QStringList &arguments);

    // Registers the defaults and the features, wires the delegate to the
    // instance's hand-overs, and launches with `files` once the event loop
    // turns.
    MirvoApplication(QVTSingleInstance &instance, const QStringList &files);
    // The end of the process: no balance calculation outlives it, closed
    // documents go on this thread, then the delegate.
    ~MirvoApplication() override;

    AppController *controller() const { return m_controller; }

private:
    AppController *m_controller;
};
