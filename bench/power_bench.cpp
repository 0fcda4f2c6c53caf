// Passes per second of the multiplication loop: every build of the program's
// loop against the same loop built plainly at -O2, in one binary and one run.

#include "plain_loop.hpp"
#include "power.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

namespace {

using compute_fn = std::int32_t (*)(std::int32_t, std::int32_t);

// The number of multiplications the loop makes for an exponent.
std::int64_t passes(std::int32_t exponent) {
    if (exponent == std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return exponent >= 2 ? exponent - 1 : 0;
}

void run(benchmark::State& state, compute_fn compute) {
    const auto exponent = static_cast<std::int32_t>(state.range(0));
    std::int32_t base = 3;
    for (auto _ : state) {
        // The base is opaque to the compiler, so no call can be folded.
        benchmark::DoNotOptimize(base);
        benchmark::DoNotOptimize(compute(base, exponent));
    }
    state.counters["passes/s"] = benchmark::Counter(
        static_cast<double>(passes(exponent) * state.iterations()), benchmark::Counter::kIsRate);
}

// Small exponents, where the call and the tail of the loop weigh.
void small_exponents(benchmark::internal::Benchmark* b) {
    for (const std::int64_t e : {4, 31, 1000, 1000000}) {
        b->Arg(e);
    }
}

// The largest case, 2147483647 passes: a few runs say enough.
void largest_exponent(benchmark::internal::Benchmark* b) {
    b->Arg(std::numeric_limits<std::int32_t>::min())->Iterations(3)->Unit(benchmark::kMillisecond);
}

void register_build(const char* name, compute_fn compute) {
    benchmark::RegisterBenchmark(name, run, compute)->Apply(small_exponents);
    benchmark::RegisterBenchmark(name, run, compute)->Apply(largest_exponent);
}

void register_all() {
    register_build("plain_o2", power_plain_o2);
    for (const power_build& build : power_builds()) {
        if (build.runs_here) {
            register_build(build.name, build.compute);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
