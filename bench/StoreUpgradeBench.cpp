// Opening the 100,000-transaction household book with a model one version
// later (one new entity, one new attribute of line items): the upgrade
// copies the store, adds to the copy and swaps it in. Beside it, what the
// copy alone costs (SQLite's backup of the same file, the floor) and a
// plain open of a store of the current model.
#include "BookBenchMain.h"
#include "BookGenerator.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "store/EntityDescription.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

using namespace mirvo;

namespace {

// The folder is made on the first call and kept for the whole process. The directory object
// removes it, with anything left inside, when static objects are destroyed.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString bookStore()
{
    return QDir(sharedBenchBookPath()).filePath(QString::fromLatin1(kQVTAccountsDataFileName));
}

// The accounts model as declared, and more: the next version of it.
std::shared_ptr<const ObjectModel> nextModel()
{
    // The initializer runs once, so later calls get the same finalized model, and the cost of
    // building it falls on the first caller alone. BM_BookOpenWithUpgrade makes that call while
    // its clock is paused.
    static const std::shared_ptr<const ObjectModel> model = [] {
        const auto current = qvtAccountsObjectModel();
        auto next = std::make_shared<ObjectModel>();
        next->setVersionName(current->versionName());
        // The version name stays the same; the link between the two models is this list, which
        // holds the current model's identifier as an earlier version. It has to be the identifier
        // of the model that wrote the book.
        next->setEarlierVersionIdentifiers({current->versionIdentifier()});
        for (const auto &e : current->entities()) {
            EntityDescription &copy = next->addEntity(e->name());
            copy.setParent(e->parentName()).setAbstract(e->isAbstract());
            for (const QStringList &index : e->indexes())
                copy.addIndex(index);
            for (const PropertyDescription *p : e->properties()) {
                // An entity's property list can hold properties declared by another entity, such
                // as its parent. Only its own are copied here, otherwise an inherited one would be
                // declared a second time beside the parent link set above.
                if (p->entity() != e.get())
                    continue;
                if (p->isAttribute()) {
                    copy.addAttribute(p->name(), p->attributeType())
                        .setOptional(p->isOptional())
                        .setDefaultValue(p->defaultValue())
                        .setIndexed(p->isIndexed())
                        .setTransient(p->isTransient());
                } else {
                    // Destination and inverse go in by name, not by pointer, so the new model
                    // holds no descriptions of the old one and a relationship can name an entity
                    // that this loop has not added yet.
                    copy.addRelationship(p->name(), p->destinationEntity()->name(),
                                         p->inverseRelationship() ? p->inverseRelationship()->name() : QString(),
                                         p->isToMany())
                        .setOptional(p->isOptional())
                        .setOrdered(p->isOrdered())
                        .setDeleteRule(p->deleteRule())
                        .setMirroredKeys(p->mirroredKeys());
                }
            }
            if (e->name() == QLatin1String("LineItem"))
                copy.addAttribute(QStringLiteral("reportTag"), AttributeType::String);
        }
        auto &report = next->addEntity(QStringLiteral("SavedReport"));
        report.addAttribute(QStringLiteral("name"), AttributeType::String);
        report.addAttribute(QStringLiteral("definition"), AttributeType::Binary);
        Error error;
        // A model that does not finalize ends the process here, so no benchmark runs against a
        // half-built one.
        if (!next->finalize(&error))
            qFatal("the next model does not finalize: %s", qPrintable(error.localizedDescription()));
        return next;
    }();
    return model;
}

QString copyOfStore()
{
    // The counter gives each call a folder of its own: copy1, copy2 and so on. QFile::copy does
    // not overwrite an existing file, and an upgraded store must not serve as the next run's
    // input.
    static int copies = 0;
    const QString folder = scratch().filePath(QStringLiteral("copy%1").arg(++copies));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QString::fromLatin1(kQVTAccountsDataFileName));
    QFile::copy(bookStore(), target);
    return target;
}

void BM_BookOpenWithUpgrade(benchmark::State &state)
{
    for (auto _ : state) {
        // Copying the book and building the coordinator stay off the clock, so the time covers the
        // open with its upgrade and the check after it.
        state.PauseTiming();
        const QString store = copyOfStore();
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(nextModel());
        state.ResumeTiming();
        // A successful open is not enough: without a version it upgraded from, the run would have
        // timed a plain open under this name.
        if (!coordinator->addPersistentStore(store, nullptr) || coordinator->upgradedFromVersionIdentifier().isEmpty())
            state.SkipWithError("the book did not upgrade");
        state.PauseTiming();
        // The coordinator is let go before the folder under its store is deleted.
        coordinator.reset();
        QDir(QFileInfo(store).path()).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BookOpenWithUpgrade)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: a consistent copy of the same file through SQLite's backup.
void BM_BookStoreBackup(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString store = copyOfStore();
        const QString target = store + QStringLiteral(".copy");
        state.ResumeTiming();
        sqlite3 *source = nullptr, *destination = nullptr;
        // Opening and closing both connections is timed along with the copy. Each toUtf8()
        // temporary lives until its call returns, which is long enough for the path pointer.
        sqlite3_open_v2(store.toUtf8().constData(), &source, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_open_v2(target.toUtf8().constData(), &destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_backup *backup = sqlite3_backup_init(destination, "main", source, "main");
        // A page count of -1 copies all remaining pages in one step, so a full copy reports
        // SQLITE_DONE; SQLITE_OK would mean that pages are left.
        if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE)
            state.SkipWithError("the backup failed");
        // The backup is finished before either connection is closed, because SQLite refuses to
        // close a connection with an unfinished backup. Finishing a null backup does nothing.
        sqlite3_backup_finish(backup);
        sqlite3_close(destination);
        sqlite3_close(source);
        state.PauseTiming();
        QDir(QFileInfo(store).path()).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BookStoreBackup)->Unit(benchmark::kMillisecond)->Iterations(10);

// A store of the current model: read, checked, no upgrade.
void BM_BookStorePlainOpen(benchmark::State &state)
{
    for (auto _ : state) {
        // This opens the shared book itself, not a copy, as the model matches and no upgrade is
        // due. Building the coordinator is timed here, unlike in the upgrade benchmark.
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(qvtAccountsObjectModel());
        if (!coordinator->addPersistentStore(bookStore(), nullptr))
            state.SkipWithError("the book did not open");
        state.PauseTiming();
        coordinator.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BookStorePlainOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // The callback drops the path and calls only for the function's effect. BM_BookStorePlainOpen
    // calls the same function with its clock running, where any first-time work would count.
    return runBookBenchmarks(argc, argv, [] { sharedBenchBookPath(); });
}
