// What a well-kept bundle tells a host, read from the generated Turtle and the built binaries: a
// version, a license and a maintainer; a range around every control's default and scale points and
// around every numeric parameter; the editor's ui:resize offered, not required; and binaries that carry
// their own C++ and GCC runtimes and export the descriptor alone.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks each listed plug-in twice over: its metadata as lilv reads it from the installed bundles,
// and its shared library as readelf prints it. The fixture builds a fresh lilv world for each test
// and looks the plug-in up by its URI; the tests then query that world through `get` and `all`,
// whose subject is the plug-in, its maintainer, a parameter or a UI. A URI added to this list runs
// through every test of the suite, which is instantiated at the end.
const char* const plugins[] = {"https://quorvanta.example/lv2/korvelle", "https://morvane.example/lv2/miravent",
                               "https://morvane.example/lv2/sorbelin"};
const std::string doap = "http://usefulinc.com/ns/doap#";
const std::string foaf = "http://xmlns.com/foaf/0.1/";
const std::string rdfs = "http://www.w3.org/2000/01/rdf-schema#";

// The standard output of a command.
std::string output(const std::string& command) {
    // A command that cannot be started and one that prints nothing both give an empty string, and
    // the exit status is dropped, so callers have to check the text itself.
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// Nodes handed out by `uri` and `get` belong to the fixture and stay valid until TearDown; a test
// must not free them.
class Metadata : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* uri = lilv_new_uri(world_, GetParam());
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
        // A fatal failure here keeps the test body from running, so the tests use `plugin_` and
        // `subject_` without a null check.
        ASSERT_NE(plugin_, nullptr);
        subject_ = lilv_plugin_get_uri(plugin_);
        // `get` and `all` query the world's model directly, so the data has to be loaded before
        // the first query.
        lilv_world_load_resource(world_, subject_);  // the plug-in's own file, beyond the manifest
    }
    void TearDown() override {
        // Nodes go before the world they were created in.
        for (LilvNode* node : owned_) lilv_node_free(node);
        lilv_world_free(world_);
    }
    const LilvNode* uri(const std::string& text) { return owned_.emplace_back(lilv_new_uri(world_, text.c_str())); }
    // The one value of `predicate` on `subject`, or null.
    const LilvNode* get(const LilvNode* subject, const std::string& predicate) {
        LilvNode* value = lilv_world_get(world_, subject, uri(predicate), nullptr);
        return value != nullptr ? owned_.emplace_back(value) : nullptr;
    }
    // Values are copied into strings, so they outlive the node collection freed here. No match
    // gives an empty vector, and a loop over it checks nothing.
    std::vector<std::string> all(const LilvNode* subject, const std::string& predicate) {
        std::vector<std::string> values;
        LilvNodes* nodes = lilv_world_find_nodes(world_, subject, uri(predicate), nullptr);
        LILV_FOREACH (nodes, i, nodes) values.emplace_back(lilv_node_as_string(lilv_nodes_get(nodes, i)));
        lilv_nodes_free(nodes);
        return values;
    }

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    const LilvNode* subject_ = nullptr;
    std::vector<LilvNode*> owned_;
};

TEST_P(Metadata, VersionLicenseAndMaintainerAreDeclared) {
    for (const char* version : {LV2_CORE__minorVersion, LV2_CORE__microVersion}) {
        const LilvNode* number = get(subject_, version);
        ASSERT_TRUE(number != nullptr && lilv_node_is_int(number)) << version;
        EXPECT_EQ(lilv_node_as_int(number) % 2, 0) << version << ": odd numbers mark development builds";
    }
    // Not null: the loop above has asserted it. Zero is even and passes there, so it needs its own
    // check.
    const LilvNode* minor = get(subject_, LV2_CORE__minorVersion);
    EXPECT_GT(lilv_node_as_int(minor), 0) << "above the unversioned builds before it";
    const LilvNode* license = get(subject_, doap + "license");
    ASSERT_NE(license, nullptr);
    EXPECT_TRUE(lilv_node_is_uri(license));
    const LilvNode* maintainer = get(subject_, doap + "maintainer");
    ASSERT_NE(maintainer, nullptr);
    const LilvNode* name = get(maintainer, foaf + "name");
    const LilvNode* mbox = get(maintainer, foaf + "mbox");
    const LilvNode* homepage = get(maintainer, foaf + "homepage");
    ASSERT_TRUE(name != nullptr && mbox != nullptr && homepage != nullptr);
    EXPECT_TRUE(lilv_node_is_string(name));
    // `rfind` with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(std::string(lilv_node_as_uri(mbox)).rfind("mailto:", 0), 0u);
    // The project's own, on the example domain of the plug-in's URI.
    const std::string plugin = GetParam();
    const std::string domain = plugin.substr(0, plugin.find('/', std::string("https://").size()));
    // The added slash ends the host name, so an address on "quorvanta.example.org" does not pass
    // for "quorvanta.example".
    for (const LilvNode* address : {homepage, license})
        EXPECT_EQ(std::string(lilv_node_as_uri(address)).rfind(domain + "/", 0), 0u) << lilv_node_as_uri(address);
    EXPECT_NE(std::string(lilv_node_as_uri(mbox)).find(domain.substr(std::string("https://").size())),
              std::string::npos);
}

// A default or scale point outside its range freezes a generic UI's control on its first choice.
TEST_P(Metadata, EveryControlsRangeHoldsItsDefaultAndScalePoints) {
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin_); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        // Output controls are control ports too, so they need a full range as much as the inputs
        // do.
        if (!lilv_port_is_a(plugin_, port, uri(LV2_CORE__ControlPort))) continue;
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin_, port));
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin_, port, &def, &min, &max);
        // The caller owns the three nodes. They are wrapped before the assertion below, which
        // returns early when one is missing, so the others are still freed.
        const std::unique_ptr<LilvNode, decltype(&lilv_node_free)> d(def, lilv_node_free), lo(min, lilv_node_free),
            hi(max, lilv_node_free);
        ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr) << symbol;
        const float low = lilv_node_as_float(min), high = lilv_node_as_float(max);
        EXPECT_LT(low, high) << symbol;
        EXPECT_TRUE(low <= lilv_node_as_float(def) && lilv_node_as_float(def) <= high) << symbol;
        LilvScalePoints* points = lilv_port_get_scale_points(plugin_, port);
        LILV_FOREACH (scale_points, p, points) {
            const float value = lilv_node_as_float(lilv_scale_point_get_value(lilv_scale_points_get(points, p)));
            EXPECT_TRUE(low <= value && value <= high) << symbol << " scale point " << value;
        }
        lilv_scale_points_free(points);
    }
}

TEST_P(Metadata, EveryNumericParameterHasARange) {
    for (const std::string& parameter : all(subject_, LV2_PATCH__writable)) {
        const LilvNode* subject = uri(parameter);
        // This `rdfs:range` is the parameter's value type; the numeric limits are the minimum and
        // maximum read further down.
        const LilvNode* range = get(subject, rdfs + "range");
        ASSERT_NE(range, nullptr) << parameter;
        const std::string type = lilv_node_as_uri(range);
        // Other types, such as paths and strings, have no limits to check.
        if (type != LV2_ATOM__Int && type != LV2_ATOM__Float) continue;
        const LilvNode* low = get(subject, LV2_CORE__minimum);
        const LilvNode* high = get(subject, LV2_CORE__maximum);
        ASSERT_TRUE(low != nullptr && high != nullptr) << parameter;
        EXPECT_LT(lilv_node_as_float(low), lilv_node_as_float(high)) << parameter;
        // Unlike a control port, a parameter may leave out its default; one that is given must lie
        // within the limits, ends included.
        if (const LilvNode* def = get(subject, LV2_CORE__default)) {
            EXPECT_TRUE(lilv_node_as_float(low) <= lilv_node_as_float(def) &&
                        lilv_node_as_float(def) <= lilv_node_as_float(high))
                << parameter;
        }
    }
}

// A UI extension feature marked deprecated is offered, not demanded.
TEST_P(Metadata, UisRequireNoResize) {
    LilvUIs* uis = lilv_plugin_get_uis(plugin_);
    LILV_FOREACH (uis, u, uis) {
        const LilvNode* ui = lilv_ui_get_uri(lilv_uis_get(uis, u));
        for (const std::string& feature : all(ui, LV2_CORE__requiredFeature))
            EXPECT_NE(feature, LV2_UI__resize) << lilv_node_as_uri(ui);
    }
    lilv_uis_free(uis);
}

// The binary needs neither libstdc++ nor libgcc_s, and defines one dynamic symbol: the descriptor.
TEST_P(Metadata, BinaryCarriesItsRuntimesAndExportsTheDescriptorAlone) {
    char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin_)), nullptr);
    ASSERT_NE(path, nullptr);
    const std::string binary = path;
    lilv_free(path);
    const std::string dynamic = output("readelf -d -W '" + binary + "'");
    // Guards the loop below: it looks for text that must be absent, and empty output would pass
    // it.
    ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos) << "readelf answered nothing: " << binary;
    // The opening bracket anchors the library's name while its version stays open: "[libstdc++"
    // matches "[libstdc++.so.6]".
    for (const char* runtime : {"libstdc++", "libgcc_s"})
        EXPECT_EQ(dynamic.find(std::string("[") + runtime), std::string::npos) << runtime << " in\n" << dynamic;
    std::istringstream symbols(output("readelf --dyn-syms -W '" + binary + "'"));
    std::set<std::string> exported;
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string number, value, size, type, bind, visibility, section, name;
        // A symbol row has eight fields, as in "5: 0000000000001139 42 FUNC GLOBAL DEFAULT 12
        // lv2_descriptor". Blank lines, the title and the nameless first entry have fewer and are
        // skipped.
        if (!(fields >> number >> value >> size >> type >> bind >> visibility >> section >> name)) continue;
        // "UND" marks symbols the binary imports, and "Ndx" is the column heading, whose row also
        // has eight fields.
        if (section != "UND" && section != "Ndx" && bind != "LOCAL") exported.insert(name);
    }
    EXPECT_EQ(exported, std::set<std::string>{"lv2_descriptor"});
}

// Test names cannot hold a URI's punctuation, so the part after the last slash serves, such as
// "korvelle". These endings must differ between plug-ins, since names within a suite have to be
// unique.
INSTANTIATE_TEST_SUITE_P(Plugins, Metadata, ::testing::ValuesIn(plugins), [](const auto& info) {
    const std::string uri = info.param;
    return uri.substr(uri.rfind('/') + 1);
});

}  // namespace
