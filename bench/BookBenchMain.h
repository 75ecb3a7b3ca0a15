#pragma once
// The main of a benchmark program over the household book: the application
// object the model's event loop needs (a QApplication for widgets), and the
// book made (by `prepare`) before the first benchmark, so that no figure
// times its making.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

template <typename Application = QCoreApplication, typename Prepare>
int runBookBenchmarks(int argc, char **argv, Prepare prepare)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
