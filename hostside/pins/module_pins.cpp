// Reading a module's pins and the values their texts give.
#include "module_pins.h"

#include <charconv>

#include "pin_table.h"

namespace lv2adapter {

namespace {

bool parseInt(const std::string& text, int32_t& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

bool parseFloat(const std::string& text, double& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

}  // namespace

std::vector<ModulePin> describePins(SEPlug* plug) {
    // The declarations as every host reads them; a plug-in instance keeps them in the form it uses.
    const PinTable table = PinTable::describe(plug);
    std::vector<ModulePin> pins;
    pins.reserve(table.pins().size());
    for (const PinInfo& declared : table.pins()) {
        ModulePin pin;
        pin.index = declared.index;
        pin.position = declared.position;
        pin.direction = declared.declaration.direction;
        pin.kind = declared.declaration.kind;
        pin.flags = declared.declaration.flags;
        pin.variable = declared.declaration.variableAddress;
        pin.name = declared.name;
        pin.defaultText = declared.defaultText;
        pin.listText = declared.listText;
        pins.push_back(std::move(pin));
    }
    return pins;
}

std::vector<ListLabel> listLabels(const std::string& listText) {
    return listEntries<int32_t>(listText, [](const std::string& text) -> std::optional<int32_t> {
        int32_t value = 0;
        if (parseInt(text, value)) return value;
        return std::nullopt;
    });
}

double defaultNumber(const ModulePin& pin) {
    const std::string& text = pin.defaultText;
    if (text.empty()) return 0.0;
    switch (pin.kind) {
        case SE_KIND_BOOL:
            return text == "1" || text == "true" ? 1.0 : 0.0;
        case SE_KIND_LIST: {
            int32_t value = 0;
            if (parseInt(text, value)) return value;
            for (const ListLabel& label : listLabels(pin.listText))
                if (label.label == text) return label.value;
            return 0.0;
        }
        case SE_KIND_INT: {
            int32_t value = 0;
            return parseInt(text, value) ? value : 0.0;
        }
        default: {
            double value = 0.0;
            return parseFloat(text, value) ? static_cast<float>(value) : 0.0;
        }
    }
}

}  // namespace lv2adapter
