#include <benchmark/benchmark.h>

#include "engine/di/Container.h"

namespace {

struct IService {
    virtual ~IService() = default;
    virtual int Value() const = 0;
};
struct Service : IService {
    int Value() const override { return 1; }
};

// A bound single instance, looked up by interface: the common per-object
// injection cost (components of an instantiated template resolve several).
void BM_ResolveSingle(benchmark::State& state) {
    Engine::DI::Container container("App");
    for (int i = 0; i < 40; ++i) container.Bind<int>().WithId("filler" + std::to_string(i)).FromValue(i);
    container.BindInterfacesAndSelfTo<Service, IService>().AsSingle();
    container.Build(nullptr);
    for (auto _ : state) {
        auto service = container.Resolve<IService>();
        benchmark::DoNotOptimize(service.get());
    }
}
BENCHMARK(BM_ResolveSingle);

// The same lookup from a level scope two containers below the binding.
void BM_ResolveSingleFromSubContainer(benchmark::State& state) {
    Engine::DI::Container app("App");
    app.BindInterfacesAndSelfTo<Service, IService>().AsSingle();
    auto module = app.CreateSubContainer("Module");
    auto level = module->CreateSubContainer("Level");
    for (auto _ : state) {
        auto service = level->Resolve<IService>();
        benchmark::DoNotOptimize(service.get());
    }
}
BENCHMARK(BM_ResolveSingleFromSubContainer);

}  // namespace

BENCHMARK_MAIN();
