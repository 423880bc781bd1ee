// A small LV2 UI host for Korvelle's UI, as a plug-in host loads it: the library opened with dlopen, the
// UI made inside a parent window with the features a host gives (URID map, parent, resize, options),
// idle calls as a host's timer makes them, the plug-in's side of the atom messages played by the caller
// (announcements, echoes), and every message the UI writes kept. For the UI's tests and benchmark.
#pragma once

#include <dlfcn.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace lv2uihost {

inline const char* const pluginUri = "https://quorvanta.example/lv2/korvelle";
constexpr uint32_t controlPort = 6;
constexpr uint32_t notifyPort = 7;

struct StatePin {
    const char* name;  // as modhost names it
    const char* key;   // the state key
    enum { integer, real, text } kind;
    std::string value;
};

inline std::vector<StatePin> adsrSession() {
    return {{"Modulated Seg", "modulated_seg", StatePin::integer, "8"},
            {"Sustain Seg", "sustain_seg", StatePin::integer, "1"},
            {"End Seg", "end_seg", StatePin::integer, "2"},
            {"EnvParams", "envparams", StatePin::text, ""},
            {"nodes", "nodes", StatePin::text, "(0,0)(0.1,10)(2.1,6)(6.1,0)(7,0)(8,0)(9,0)(10,0)(11,0)"},
            {"Horiz Zoom", "horiz_zoom", StatePin::real, "1"},
            {"Horiz Scroll Offset", "horiz_scroll_offset", StatePin::real, "0"},
            {"File Name", "file_name", StatePin::text, "Envelope001.qv8"},
            {"Bkgd RGB", "bkgd_rgb", StatePin::integer, "140"},
            {"Text RGB", "text_rgb", StatePin::integer, "14737632"},
            {"Line RGB", "line_rgb", StatePin::integer, "5668339"},
            {"Node RGB", "node_rgb", StatePin::integer, "56550"}};
}

// The host side of one UI: URIDs, the features, and every message the UI writes.
class UiHost {
public:
    // `scale`: the ui:scaleFactor option the host gives (0: none).
    UiHost(unsigned long parent, float rate, float scale = 0.0f) : parent_(parent), rate_(rate), scale_(scale) {
        map_.handle = this;
        map_.map = &UiHost::mapUri;
        resize_.handle = this;
        resize_.ui_resize = &UiHost::resized;
        library_ = dlopen(KORVELLE_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) return;
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library_, "lv2ui_descriptor"));
        descriptor_ = entry != nullptr ? entry(0) : nullptr;
    }
    ~UiHost() {
        close();
        if (library_ != nullptr) dlclose(library_);
    }

    const LV2UI_Descriptor* descriptor() const { return descriptor_; }
    bool open() {
        options_[0] = {LV2_OPTIONS_INSTANCE, 0,     map(LV2_PARAMETERS__sampleRate), sizeof(float),
                       map(LV2_ATOM__Float), &rate_};
        options_[1] = {LV2_OPTIONS_INSTANCE, 0, map(LV2_UI__scaleFactor), sizeof(float), map(LV2_ATOM__Float),
                       &scale_};
        if (scale_ == 0.0f) options_[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        options_[2] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        const LV2_Feature mapFeature{LV2_URID__map, &map_};
        const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent_)};
        const LV2_Feature resizeFeature{LV2_UI__resize, &resize_};
        const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
        const LV2_Feature optionsFeature{LV2_OPTIONS__options, options_};
        const LV2_Feature* features[] = {&mapFeature,  &parentFeature,  &resizeFeature,
                                         &idleFeature, &optionsFeature, nullptr};
        LV2UI_Widget widget = nullptr;
        ui_ = descriptor_->instantiate(descriptor_, pluginUri, "", &UiHost::written, this, &widget, features);
        idle_ = static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
        window_ = reinterpret_cast<uintptr_t>(widget);
        return ui_ != nullptr && idle_ != nullptr;
    }
    void close() {
        if (ui_ != nullptr) descriptor_->cleanup(ui_);
        ui_ = nullptr;
    }
    unsigned long window() const { return window_; }
    // Idle calls for a while, as a host's timer makes them; what the last one answered (non-zero: the UI
    // asks to be closed).
    int idle(int calls = 10) {
        int answer = 0;
        for (int i = 0; i < calls; ++i) {
            ++cycle_;
            deliverEchoes();
            answer = idle_->idle(ui_);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return answer;
    }
    // One idle call at once, as a host's timer fires it.
    int idleNow() {
        ++cycle_;
        deliverEchoes();
        return idle_->idle(ui_);
    }
    // From now on the plug-in's side echoes every value the UI writes, as a plug-in announces what it
    // took: passed back `calls` idle calls after the one in which the UI wrote it.
    void echoAfter(int calls) { echoLatency_ = calls; }
    void control(uint32_t port, float value) { descriptor_->port_event(ui_, port, sizeof value, 0, &value); }
    // The plug-in's announcement of a state pin, as its notify port carries it.
    void announce(const StatePin& pin) {
        uint8_t buffer[4096];
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map_);
        lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object(&forge, &frame, 0, map(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, map(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, map((std::string(pluginUri) + "#" + pin.key).c_str()));
        lv2_atom_forge_key(&forge, map(LV2_PATCH__value));
        if (pin.kind == StatePin::text)
            lv2_atom_forge_path(&forge, pin.value.c_str(), static_cast<uint32_t>(pin.value.size() + 1));
        else if (pin.kind == StatePin::real)
            lv2_atom_forge_float(&forge, std::stof(pin.value));
        else
            lv2_atom_forge_int(&forge, std::stoi(pin.value));
        lv2_atom_forge_pop(&forge, &frame);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
        descriptor_->port_event(ui_, notifyPort, static_cast<uint32_t>(sizeof(LV2_Atom) + atom->size),
                                map(LV2_ATOM__eventTransfer), atom);
    }

    // The texts the UI last sent for each state key, and whether it asked for the state.
    std::map<std::string, std::string> sentTexts() const {
        std::map<std::string, std::string> texts;
        for (const auto& [object, key, text] : sent_)
            if (object == map(LV2_PATCH__Set)) texts[key] = text;
        return texts;
    }
    // The type (URI) and body of the value the UI last sent for each state key.
    std::map<std::string, std::pair<std::string, std::string>> sentValues() const { return sentValues_; }
    bool askedForState() const {
        for (const auto& entry : sent_)
            if (std::get<0>(entry) == map(LV2_PATCH__Get)) return true;
        return false;
    }
    std::pair<int, int> lastResize() const { return resizedTo_; }

private:
    LV2_URID map(const char* uri) const {
        const auto found = ids_.find(uri);
        if (found != ids_.end()) return found->second;
        const auto id = static_cast<LV2_URID>(ids_.size() + 1);
        ids_[uri] = id;
        names_[id] = uri;
        return id;
    }
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<UiHost*>(handle)->map(uri);
    }
    static int resized(LV2UI_Feature_Handle handle, int width, int height) {
        static_cast<UiHost*>(handle)->resizedTo_ = {width, height};
        return 0;
    }
    struct Echo {
        int due;
        uint32_t port, format;
        std::vector<uint8_t> bytes;
    };
    void deliverEchoes() {
        while (!echoes_.empty() && echoes_.front().due <= cycle_) {
            const Echo echo = echoes_.front();
            echoes_.erase(echoes_.begin());
            descriptor_->port_event(ui_, echo.port, static_cast<uint32_t>(echo.bytes.size()), echo.format,
                                    echo.bytes.data());
        }
    }
    static void written(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                        const void* buffer) {
        auto& host = *static_cast<UiHost*>(controller);
        if (host.echoLatency_ > 0) {
            const auto* bytes = static_cast<const uint8_t*>(buffer);
            // Control ports come back on themselves, state sets as the notify port's announcements.
            const bool set = format != 0 && static_cast<const LV2_Atom_Object*>(buffer)->body.otype ==
                                                host.map(LV2_PATCH__Set);
            if (format == 0 || set)
                host.echoes_.push_back({host.cycle_ + host.echoLatency_, format == 0 ? port : notifyPort,
                                        format, std::vector<uint8_t>(bytes, bytes + size)});
        }
        if (port != controlPort || format != host.map(LV2_ATOM__eventTransfer) || size < sizeof(LV2_Atom))
            return;
        const auto* object = static_cast<const LV2_Atom_Object*>(buffer);
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, host.map(LV2_PATCH__property), &property, host.map(LV2_PATCH__value),
                            &value, 0);
        std::string key, text;
        if (property != nullptr) {
            key = host.names_[reinterpret_cast<const LV2_Atom_URID*>(property)->body];
            key = key.substr(key.find('#') + 1);
        }
        if (value != nullptr && value->type == host.map(LV2_ATOM__String))
            text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
        if (value != nullptr && !key.empty())
            host.sentValues_[key] = {host.names_[value->type],
                                     std::string(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)), value->size)};
        host.sent_.emplace_back(object->body.otype, key, text);
    }

    unsigned long parent_;
    float rate_;
    float scale_;
    void* library_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle ui_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    unsigned long window_ = 0;
    LV2_URID_Map map_{};
    LV2UI_Resize resize_{};
    LV2_Options_Option options_[3]{};
    mutable std::map<std::string, LV2_URID> ids_;
    mutable std::map<LV2_URID, std::string> names_;
    std::vector<std::tuple<LV2_URID, std::string, std::string>> sent_;
    std::map<std::string, std::pair<std::string, std::string>> sentValues_;
    std::pair<int, int> resizedTo_{0, 0};
    int echoLatency_ = 0;
    int cycle_ = 0;
    std::vector<Echo> echoes_;
};

}  // namespace lv2uihost
