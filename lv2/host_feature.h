// The data of the host feature with this URI, or null when the host offers none.
#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace lv2adapter {

inline const void* hostFeature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
    return nullptr;
}

}  // namespace lv2adapter
