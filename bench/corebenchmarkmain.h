// The entry of benchmarks that need Qt's core application object only (no
// widgets), then Google Benchmark. Included once, by the benchmark's own
// source.
#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
