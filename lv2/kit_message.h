// The atom objects plug-in and UI exchange, written and read in one form on both sides: a data block of
// the kit (a four-character id and its bytes), and the property and value of a patch:Set.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>

#include <cstdint>

#include "uris.h"

namespace lv2adapter {

inline void forgeKitMessage(LV2_Atom_Forge& forge, const Uris& uris, uint32_t id, const void* data,
                            uint32_t count) {
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, uris.message);
    lv2_atom_forge_key(&forge, uris.messageId);
    lv2_atom_forge_int(&forge, static_cast<int32_t>(id));
    lv2_atom_forge_key(&forge, uris.messageData);
    lv2_atom_forge_atom(&forge, count, uris.atomChunk);
    if (count > 0) lv2_atom_forge_write(&forge, data, count);
    lv2_atom_forge_pop(&forge, &frame);
}

// The property and value of a patch:Set object; false when either is missing or the property is no URID.
inline bool readPatchSet(const LV2_Atom_Object* object, const Uris& uris, LV2_URID& key,
                         const LV2_Atom*& value) {
    const LV2_Atom* property = nullptr;
    value = nullptr;
    lv2_atom_object_get(object, uris.patchProperty, &property, uris.patchValue, &value, 0);
    if (property == nullptr || value == nullptr || property->type != uris.atomUrid) return false;
    key = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
    return true;
}

// The id and bytes of a kit message object; false when it carries no id. `data` is null without bytes.
inline bool readKitMessage(const LV2_Atom_Object* object, const Uris& uris, uint32_t& id, const void*& data,
                           uint32_t& count) {
    const LV2_Atom* idAtom = nullptr;
    const LV2_Atom* dataAtom = nullptr;
    lv2_atom_object_get(object, uris.messageId, &idAtom, uris.messageData, &dataAtom, 0);
    if (idAtom == nullptr || idAtom->type != uris.atomInt) return false;
    id = static_cast<uint32_t>(reinterpret_cast<const LV2_Atom_Int*>(idAtom)->body);
    data = dataAtom != nullptr && dataAtom->size > 0 ? LV2_ATOM_BODY_CONST(dataAtom) : nullptr;
    count = data != nullptr ? dataAtom->size : 0;
    return true;
}

}  // namespace lv2adapter
