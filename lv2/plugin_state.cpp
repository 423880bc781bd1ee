// State: the pins a host keeps for a module beside its ports (texts, the GUI object's values), saved
// and restored through the LV2 state extension under keys named after the pins.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "editor_host.h"
#include "host_feature.h"
#include "plugin_instance.h"

namespace lv2adapter {

namespace {

constexpr int32_t stateVersion = 1;
// A saved take starts with this many bytes (the tempo and a reserved word) and goes on in whole floats.
constexpr size_t takeHeaderBytes = 8;

std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The folder the host resolves the state's relative names against, or "" when it gives none.
std::string stateFolder(const LV2_State_Map_Path* mapPath) {
    if (mapPath == nullptr) return {};
    char* folder = mapPath->absolute_path(mapPath->handle, ".");
    if (folder == nullptr) return {};
    const std::string path = folder[0] == '/' ? canonical(folder) : std::string();
    std::free(folder);
    return path;
}

// Whether a file name from a state lies inside the state's folder: its own folder, with every "..", "."
// and link among its folders resolved, is the state's folder or one inside it. The file itself may be a
// link (hosts link files chosen elsewhere into the state's folder).
bool insideFolder(const std::string& name, const std::string& folder) {
    if (name.empty() || name.front() != '/' || folder.empty()) return false;
    const std::string parent = canonical(name.substr(0, name.rfind('/') + 1));
    if (parent.empty()) return false;
    return parent == folder || (parent.size() > folder.size() && parent.compare(0, folder.size(), folder) == 0 &&
                                (folder == "/" || parent[folder.size()] == '/'));
}

}  // namespace

LV2_State_Status PluginInstance::save(LV2_State_Store_Function storeValue, LV2_State_Handle handle, uint32_t,
                                      const LV2_Feature* const* features) {
    if (map_ == nullptr) return LV2_STATE_ERR_NO_FEATURE;
    const auto* mapPath = static_cast<const LV2_State_Map_Path*>(hostFeature(features, LV2_STATE__mapPath));
    const LV2_URID versionKey =
        map_->map(map_->handle, (std::string(moduleProfile().uri) + "#stateVersion").c_str());
    storeValue(handle, versionKey, &stateVersion, sizeof stateVersion, uris_.atomInt,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    // The module and the pins are this thread's while it saves (run holds its outputs meanwhile).
    enterOther();
    std::string data;
    if (exportData(data))
        storeValue(handle, map_->map(map_->handle, (std::string(moduleProfile().uri) + "#data").c_str()),
                   data.data(), data.size(), uris_.atomChunk, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    for (const ModulePin& pin : pins_) {
        if (layout_.routes[static_cast<size_t>(pin.index)] != PinRoute::state) continue;
        const LV2_URID key = pinKeys_[static_cast<size_t>(pin.index)];
        const PinValue& value = store_[pin.index];
        if (pin.kind == SE_KIND_TEXT) {
            const bool isPath = moduleProfile().pathPin != nullptr && pin.name == moduleProfile().pathPin;
            if (isPath && mapPath != nullptr && !value.text.empty() && value.text.front() == '/') {
                char* abstract = mapPath->abstract_path(mapPath->handle, value.text.c_str());
                if (abstract != nullptr) {
                    storeValue(handle, key, abstract, std::strlen(abstract) + 1, uris_.atomPath,
                               LV2_STATE_IS_POD);
                    std::free(abstract);
                    continue;
                }
            }
            storeValue(handle, key, value.text.c_str(), value.text.size() + 1, uris_.atomString,
                       LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
        } else if (pin.kind == SE_KIND_FLOAT) {
            const auto number = static_cast<float>(value.number);
            storeValue(handle, key, &number, sizeof number, uris_.atomFloat,
                       LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
        } else {
            const auto number = static_cast<int32_t>(value.number);
            storeValue(handle, key, &number, sizeof number, uris_.atomInt,
                       LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
        }
    }
    leaveOther();
    return LV2_STATE_SUCCESS;
}

LV2_State_Status PluginInstance::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                         uint32_t, const LV2_Feature* const* features) {
    if (map_ == nullptr) return LV2_STATE_ERR_NO_FEATURE;
    const auto* mapPath = static_cast<const LV2_State_Map_Path*>(hostFeature(features, LV2_STATE__mapPath));
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const LV2_URID versionKey =
        map_->map(map_->handle, (std::string(moduleProfile().uri) + "#stateVersion").c_str());
    const void* version = retrieve(handle, versionKey, &size, &type, &flags);
    if (version != nullptr && (type != uris_.atomInt || size != sizeof(int32_t)))
        log(uris_.logWarning,
            "the state's version mark is not a number; the values this version knows are restored");
    else if (version != nullptr && *static_cast<const int32_t*>(version) > stateVersion)
        log(uris_.logWarning,
            "the state comes from a later version of the plug-in; the values it shares with "
            "this one are restored");
    const std::string folder = stateFolder(mapPath);
    enterOther();
    std::vector<int32_t> changed;
    for (const ModulePin& pin : pins_) {
        if (layout_.routes[static_cast<size_t>(pin.index)] != PinRoute::state) continue;
        const std::string& name = layout_.keys[static_cast<size_t>(pin.index)];
        const void* data = retrieve(handle, pinKeys_[static_cast<size_t>(pin.index)], &size, &type, &flags);
        if (data == nullptr) continue;  // an older state without the key: the value stays
        PinValue& value = store_[pin.index];
        if (pin.kind == SE_KIND_TEXT) {
            if (type != uris_.atomString && type != uris_.atomPath) {
                log(uris_.logWarning, "the state value '" + name + "' is not a text; it was ignored");
                continue;
            }
            std::string text(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size));
            if (type == uris_.atomPath && mapPath != nullptr) {
                char* absolute = mapPath->absolute_path(mapPath->handle, text.c_str());
                if (absolute != nullptr) {
                    text = absolute;
                    std::free(absolute);
                }
            }
            // A session names the file of its take: only one inside its own folder is read, or kept to be
            // written by Save, so that a shared session cannot read or overwrite the user's other files.
            // Without a folder from the host, a full name is taken as it is.
            if (pin.index == pathPin_ && !text.empty() &&
                (folder.empty() ? text.front() != '/' : !insideFolder(text, folder))) {
                log(uris_.logWarning,
                    "the state names the file '" + text + "', " +
                        (folder.empty() ? std::string("which is not a full path")
                                        : "outside the session's folder '" + folder + "'") +
                        "; it is neither read nor written (choose the file again to save there)");
                text.clear();
            }
            value.text = text;
        } else if ((type == uris_.atomFloat && size == sizeof(float)) ||
                   (type == uris_.atomInt && size == sizeof(int32_t))) {
            double number;
            if (type == uris_.atomFloat) {
                float f;
                std::memcpy(&f, data, sizeof f);
                number = f;
            } else {
                int32_t i;
                std::memcpy(&i, data, sizeof i);
                number = i;
            }
            const NumberRange& range = layout_.ranges[static_cast<size_t>(pin.index)];
            double taken = value.number;
            const PinStore::Fit fit = PinStore::fitNumber(pin, range, number, taken);
            if (fit != PinStore::Fit::inRange)
                log(uris_.logWarning,
                    "the state value " + PinStore::fitReport(name, range, fit, number, taken));
            if (fit == PinStore::Fit::refused) continue;
            value.number = taken;
        } else {
            log(uris_.logWarning,
                "the state value '" + name + "' has the wrong type or size; it was ignored");
            continue;
        }
        changed.push_back(pin.index);
    }
    if (moduleProfile().dataInState) {
        const void* data =
            retrieve(handle, map_->map(map_->handle, (std::string(moduleProfile().uri) + "#data").c_str()),
                     &size, &type, &flags);
        if (data != nullptr && type == uris_.atomChunk) {
            pendingData_.assign(static_cast<const char*>(data), size);
            pendingDataDue_ = true;
            log(uris_.logNote,
                "restoring " + std::to_string(size) + " bytes of recorded data from the state");
            // The module reads a short take as far as it goes, as it reads a short file.
            if (size < takeHeaderBytes || (size - takeHeaderBytes) % sizeof(float) != 0)
                log(uris_.logWarning, "the state's take is cut short (" + std::to_string(size) +
                                          " bytes); what it holds up to its last whole point is restored");
        } else if (data != nullptr) {
            log(uris_.logWarning, "the state's take is not a block of bytes; it was ignored");
        }
    }
    // Without data of its own in the state, the module reads the file the session names.
    if (!pendingDataDue_ && pathPin_ >= 0 && !store_[pathPin_].text.empty()) pendingPathDue_ = true;
    // A restore that carried none of the pins (a host's default state of port values only, as jalv applies
    // to every new instance) leaves the editor to open as new and write its starting values.
    if (!moduleActivated_)
        for (int32_t pin : changed) restoredBeforeActivate_[static_cast<size_t>(pin)] = 1;
    applyDataOrPath();
    if (editor_) editor_->report(changed);
    startEventsDue_ = true;
    startAnnouncement();
    leaveOther();
    return LV2_STATE_SUCCESS;
}

}  // namespace lv2adapter
