// Korvelle's LV2 UI in a real X server, loaded by a small host of the test's own as a plug-in host loads
// it: inside a parent window, with the plug-in's side of the atom messages played by the test. The
// editor opens once the state has come, shows the PNG pixels of `modhost gui --restore` for the same
// pins, and a drag by the real pointer sends the nodes and stage texts that modhost's scripted drag prints.
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "modhost_fixture.h"
#include "picture_difference.h"
#include "png_pictures.h"
#include "x_test_client.h"
#include "xvfb_server.h"
// X's headers define None and Bool as macros, so they come after the test framework's.
#include <X11/Xlib.h>

namespace {

using ::testing::HasSubstr;

const char* const pluginUri = "https://quorvanta.example/lv2/korvelle";
constexpr uint32_t controlPort = 6;
constexpr int buttonStrip = 18;  // the Load and Save buttons under the panel

struct StatePin {
    const char* name;  // as modhost names it
    const char* key;   // the state key
    enum { integer, real, text } kind;
    std::string value;
};

std::vector<StatePin> adsrSession() {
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
    UiHost(unsigned long parent, float rate) : parent_(parent), rate_(rate) {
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
        options_[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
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
            answer = idle_->idle(ui_);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return answer;
    }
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
        descriptor_->port_event(ui_, 7, static_cast<uint32_t>(sizeof(LV2_Atom) + atom->size),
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
    static void written(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                        const void* buffer) {
        auto& host = *static_cast<UiHost*>(controller);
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
            host.sentValues_[key] = {
                host.names_[value->type],
                std::string(static_cast<const char*>(LV2_ATOM_BODY_CONST(value)), value->size)};
        host.sent_.emplace_back(object->body.otype, key, text);
    }

    unsigned long parent_;
    float rate_;
    void* library_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle ui_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    unsigned long window_ = 0;
    LV2_URID_Map map_{};
    LV2UI_Resize resize_{};
    LV2_Options_Option options_[2]{};
    mutable std::map<std::string, LV2_URID> ids_;
    mutable std::map<LV2_URID, std::string> names_;
    std::vector<std::tuple<LV2_URID, std::string, std::string>> sent_;
    std::map<std::string, std::pair<std::string, std::string>> sentValues_;
    std::pair<int, int> resizedTo_{0, 0};
};

// The UI's text left fontconfig's caches behind in this process, as in any host; they go at the end.
class FontCaches : public ::testing::Environment {
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
const auto* const fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

class Lv2UiTest : public ModhostTest {
protected:
    void SetUp() override {
        ModhostTest::SetUp();
        server_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server_->display().empty()) << server_->why();
        setenv("DISPLAY", server_->display().c_str(), 1);
        client_ = std::make_unique<XTestClient>(server_->display());
        ASSERT_TRUE(client_->connected());
    }

    // modhost gui --restore with the session's pins, then `lines`; its standard output.
    std::string restoredInModhost(const std::vector<StatePin>& session, const std::string& lines) {
        std::ofstream(path("script.txt")) << lines;
        std::vector<std::string> arguments = {"gui",     KORVELLE_PATH, "--restore", "--size",
                                              "400x200", "--script",    "script.txt"};
        for (const StatePin& pin : session)
            if (!pin.value.empty())
                arguments.insert(arguments.end(), {"--set", std::string(pin.name) + "=" + pin.value});
        const ModhostResult result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // The UI opened inside a parent window the size a host gives it, with the session announced.
    std::unique_ptr<UiHost> openUi(unsigned long parent, const std::vector<StatePin>& session) {
        auto host = std::make_unique<UiHost>(parent, 44100.0f);
        EXPECT_NE(host->descriptor(), nullptr) << dlerror();
        if (host->descriptor() == nullptr || !host->open()) return nullptr;
        client_->resize(host->window(), 400, 200 + buttonStrip);
        for (uint32_t port : {2u, 3u, 4u}) host->control(port, 0.0f);
        for (const StatePin& pin : session) host->announce(pin);
        host->idle();
        return host;
    }

    // The panel's pixels, above the button strip.
    std::vector<uint32_t> panelPixels(unsigned long window) const {
        return topRows(client_->pixels(window), 400, 200);
    }

    void drag(unsigned long window, const std::vector<std::pair<int, int>>& points) const {
        const XTestClient::Geometry at = client_->geometry(window);
        client_->movePointer(at.x + points.front().first, at.y + points.front().second);
        client_->button(Button1, true);
        for (size_t i = 1; i < points.size(); ++i)
            client_->movePointer(at.x + points[i].first, at.y + points[i].second);
        client_->button(Button1, false);
    }

    // A click on the first button under the panel, Load, with the file choosers found in `folder` alone;
    // the texts the UI then sent.
    std::map<std::string, std::string> clickLoad(UiHost& host, const std::string& folder) const {
        const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        setenv("PATH", folder.c_str(), 1);
        drag(host.window(), {{20, 200 + buttonStrip / 2}});
        host.idle();
        setenv("PATH", oldPath.c_str(), 1);
        return host.sentTexts();
    }

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XTestClient> client_;
};

TEST_F(Lv2UiTest, TheEditorOpensOnTheAnnouncedStateAndADragSendsWhatModhostPrints) {
    const unsigned long parent = client_->createWindow(500, 300);
    UiHost waiting(parent, 44100.0f);
    ASSERT_TRUE(waiting.open());
    EXPECT_EQ(waiting.lastResize(), std::make_pair(100, 60 + buttonStrip))
        << "the first size is the editor's SetPanelSize, with the button strip under it";
    EXPECT_TRUE(waiting.askedForState());
    waiting.idle();
    EXPECT_TRUE(waiting.sentTexts().empty()) << "nothing is sent before the state has come";
    waiting.close();

    const std::vector<StatePin> session = adsrSession();
    auto host = openUi(parent, session);
    ASSERT_NE(host, nullptr);
    const std::vector<uint32_t> opened = panelPixels(host->window());
    // Node 2 of the ADSR at (84, 80) on a 400 x 200 panel, dragged up and right.
    drag(host->window(), {{84, 80}, {90, 70}, {101, 52}});
    host->idle();
    const std::vector<uint32_t> dragged = panelPixels(host->window());
    const std::map<std::string, std::string> sent = host->sentTexts();
    host->close();

    const std::string printed =
        restoredInModhost(session,
                          "paint opened.png\ndown 84 80 left\nmove 90 70 left\nmove 101 52 left\nup 101 52\n"
                          "print nodes\nprint EnvParams\npaint dragged.png\n");
    ASSERT_TRUE(sent.count("nodes") == 1 && sent.count("envparams") == 1);
    EXPECT_EQ("nodes=" + sent.at("nodes") + "\nEnvParams=" + sent.at("envparams") + "\n", printed);
    EXPECT_THAT(printed, HasSubstr("(2.52500,7.40000)"))
        << "17 pixels right and 28 up: 4.25 units, level 7.4";

    // A host that saved what the plug-in stored restores it into a fresh UI: the dragged shape.
    std::vector<StatePin> saved = session;
    for (StatePin& pin : saved)
        if (sent.count(pin.key) != 0) pin.value = sent.at(pin.key);
    auto restored = openUi(parent, saved);
    ASSERT_NE(restored, nullptr);
    const std::vector<uint32_t> reopened = panelPixels(restored->window());
    restored.reset();
    // Read only now: reading a PNG resets cairo's caches, which a live UI still uses.
    EXPECT_EQ(pictureDifference(opened, 400, readPng(path("opened.png"))), "");
    EXPECT_EQ(pictureDifference(dragged, 400, readPng(path("dragged.png"))), "");
    EXPECT_EQ(pictureDifference(reopened, 400, readPng(path("dragged.png"))), "");
}

// The Load button under the panel runs the editor's load through the desktop's file chooser (a stand-in
// zenity here); without any chooser the panel says so and nothing waits.
TEST_F(Lv2UiTest, TheLoadButtonOpensTheDesktopChooser) {
    std::ofstream(path("save.txt")) << "pin nodes=(0,0)(0.2,10)(3,5)(6,0)(7,0)(8,0)(9,0)(10,0)(11,0)\n"
                                       "dialog shape.qv8\npin Save=1\npin Save=0\n";
    ASSERT_EQ(run({"gui", KORVELLE_PATH, "--script", "save.txt"}).status, 0);
    std::ofstream(path("load.txt")) << "dialog shape.qv8\npin Load=1\npin Load=0\nprint nodes\n";
    const ModhostResult loaded = run({"gui", KORVELLE_PATH, "--script", "load.txt"});
    ASSERT_EQ(loaded.status, 0) << loaded.err;

    std::filesystem::create_directory(path("bin"));
    std::ofstream(path("bin/zenity")) << "#!/bin/sh\nprintf '%s\\n' '" << path("shape.qv8") << "'\n";
    std::filesystem::permissions(path("bin/zenity"), std::filesystem::perms::owner_all);
    std::filesystem::create_directory(path("empty"));
    const unsigned long parent = client_->createWindow(500, 300);
    for (const std::string& folder : {path("empty"), path("bin")}) {
        auto host = openUi(parent, adsrSession());
        ASSERT_NE(host, nullptr);
        const std::map<std::string, std::string> sent = clickLoad(*host, folder);
        if (folder == path("bin")) {
            ASSERT_EQ(sent.count("nodes"), 1u);
            EXPECT_EQ("nodes=" + sent.at("nodes") + "\n", loaded.out);
        } else {
            EXPECT_EQ(sent.count("nodes"), 0u) << "nothing was loaded";
        }
    }
}

// A host that destroys its window before it lets the UI go: the UI asks to be closed on its next idle
// call and goes without an X error reaching the host's handler (Xlib's default one ends the process).
TEST_F(Lv2UiTest, AParentDestroyedFirstEndsTheUiQuietly) {
    const unsigned long parent = client_->createWindow(500, 300);
    auto host = openUi(parent, adsrSession());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->idle(), 0);
    client_->destroy(parent);
    XSetErrorHandler(nullptr);  // the default handler: any error now ends the test program
    EXPECT_EQ(host->idle(), 1);
    host->close();
}

// The view the editor keeps in the state goes to the plug-in as the floats it is: a scroll by a drag on
// an empty spot and a zoom by a Shift-drag.
TEST_F(Lv2UiTest, TheViewIsSentAsFloats) {
    const unsigned long parent = client_->createWindow(500, 300);
    auto host = openUi(parent, adsrSession());
    ASSERT_NE(host, nullptr);
    drag(host->window(), {{300, 40}, {290, 40}, {270, 40}});
    host->idle();
    client_->key("Shift_L", true);
    drag(host->window(), {{300, 40}, {310, 40}});  // 1% a pixel
    client_->key("Shift_L", false);
    host->idle();
    const auto sent = host->sentValues();
    host->close();
    const std::pair<const char*, float> expected[] = {{"horiz_scroll_offset", 30.0f}, {"horiz_zoom", 1.1f}};
    for (const auto& [key, value] : expected) {
        ASSERT_EQ(sent.count(key), 1u) << key;
        EXPECT_EQ(sent.at(key).first, LV2_ATOM__Float) << key;
        ASSERT_EQ(sent.at(key).second.size(), sizeof(float)) << key;
        float got = 0.0f;
        std::memcpy(&got, sent.at(key).second.data(), sizeof got);
        EXPECT_EQ(got, value) << key;
    }
}

// The file chooser's answer goes into the editor's 300-byte buffer with its NUL: a path of 299
// characters loads, one of 300 is refused as too long for it, and nothing is written past the buffer.
TEST_F(Lv2UiTest, AChosenPathThatFillsTheBufferLeavesRoomForTheNul) {
    constexpr size_t room = 300;
    std::ofstream(path("save.txt")) << "pin nodes=(0,0)(0.2,10)(3,5)(6,0)(7,0)(8,0)(9,0)(10,0)(11,0)\n"
                                       "dialog shape.qv8\npin Save=1\npin Save=0\n";
    ASSERT_EQ(run({"gui", KORVELLE_PATH, "--script", "save.txt"}).status, 0);
    std::string deep = path("");
    while (deep.size() + 100 < room) {
        deep += std::string(60, 'd') + "/";
        std::filesystem::create_directory(deep);
    }
    const std::string fits = deep + std::string(room - 1 - deep.size() - std::strlen("/shape.qv8"), 'f');
    std::filesystem::path bin = path("bin");
    std::filesystem::create_directory(bin);
    const unsigned long parent = client_->createWindow(500, 300);
    for (const auto& [folder, loads] : {std::pair{fits, true}, std::pair{fits + "x", false}}) {
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(path("shape.qv8"), folder + "/shape.qv8");
        const std::string chosen = folder + "/shape.qv8";
        ASSERT_EQ(chosen.size(), loads ? room - 1 : room);
        std::ofstream(bin / "zenity") << "#!/bin/sh\nprintf '%s\\n' '" << chosen << "'\n";
        std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
        auto host = openUi(parent, adsrSession());
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(clickLoad(*host, bin).count("nodes"), loads ? 1u : 0u) << chosen.size() << " characters";
    }
}

}  // namespace
