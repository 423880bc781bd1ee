// The UI library's one export: the descriptor of the module's X11 UI, with the idle interface.
#include <lv2/ui/ui.h>

#include <string>
#include <string_view>

#include "module_profile.h"
#include "plugin_ui.h"

namespace {

// Exposes PluginUi to an LV2 host as C functions: the callbacks cast the handle that instantiate()
// returned back to the object and forward the call. The host holds the object through that handle
// until cleanup() deletes it; a null handle tells it that creation failed.
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    return lv2ui::PluginUi::create(write, controller, features, widget);
}

void cleanup(LV2UI_Handle handle) {
    delete static_cast<lv2ui::PluginUi*>(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    static_cast<lv2ui::PluginUi*>(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) {
    return static_cast<lv2ui::PluginUi*>(handle)->idle();
}

const LV2UI_Idle_Interface idleInterface = {idle};

const void* extensionData(const char* uri) {
    // Compared by content, since the host's string has its own address; other URIs get null.
    return std::string_view(uri) == LV2_UI__idleInterface ? &idleInterface : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    // Static, because the descriptor keeps a pointer into this string and the host goes on using
    // the descriptor after the call.
    static const std::string uri = std::string(lv2adapter::moduleProfile().uri) + "#ui";
    static const LV2UI_Descriptor descriptor = {uri.c_str(), instantiate, cleanup, portEvent, extensionData};
    return index == 0 ? &descriptor : nullptr;
}
