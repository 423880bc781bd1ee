// The LV2 plug-ins under lilv beside plain C plug-ins of the same kinds from Debian (an amplifier, an
// ADSR, choruses), each its own instance with streaming inputs, in runs of 1, 32, 128 and 1024 frames
// (the plug-ins told a maximum block of 1024). Before each run the host writes the run's next stretch
// of a long input into the input buffers, as a host with its own buffers does. Counters: ns_per_run
// (the run's CPU time) and ns_per_frame; bench/lv2_side_by_side.py turns them into the fixed cost of a
// run, F = (t32 - t1024) / (1/32 - 1/1024) with t in ns per frame.
#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t longestRun = 1024;
// Samples of input the host streams through, a whole number of runs of every length.
constexpr uint32_t inputSamples = 65536;
// Frames run before the timing: past fade-ins and the first routine choices.
constexpr uint32_t warmUpFrames = 8192;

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

// One world for every instance: the system's bundles and ours from the build (or from the folder
// LV2_BENCH_BUNDLES names, to time another build's bundles with the same host).
LilvWorld* world() {
    static LilvWorld* const loaded = [] {
        LilvWorld* w = lilv_world_new();
        lilv_world_load_all(w);
        const char* folder = std::getenv("LV2_BENCH_BUNDLES");
        const std::string ours = folder != nullptr ? folder : BENCH_LV2_DIR;
        for (const char* bundle : {"Korvelle.lv2/", "Miravent.lv2/", "Sorbelin.lv2/"}) {
            LilvNode* uri = lilv_new_file_uri(w, nullptr, (ours + "/" + bundle).c_str());
            lilv_world_load_bundle(w, uri);
            lilv_node_free(uri);
        }
        return w;
    }();
    return loaded;
}

// One instance with every port connected: audio and CV inputs streaming noise above 0, controls at
// their defaults or the values given, atom ports empty.
class Lv2Run {
public:
    Lv2Run(const char* uri, const std::map<std::string, float>& controls) {
        LilvWorld* const w = world();
        LilvNode* node = lilv_new_uri(w, uri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w), node);
        lilv_node_free(node);
        if (plugin == nullptr) return;
        map_ = {&uris_, &UriMap::map};
        block_ = static_cast<int32_t>(longestRun);
        options_ = {{LV2_OPTIONS_INSTANCE, 0, UriMap::map(&uris_, LV2_BUF_SIZE__maxBlockLength),
                     sizeof(int32_t), UriMap::map(&uris_, LV2_ATOM__Int), &block_},
                    {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        mapFeature_ = {LV2_URID__map, &map_};
        optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
        boundedFeature_ = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
        const LV2_Feature* features[] = {&mapFeature_, &optionsFeature_, &boundedFeature_, nullptr};
        instance_ = lilv_plugin_instantiate(plugin, 44100.0, features);
        if (instance_ == nullptr) return;
        LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
        LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
        LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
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
                LilvNode* fallback = nullptr;
                lilv_port_get_range(plugin, port, &fallback, nullptr, nullptr);
                values_[i] = found != controls.end() ? found->second
                             : fallback != nullptr   ? lilv_node_as_float(fallback)
                                                     : 0.0f;
                lilv_node_free(fallback);
                lilv_instance_connect_port(instance_, i, &values_[i]);
            } else if (lilv_port_is_a(plugin, port, atom)) {
                atoms_[i].assign(1024, 0);
                auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atoms_[i].data());
                const bool in = lilv_port_is_a(plugin, port, input);
                sequence->atom.size = in ? sizeof(LV2_Atom_Sequence_Body) : 8192 - sizeof(LV2_Atom);
                sequence->atom.type = UriMap::map(&uris_, LV2_ATOM__Sequence);
                lilv_instance_connect_port(instance_, i, atoms_[i].data());
                if (!in) notifies_.push_back(sequence);
            } else {
                buffers_[i].resize(longestRun);
                if (lilv_port_is_a(plugin, port, input)) {
                    std::vector<float> source(inputSamples);
                    for (float& s : source) {
                        seed = seed * 1664525u + 1013904223u;
                        s = 0.1f + static_cast<float>(seed >> 8) / 16777216.0f;  // never constant, above 0
                    }
                    streams_.push_back({buffers_[i].data(), std::move(source)});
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
    }
    Lv2Run(const Lv2Run&) = delete;
    Lv2Run& operator=(const Lv2Run&) = delete;

    bool ready() const { return instance_ != nullptr; }
    // The next `frames` of every input stream, then one run; `at` steps on without a division.
    void run(uint32_t frames) {
        for (Stream& s : streams_) std::memcpy(s.buffer, s.source.data() + at_, frames * sizeof(float));
        for (LV2_Atom_Sequence* n : notifies_) n->atom.size = 8192 - sizeof(LV2_Atom);
        lilv_instance_run(instance_, frames);
        at_ += frames;
        if (at_ == inputSamples) at_ = 0;
    }

private:
    struct Stream {
        float* buffer;
        std::vector<float> source;
    };
    LilvInstance* instance_ = nullptr;
    UriMap uris_;
    LV2_URID_Map map_{};
    int32_t block_ = 0;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature mapFeature_{}, optionsFeature_{}, boundedFeature_{};
    std::vector<std::vector<float>> buffers_;
    std::vector<float> values_;
    std::vector<std::vector<uint64_t>> atoms_;
    std::vector<LV2_Atom_Sequence*> notifies_;
    std::vector<Stream> streams_;
    uint32_t at_ = 0;
};

struct Subject {
    const char* name;
    const char* uri;
    std::map<std::string, float> controls;
};

// Ours with the inputs that keep their routines busy, and the peers at their defaults (the
// multivoice chorus with four voices).
const Subject subjects[] = {
    {"Korvelle", "https://quorvanta.example/lv2/korvelle", {}},
    {"Miravent",
     "https://morvane.example/lv2/miravent",
     {{"loop", 1.0f}, {"speed", 5.0f}, {"end_adj", 10.0f}}},
    {"Sorbelin", "https://morvane.example/lv2/sorbelin", {{"on_off", 1.0f}}},
    {"eg-amp", "http://lv2plug.in/plugins/eg-amp", {}},
    {"blop-adsr", "http://drobilla.net/plugins/blop/adsr", {}},
    {"swh-multivoiceChorus", "http://plugin.org.uk/swh-plugins/multivoiceChorus", {{"voices", 4.0f}}},
    {"fomp-cs_chorus1", "http://drobilla.net/plugins/fomp/cs_chorus1", {}},
};

void runPlugin(benchmark::State& state, const Subject& subject) {
    const auto frames = static_cast<uint32_t>(state.range(0));
    Lv2Run plugin(subject.uri, subject.controls);
    if (!plugin.ready()) {
        state.SkipWithError("the plug-in is not installed (scripts/deps.sh) or not built");
        return;
    }
    for (uint32_t done = 0; done < warmUpFrames; done += frames) plugin.run(frames);
    for (auto _ : state) plugin.run(frames);
    // Counts in units of 1e-9, so that the inverted rates are ns (as the module benchmarks report).
    const auto runs = static_cast<double>(state.iterations()) * 1e-9;
    state.counters["ns_per_run"] =
        benchmark::Counter(runs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_frame"] =
        benchmark::Counter(runs * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    for (const Subject& subject : subjects)
        benchmark::RegisterBenchmark((std::string("BM_Run/") + subject.name).c_str(), runPlugin, subject)
            ->ArgName("frames")
            ->Arg(1)
            ->Arg(32)
            ->Arg(128)
            ->Arg(1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
