#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

// Runs the registered benchmarks inside an offscreen Qt application (QGuiApplication or QApplication).
template <class Application> int runOffscreenBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
