// lv2ttl OUTDIR: writes manifest.ttl, the plug-in's Turtle and its presets for the module it is linked
// with, from the module's own description, so that the ports always match the pins.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "module_pins.h"
#include "port_layout.h"
#include "ttl_writer.h"

// Asks the linked-in module for its name and description, makes its audio object just long enough
// to read the pins, and derives the port layout from pins and profile. writeBundle builds all the
// Turtle as strings before a file is opened, so a module that gives no description or no audio
// object leaves the folder untouched. The exit status is 0 on success, 1 on a failure and 2 on
// wrong usage.
extern "C" int32_t getModuleProperties(int32_t index, SEModuleInfo* info);
extern "C" SEPlug* makeModule(int32_t index, int32_t kind, SEHostCallback callback, void* hostHandle);

namespace {

// Describing pins needs no answers from the host.
intptr_t quietHost(void*, int32_t, int32_t, intptr_t, void*, float) {
    return 0;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so a full disk shows in the stream state tested next; a test
    // before the close could miss it.
    file.close();
    if (!file) {
        std::fprintf(stderr, "lv2ttl: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: lv2ttl OUTDIR   (writes manifest.ttl and the plug-in's Turtle there)\n");
        return 2;
    }
    const std::string folder = argv[1];
    SEModuleInfo info{};
    if (getModuleProperties(0, &info) == 0 || info.name == nullptr) {
        std::fprintf(stderr, "lv2ttl: the module gives no description\n");
        return 1;
    }
    SEPlug* plug = makeModule(0, SE_PLUG_AUDIO, quietHost, nullptr);
    if (plug == nullptr) {
        std::fprintf(stderr, "lv2ttl: the module makes no audio object\n");
        return 1;
    }
    const std::vector<lv2adapter::ModulePin> pins = lv2adapter::describePins(plug);
    const lv2adapter::ModuleProfile& profile = lv2adapter::moduleProfile();
    const lv2adapter::PortLayout layout = lv2adapter::layOut(pins, profile);
    const lv2adapter::BundleTexts texts =
        lv2adapter::writeBundle(info.name, info.about != nullptr ? info.about : "", pins, layout, profile);
    plug->dispatch(plug, SE_EV_DISPOSE, 0, 0, nullptr, 0.0f);
    // The second name must equal the one the manifest gives in rdfs:seeAlso, binary plus ".ttl".
    // OUTDIR has to exist already, since ofstream makes no folders.
    bool ok = writeFile(folder + "/manifest.ttl", texts.manifest) &&
              writeFile(folder + "/" + profile.binary + ".ttl", texts.plugin);
    if (ok && !texts.presets.empty()) ok = writeFile(folder + "/presets.ttl", texts.presets);
    return ok ? 0 : 1;
}
