// The plug-in's one export: its descriptor, with the state interface.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <string_view>

#include "module_profile.h"
#include "plugin_instance.h"

namespace {

using lv2adapter::PluginInstance;

// Connects LV2's C callbacks to a PluginInstance: the host gets the function table from
// lv2_descriptor, instantiate creates the object, and its pointer travels through the host as the
// opaque handle that the other callbacks cast back. cleanup ends that object's life with delete,
// so no call may use the handle afterwards. State and worker calls reach the same object, once
// extensionData has given the host their tables.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char* bundlePath,
                       const LV2_Feature* const* features) {
    return PluginInstance::create(rate, bundlePath, features);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    static_cast<PluginInstance*>(instance)->connect(port, data);
}

void activate(LV2_Handle instance) {
    static_cast<PluginInstance*>(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames) {
    static_cast<PluginInstance*>(instance)->run(frames);
}

void deactivate(LV2_Handle instance) {
    static_cast<PluginInstance*>(instance)->deactivate();
}

void cleanup(LV2_Handle instance) {
    delete static_cast<PluginInstance*>(instance);
}

LV2_State_Status saveState(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle,
                           uint32_t flags, const LV2_Feature* const* features) {
    return static_cast<PluginInstance*>(instance)->save(store, handle, flags, features);
}

LV2_State_Status restoreState(LV2_Handle instance, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle handle, uint32_t flags, const LV2_Feature* const* features) {
    return static_cast<PluginInstance*>(instance)->restore(retrieve, handle, flags, features);
}

const LV2_State_Interface stateInterface = {saveState, restoreState};

LV2_Worker_Status work(LV2_Handle instance, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
    return static_cast<PluginInstance*>(instance)->work(respond, handle, size, data);
}

// PluginInstance::work leaves its respond function unused, so no reply comes back to be handled
// here.
LV2_Worker_Status workResponse(LV2_Handle, uint32_t, const void*) {
    return LV2_WORKER_SUCCESS;
}

// The null stands for the optional end_run, which a host then skips.
const LV2_Worker_Interface workerInterface = {work, workResponse, nullptr};

// Compares the URI's text, not its address; null tells the host that an interface is not offered.
const void* extensionData(const char* uri) {
    if (std::string_view(uri) == LV2_STATE__interface) return &stateInterface;
    if (std::string_view(uri) == LV2_WORKER__interface) return &workerInterface;
    return nullptr;
}

LV2_Descriptor descriptor = {nullptr, instantiate, connectPort, activate,
                             run,     deactivate,  cleanup,     extensionData};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    // Hosts count up from 0 until they get null, so this library offers one plug-in.
    if (index != 0) return nullptr;
    // The static table starts with a null URI, so the profile's must be set before the pointer
    // goes out.
    descriptor.URI = lv2adapter::moduleProfile().uri;
    return &descriptor;
}
