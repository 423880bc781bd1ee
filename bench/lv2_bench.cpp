// The LV2 plug-ins under lilv with streaming inputs: what the adapter adds to a module's routine (copying
// ports in and out, watching inputs, splitting runs). Runs of 1024 samples, the plug-in told a maximum
// block of 1024; time_per_sample is the run's CPU time over its length (seconds, printed with a prefix).
#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t runLength = 1024;

struct UriMap {
    std::map<std::string, LV2_URID> ids;
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& ids = static_cast<UriMap*>(handle)->ids;
        const auto found = ids.find(uri);
        if (found != ids.end()) return found->second;
        const auto id = static_cast<LV2_URID>(ids.size() + 1);
        ids[uri] = id;
        return id;
    }
};

// One instance with every port connected: audio and CV inputs streaming noise (or the given signal),
// controls at the values given, atom ports empty.
class Lv2Run {
public:
    Lv2Run(const char* uri, const std::map<std::string, float>& controls) {
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* node = lilv_new_uri(world_, uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
        lilv_node_free(node);
        if (plugin == nullptr) return;
        map_ = {&uris_, &UriMap::map};
        block_ = static_cast<int32_t>(runLength);
        options_ = {{LV2_OPTIONS_INSTANCE, 0, UriMap::map(&uris_, LV2_BUF_SIZE__maxBlockLength),
                     sizeof(int32_t), UriMap::map(&uris_, LV2_ATOM__Int), &block_},
                    {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        mapFeature_ = {LV2_URID__map, &map_};
        optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
        const LV2_Feature* features[] = {&mapFeature_, &optionsFeature_, nullptr};
        instance_ = lilv_plugin_instantiate(plugin, 44100.0, features);
        if (instance_ == nullptr) return;
        LilvNode* input = lilv_new_uri(world_, LV2_CORE__InputPort);
        LilvNode* control = lilv_new_uri(world_, LV2_CORE__ControlPort);
        LilvNode* atom = lilv_new_uri(world_, LV2_ATOM__AtomPort);
        const uint32_t count = lilv_plugin_get_num_ports(plugin);
        buffers_.resize(count);
        values_.resize(count, 0.0f);
        atoms_.resize(count);
        uint32_t seed = 1;
        for (uint32_t i = 0; i < count; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
            if (lilv_port_is_a(plugin, port, control)) {
                const auto found = controls.find(symbol);
                values_[i] = found != controls.end() ? found->second : 0.0f;
                lilv_instance_connect_port(instance_, i, &values_[i]);
            } else if (lilv_port_is_a(plugin, port, atom)) {
                atoms_[i].assign(1024, 0);
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atoms_[i].data());
                sequence->atom.size = lilv_port_is_a(plugin, port, input) ? sizeof(LV2_Atom_Sequence_Body)
                                                                          : 8192 - sizeof(LV2_Atom);
                sequence->atom.type = UriMap::map(&uris_, LV2_ATOM__Sequence);
                lilv_instance_connect_port(instance_, i, atoms_[i].data());
            } else {
                buffers_[i].resize(runLength);
                if (lilv_port_is_a(plugin, port, input))
                    for (float& s : buffers_[i]) {
                        seed = seed * 1664525u + 1013904223u;
                        s = 0.1f + static_cast<float>(seed >> 8) / 16777216.0f;  // never constant, above 0
                    }
                lilv_instance_connect_port(instance_, i, buffers_[i].data());
            }
        }
        for (LilvNode* n : {input, control, atom}) lilv_node_free(n);
        lilv_instance_activate(instance_);
    }
    ~Lv2Run() {
        if (instance_ != nullptr) {
            lilv_instance_deactivate(instance_);
            lilv_instance_free(instance_);
        }
        lilv_world_free(world_);
    }
    bool ready() const { return instance_ != nullptr; }
    void run() { lilv_instance_run(instance_, runLength); }

private:
    LilvWorld* world_ = nullptr;
    LilvInstance* instance_ = nullptr;
    UriMap uris_;
    LV2_URID_Map map_{};
    int32_t block_ = 0;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature mapFeature_{}, optionsFeature_{};
    std::vector<std::vector<float>> buffers_;
    std::vector<float> values_;
    std::vector<std::vector<uint64_t>> atoms_;
};

void runPlugin(benchmark::State& state, const char* uri, const std::map<std::string, float>& controls) {
    Lv2Run plugin(uri, controls);
    if (!plugin.ready()) {
        state.SkipWithError("the plug-in is not found: set LV2_PATH to build/release/lv2");
        return;
    }
    for (int i = 0; i < 64; ++i) plugin.run();  // past fade-ins and the first routine choices
    for (auto _ : state) plugin.run();
    state.counters["time_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * runLength),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// Sorbelin held on, its input streaming: compare processEnsemble's BM_FullyOn.
void BM_SorbelinOnStreaming(benchmark::State& state) {
    runPlugin(state, "https://morvane.example/lv2/sorbelin", {{"on_off", 1.0f}});
}
BENCHMARK(BM_SorbelinOnStreaming);

// Korvelle with a streaming gate above 0 (held open) and modulation: the default shape, running.
void BM_KorvelleStreamingGate(benchmark::State& state) {
    runPlugin(state, "https://quorvanta.example/lv2/korvelle", {});
}
BENCHMARK(BM_KorvelleStreamingGate);

// Miravent playing with streaming X/Y inputs (its first playback after activation, looped).
void BM_MiraventStreaming(benchmark::State& state) {
    runPlugin(state, "https://morvane.example/lv2/miravent",
              {{"loop", 1.0f}, {"speed", 5.0f}, {"end_adj", 10.0f}});
}
BENCHMARK(BM_MiraventStreaming);

}  // namespace

BENCHMARK_MAIN();
