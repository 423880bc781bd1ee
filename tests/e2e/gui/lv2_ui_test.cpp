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

#include <signal.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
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
constexpr uint32_t notifyPort = 7;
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
            ++cycle_;
            deliverEchoes();
            answer = idle_->idle(ui_);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return answer;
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
    int echoLatency_ = 0;
    int cycle_ = 0;
    std::vector<Echo> echoes_;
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

    // shape.qv8 saved by modhost, and what modhost prints when it loads it.
    ModhostResult savedShapeLoadedInModhost() {
        std::ofstream(path("save.txt")) << "pin nodes=(0,0)(0.2,10)(3,5)(6,0)(7,0)(8,0)(9,0)(10,0)(11,0)\n"
                                           "dialog shape.qv8\npin Save=1\npin Save=0\n";
        const ModhostResult saved = run({"gui", KORVELLE_PATH, "--script", "save.txt"});
        if (saved.status != 0) return saved;
        std::ofstream(path("load.txt")) << "dialog shape.qv8\npin Load=1\npin Load=0\nprint nodes\n";
        return run({"gui", KORVELLE_PATH, "--script", "load.txt"});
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
    // The window opens at the full 400 x 200 panel with the button strip under it, says so in its size
    // hints (which embedding hosts read) and in ui:resize; the least it allows is the editor's
    // SetPanelSize (100 x 60), widened to the strip's four buttons (Load, Save, Undo, Redo).
    EXPECT_EQ(waiting.lastResize(), std::make_pair(400, 200 + buttonStrip));
    const XTestClient::SizeHints hints = client_->sizeHints(waiting.window());
    EXPECT_EQ(std::make_pair(hints.baseWidth, hints.baseHeight), std::make_pair(400, 200 + buttonStrip));
    EXPECT_EQ(std::make_pair(hints.minimumWidth, hints.minimumHeight), std::make_pair(244, 60 + buttonStrip));
    EXPECT_EQ(client_->geometry(waiting.window()).width, 400);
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

// A plug-in echoes what the UI sets a host cycle late, by then the drag has moved on: the UI takes the
// echoes of its own values for what they are, and a long drag ends where modhost's ends.
TEST_F(Lv2UiTest, EchoesOfItsOwnValuesDoNotHoldBackALongDrag) {
    const unsigned long parent = client_->createWindow(500, 300);
    const std::vector<StatePin> session = adsrSession();
    auto host = openUi(parent, session);
    ASSERT_NE(host, nullptr);
    host->echoAfter(2);
    // Node 2 at (84, 80) dragged over 150 moves of a pixel or two, one host idle call per move.
    std::string script = "down 84 80 left\n";
    const XTestClient::Geometry at = client_->geometry(host->window());
    client_->movePointer(at.x + 84, at.y + 80);
    client_->button(Button1, true);
    host->idle(1);
    int x = 84, y = 80;
    for (int move = 1; move <= 150; ++move) {
        x += move % 2;
        y -= move % 3 == 0 ? 1 : 0;
        client_->movePointer(at.x + x, at.y + y);
        host->idle(1);
        script += "move " + std::to_string(x) + " " + std::to_string(y) + " left\n";
    }
    client_->button(Button1, false);
    host->idle();
    script += "up " + std::to_string(x) + " " + std::to_string(y) + "\nprint nodes\nprint EnvParams\n";
    const std::map<std::string, std::string> sent = host->sentTexts();
    host->close();
    const std::string printed = restoredInModhost(session, script);
    ASSERT_EQ(sent.count("nodes"), 1u);
    EXPECT_EQ("nodes=" + sent.at("nodes") + "\nEnvParams=" + sent.at("envparams") + "\n", printed);
}

// Each move is on the screen when the idle call that handled it returns: the picture is read back
// without another idle call (the server is given a moment to take the UI's copy, nothing more).
TEST_F(Lv2UiTest, AMoveIsPaintedInTheIdleCallThatHandledIt) {
    const unsigned long parent = client_->createWindow(500, 300);
    const std::vector<StatePin> session = adsrSession();
    const std::vector<std::pair<int, int>> points = {{84, 80}, {90, 70}, {101, 52}, {101, 52}};
    std::string script;
    for (size_t step = 0; step < points.size(); ++step) {
        const std::string at = std::to_string(points[step].first) + " " + std::to_string(points[step].second);
        script += (step == 0 ? "down " + at + " left" : step + 1 < points.size() ? "move " + at + " left"
                                                                                  : "up " + at) +
                  "\npaint step" + std::to_string(step) + ".png\n";
    }
    restoredInModhost(session, script);
    std::vector<Picture> expected;
    for (size_t step = 0; step < points.size(); ++step)
        expected.push_back(readPng(path("step" + std::to_string(step) + ".png")));
    auto host = openUi(parent, session);
    ASSERT_NE(host, nullptr);
    const XTestClient::Geometry at = client_->geometry(host->window());
    for (size_t step = 0; step < points.size(); ++step) {
        client_->movePointer(at.x + points[step].first, at.y + points[step].second);
        if (step == 0) client_->button(Button1, true);
        if (step + 1 == points.size()) client_->button(Button1, false);
        host->idle(1);
        std::string difference;
        for (int look = 0; look < 40; ++look) {
            difference = pictureDifference(panelPixels(host->window()), 400, expected[step]);
            if (difference.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(difference, "") << "step " << step;
    }
    host->close();
}

// Undo and redo by the keys (with the pointer over the panel inside the host's window, which has the
// focus) and by the strip's buttons: the UI sends the shapes that modhost's undo and redo lines give.
TEST_F(Lv2UiTest, UndoAndRedoByKeysAndButtonsSendWhatModhostsLinesGive) {
    const unsigned long parent = client_->createWindow(500, 300);
    const std::vector<StatePin> session = adsrSession();
    auto host = openUi(parent, session);
    ASSERT_NE(host, nullptr);
    const XTestClient::Geometry at = client_->geometry(host->window());
    const auto shortcut = [&](bool shift, const char* key) {
        client_->movePointer(at.x + 200, at.y + 100);
        client_->key("Control_L", true);
        if (shift) client_->key("Shift_L", true);
        client_->key(key, true);
        client_->key(key, false);
        if (shift) client_->key("Shift_L", false);
        client_->key("Control_L", false);
        host->idle();
    };
    const auto click = [&](int button) {  // 2 Undo, 3 Redo
        drag(host->window(), {{4 + button * 60 + 20, 200 + buttonStrip / 2}});
        host->idle();
    };
    client_->focus(parent);
    std::vector<std::string> seen;
    const auto look = [&] {
        const std::map<std::string, std::string> sent = host->sentTexts();
        seen.push_back("nodes=" + (sent.count("nodes") ? sent.at("nodes") : "") + "\nEnvParams=" +
                       (sent.count("envparams") ? sent.at("envparams") : "") + "\n");
    };
    drag(host->window(), {{84, 80}, {90, 70}, {101, 52}});
    host->idle();
    drag(host->window(), {{165, 200 - 3}, {180, 150}});  // node 3, at the bottom
    host->idle();
    look();
    shortcut(false, "z");
    look();
    shortcut(false, "z");
    look();
    shortcut(false, "y");
    look();
    click(3);
    look();
    click(2);
    look();
    shortcut(true, "z");
    look();
    host->close();
    std::string printed;
    for (const std::string& line : seen) printed += line;
    const std::string shape = "print nodes\nprint EnvParams\n";
    EXPECT_EQ(printed, restoredInModhost(session, "down 84 80 left\nmove 90 70 left\nmove 101 52 left\n"
                                                  "up 101 52\ndown 165 197 left\nmove 180 150 left\n"
                                                  "up 180 150\n" + shape + "undo\n" + shape + "undo\n" +
                                                  shape + "redo\n" + shape + "redo\n" + shape + "undo\n" +
                                                  shape + "redo\n" + shape));
}

// The Load button under the panel runs the editor's load through the desktop's file chooser (a stand-in
// zenity here); without any chooser the panel says so and nothing waits.
TEST_F(Lv2UiTest, TheLoadButtonOpensTheDesktopChooser) {
    const ModhostResult loaded = savedShapeLoadedInModhost();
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

// The chooser runs beside the host's loop: idle calls return while it is open, the panel takes no input
// meanwhile, the answer is loaded once it comes, and a UI closed with a chooser open ends it.
TEST_F(Lv2UiTest, TheChooserLeavesTheHostsLoopRunning) {
    const ModhostResult loaded = savedShapeLoadedInModhost();
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    // A stand-in zenity that answers only once the test says so (or gives up after 10 s, cancelled).
    std::filesystem::create_directory(path("bin"));
    std::ofstream(path("bin/zenity")) << "#!/bin/sh\necho $$ > '" << path("asked") << "'\nn=0\n"
                                      << "while [ ! -e '" << path("go") << "' ]; do\n"
                                      << "  n=$((n+1)); [ $n -gt 200 ] && exit 1; sleep 0.05\ndone\n"
                                      << "printf '%s\\n' '" << path("shape.qv8") << "'\n";
    std::filesystem::permissions(path("bin/zenity"), std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (path("bin") + ":" + oldPath).c_str(), 1);  // the stand-in first; sleep from the rest
    const unsigned long parent = client_->createWindow(500, 300);
    auto host = openUi(parent, adsrSession());
    ASSERT_NE(host, nullptr);
    drag(host->window(), {{20, 200 + buttonStrip / 2}});  // Load
    host->idle();
    EXPECT_TRUE(std::filesystem::exists(path("asked"))) << "the chooser did not open";
    EXPECT_EQ(host->sentTexts().count("nodes"), 0u) << "the idle calls waited for the chooser's answer";
    drag(host->window(), {{84, 80}, {101, 52}});  // node 2, while the chooser is open
    host->idle();
    EXPECT_EQ(host->sentTexts().count("nodes"), 0u) << "the panel took input under the chooser";
    std::ofstream(path("go")).close();
    for (int call = 0; call < 400 && host->sentTexts().count("nodes") == 0; ++call) host->idle(1);
    ASSERT_EQ(host->sentTexts().count("nodes"), 1u);
    EXPECT_EQ("nodes=" + host->sentTexts().at("nodes") + "\n", loaded.out);

    // Closed with a chooser open: the chooser goes with the UI.
    std::filesystem::remove(path("go"));
    std::filesystem::remove(path("asked"));
    drag(host->window(), {{20, 200 + buttonStrip / 2}});
    for (int call = 0; call < 400 && !std::filesystem::exists(path("asked")); ++call) host->idle(1);
    setenv("PATH", oldPath.c_str(), 1);
    pid_t chooser = 0;
    std::ifstream(path("asked")) >> chooser;
    ASSERT_GT(chooser, 0);
    host->close();
    EXPECT_NE(kill(chooser, 0), 0) << "the chooser outlived the UI";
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
