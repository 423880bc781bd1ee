// Reading the pin declarations and finding pins the user names.
#include "pin_table.h"

#include <cctype>

#include "errors.h"
#include "number_text.h"

namespace {

// A bound so a module that never answers 0 cannot keep the host asking for ever.
constexpr int32_t maxDeclarations = 4096;

std::string copyText(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

PinTable PinTable::describe(SEPlug* plug) {
    PinTable table;
    for (int32_t index = 0; index < maxDeclarations; ++index) {
        PinInfo pin;
        pin.index = index;
        if (plug->dispatch(plug, SE_EV_DESCRIBE_PIN, index, 0, &pin.declaration, 0.0f) == 0) break;
        pin.name = copyText(pin.declaration.name);
        pin.defaultText = copyText(pin.declaration.defaultText);
        pin.listText = copyText(pin.declaration.listText);
        if (SE_PIN_IN_AUDIO_ARRAY(pin.declaration.flags)) {
            pin.position = table.positionCount_++;
            table.indexOfPosition_.push_back(index);
        }
        table.pins_.push_back(std::move(pin));
    }
    return table;
}

const PinInfo* PinTable::atPosition(int32_t position) const {
    if (position < 0 || position >= positionCount_) return nullptr;
    return &pins_[static_cast<size_t>(indexOfPosition_[static_cast<size_t>(position)])];
}

const PinInfo& PinTable::resolve(std::string_view pin, std::string_view what) const {
    for (const PinInfo& info : pins_)
        if (info.name == pin) return info;
    if (!pin.empty() && pin.find_first_not_of("0123456789") == std::string_view::npos) {
        const auto index = parseInteger(pin);
        if (index && *index < declarationCount()) return pins_[static_cast<size_t>(*index)];
        throw UsageError(std::string(what) + ": there is no pin " + std::string(pin) +
                         " (the module declares " + std::to_string(declarationCount()) + " pins, 0 to " +
                         std::to_string(declarationCount() - 1) + ")");
    }
    const PinInfo* match = nullptr;
    int matches = 0;
    for (const PinInfo& info : pins_)
        if (equalIgnoringCase(info.name, pin)) match = &info, ++matches;
    if (matches == 1) return *match;
    throw UsageError(std::string(what) + ": unknown pin '" + std::string(pin) +
                     "' (see 'modhost info LIB' for the pin names)");
}

std::string pinKindName(int32_t kind) {
    switch (kind) {
        case SE_KIND_LIST:
            return "list";
        case SE_KIND_TEXT:
            return "text";
        case SE_KIND_BOOL:
            return "bool";
        case SE_KIND_AUDIO:
            return "audio";
        case SE_KIND_FLOAT:
            return "float";
        case SE_KIND_INT:
            return "int";
        default:
            return "kind " + std::to_string(kind);
    }
}

std::string pinDirectionName(int32_t direction) {
    switch (direction) {
        case SE_DIR_IN:
            return "in";
        case SE_DIR_OUT:
            return "out";
        default:
            return "direction " + std::to_string(direction);
    }
}

std::string describePinForMessage(const PinInfo& pin) {
    return "pin " + std::to_string(pin.index) + " '" + pin.name + "'";
}
