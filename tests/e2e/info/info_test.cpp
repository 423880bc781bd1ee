// modhost info on Korvelle (its description and the pin table it declares) and on the probe module.
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "modhost_fixture.h"
#include "se_abi.h"

namespace {

using ::testing::HasSubstr;

// What the library itself answers, asked directly through its exports, to compare modhost's report with.
struct LibraryFacts {
    // Stays empty when the library cannot be loaded, lacks the export, reports failure or gives no
    // text, so an empty value does not tell these cases apart.
    std::string about;
    // Turns true only when makeModule hands back a GUI object; the tests choose between kinds "1
    // 2" and "1" by it, so they hold for a library with or without a GUI.
    bool makesGui = false;
};

// Never fails by itself: whatever cannot be asked keeps its default, and the calling test has to
// notice. The result owns its text, so it can be used after the library is closed.
LibraryFacts askLibrary(const char* path) {
    LibraryFacts facts;
    // RTLD_NOW resolves the functions at once, so an unresolved symbol gives a null handle here
    // and not a crash at the first call. RTLD_LOCAL keeps the module's symbols from serving
    // libraries loaded later.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return facts;
    auto properties = reinterpret_cast<SEGetModulePropertiesFn>(dlsym(handle, "getModuleProperties"));
    auto make = reinterpret_cast<SEMakeModuleFn>(dlsym(handle, "makeModule"));
    SEModuleInfo info{};
    // The text is copied into a std::string here because info.about may point into the library's
    // own memory, which can be gone after dlclose.
    if (properties != nullptr && properties(0, &info) != 0 && info.about != nullptr) facts.about = info.about;
    // The object is made with null for its last two arguments, only to see whether the library
    // offers a GUI. A missing export and a null object end the same way, with makesGui left false.
    if (SEPlug* gui = make != nullptr ? make(0, SE_PLUG_GUI, nullptr, nullptr) : nullptr) {
        facts.makesGui = true;
        // The object must be disposed of before dlclose, since guiDispatch is code inside the
        // library. It is not touched after this call.
        gui->guiDispatch(gui, SE_GUI_EV_DISPOSE, 0, 0, nullptr, 0);
    }
    dlclose(handle);
    return facts;
}

// Undoes the JSON string escapes modhost writes (\n \t \" \\ \uXXXX below U+0100).
std::string unescapeJson(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Stepping past the backslash consumes the pair together, so an escaped backslash followed
        // by the letter n gives a backslash and an n, not a line break.
        const char code = text[++i];
        if (code == 'n')
            out += '\n';
        else if (code == 't')
            out += '\t';
        else if (code == 'r')
            out += '\r';
        else if (code == 'u')
            out += static_cast<char>(std::stoi(text.substr(i + 1, 4), nullptr, 16)), i += 4;
        else
            out += code;
    }
    return out;
}

// The pin table Korvelle declares, as modhost info prints it.
const char* const korvellePinTable =
    "index  pos  name                 dir  kind   flags    default            list\n"
    "0      0    Gate                 in   audio  0x0      \"0\"                -\n"
    "1      1    Modulation           in   audio  0x0      \"0\"                -\n"
    "2      2    Modulated Seg        in   list   0x8500   \"2\"                "
    "\"1=0,2=1,3=2,4=3,5=4,6=5,7=6,8=7,None=8\"\n"
    "3      3    Modulation Type      in   list   0x8400   \"0\"                \"Amplitude,Rate\"\n"
    "4      4    Sustain Seg          in   list   0x8500   -                  -\n"
    "5      5    End Seg              in   list   0x8500   -                  -\n"
    "6      6    Invert               in   list   0x8400   \"0\"                \"No,Yes\"\n"
    "7      7    Amp/Mod              in   list   0x8400   \"0\"                \"Amp,Mod\"\n"
    "8      8    Envelope Out         out  audio  0x0      -                  -\n"
    "9      9    EnvParams            in   text   0x8500   -                  -\n"
    "10     -    nodes                in   text   0x10500  -                  -\n"
    "11     -    Horiz Zoom           in   float  0x10500  -                  -\n"
    "12     -    Horiz Scroll Offset  in   float  0x10500  -                  -\n"
    "13     -    Load                 in   bool   0x400    -                  -\n"
    "14     -    Save                 in   bool   0x400    -                  -\n"
    "15     -    File Name            in   text   0x10410  \"Envelope001.qv8\"  \"qv8\"\n"
    "16     -    Bkgd RGB             in   int    0x400    -                  -\n"
    "17     -    Text RGB             in   int    0x400    -                  -\n"
    "18     -    Line RGB             in   int    0x400    -                  -\n"
    "19     -    Node RGB             in   int    0x400    -                  -\n";

// The same pins as in the table above, so a change to one needs the same change in the other.
// Flags are decimal here (0x8500 is 34048, 0x10410 is 66576), a dash becomes null, and there is no
// pos column. The last line also closes the outer object.
const char* const korvellePinsJson =
    R"("pins":[{"index":0,"name":"Gate","direction":"in","kind":"audio","default":"0","list":null,"flags":0},)"
    R"({"index":1,"name":"Modulation","direction":"in","kind":"audio","default":"0","list":null,"flags":0},)"
    R"({"index":2,"name":"Modulated Seg","direction":"in","kind":"list","default":"2","list":"1=0,2=1,3=2,4=3,5=4,6=5,7=6,8=7,None=8","flags":34048},)"
    R"({"index":3,"name":"Modulation Type","direction":"in","kind":"list","default":"0","list":"Amplitude,Rate","flags":33792},)"
    R"({"index":4,"name":"Sustain Seg","direction":"in","kind":"list","default":null,"list":null,"flags":34048},)"
    R"({"index":5,"name":"End Seg","direction":"in","kind":"list","default":null,"list":null,"flags":34048},)"
    R"({"index":6,"name":"Invert","direction":"in","kind":"list","default":"0","list":"No,Yes","flags":33792},)"
    R"({"index":7,"name":"Amp/Mod","direction":"in","kind":"list","default":"0","list":"Amp,Mod","flags":33792},)"
    R"({"index":8,"name":"Envelope Out","direction":"out","kind":"audio","default":null,"list":null,"flags":0},)"
    R"({"index":9,"name":"EnvParams","direction":"in","kind":"text","default":null,"list":null,"flags":34048},)"
    R"({"index":10,"name":"nodes","direction":"in","kind":"text","default":null,"list":null,"flags":66816},)"
    R"({"index":11,"name":"Horiz Zoom","direction":"in","kind":"float","default":null,"list":null,"flags":66816},)"
    R"({"index":12,"name":"Horiz Scroll Offset","direction":"in","kind":"float","default":null,"list":null,"flags":66816},)"
    R"({"index":13,"name":"Load","direction":"in","kind":"bool","default":null,"list":null,"flags":1024},)"
    R"({"index":14,"name":"Save","direction":"in","kind":"bool","default":null,"list":null,"flags":1024},)"
    R"({"index":15,"name":"File Name","direction":"in","kind":"text","default":"Envelope001.qv8","list":"qv8","flags":66576},)"
    R"({"index":16,"name":"Bkgd RGB","direction":"in","kind":"int","default":null,"list":null,"flags":1024},)"
    R"({"index":17,"name":"Text RGB","direction":"in","kind":"int","default":null,"list":null,"flags":1024},)"
    R"({"index":18,"name":"Line RGB","direction":"in","kind":"int","default":null,"list":null,"flags":1024},)"
    R"({"index":19,"name":"Node RGB","direction":"in","kind":"int","default":null,"list":null,"flags":1024}]})";

using InfoTest = ModhostTest;

// The whole output is compared as one string, so column widths and trailing blanks count too.
TEST_F(InfoTest, KorvelleTextShowsDescriptionAndEveryPin) {
    const LibraryFacts facts = askLibrary(KORVELLE_PATH);
    // rfind with position 0 tests for a prefix. It also stops the test here when the library did
    // not load, because the text is then empty.
    ASSERT_EQ(facts.about.rfind("Korvelle module v2.0.7 \n", 0), 0u) << facts.about;

    const ModhostResult result = run({"info", KORVELLE_PATH});
    ASSERT_EQ(result.status, 0) << result.err;
    // The description can have several lines. Each line break is followed by 14 blanks, the width
    // of "about:" and its padding, so that later lines start below the first one.
    std::string about = "about:        ";
    for (char c : facts.about) about += c == '\n' ? std::string("\n              ") : std::string(1, c);
    const std::string expected =
        "name:         Korvelle\n"
        "identifier:   Korvelle/Quorvanta 2.0+\n" +
        about + "\n" +
        "flags:        0x180\n"
        "sdk version:  2230\n"
        "kinds:        " +
        std::string(facts.makesGui ? "1 2" : "1") + "\n" +
        "pins:         20\n"
        "\n" +
        korvellePinTable;
    EXPECT_EQ(result.out, expected);
    // Notes and warnings count as failures here, even with status 0.
    EXPECT_EQ(result.err, "");
}

// The output is compared as text and not parsed, which also fixes the order of the keys, the lack
// of blanks and the single line break at the end. Head and tail are known, and what lies between
// them must be the escaped description.
TEST_F(InfoTest, KorvelleJsonIsOneObjectWithThePinTable) {
    const LibraryFacts facts = askLibrary(KORVELLE_PATH);
    const ModhostResult result = run({"info", KORVELLE_PATH, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string head = R"({"name":"Korvelle","identifier":"Korvelle/Quorvanta 2.0+","about":")";
    // The flags are the 0x180 of the text output in decimal: 256 + 128 = 384.
    const std::string tail = std::string(R"(","flags":384,"sdkVersion":2230,"kinds":)") +
                             (facts.makesGui ? "[1,2]," : "[1],") + korvellePinsJson + "\n";
    ASSERT_EQ(result.out.rfind(head, 0), 0u) << result.out;
    // Must come before the subtractions below: they are unsigned and would wrap around on a short
    // output. Being strictly greater, it also demands a description that is not empty.
    ASSERT_GT(result.out.size(), head.size() + tail.size());
    ASSERT_EQ(result.out.substr(result.out.size() - tail.size()), tail);
    const std::string about = result.out.substr(head.size(), result.out.size() - head.size() - tail.size());
    EXPECT_EQ(about.find('\n'), std::string::npos) << "line breaks must be escaped";
    // The round trip compares bytes with what the library itself said, so the description need not
    // be repeated here.
    EXPECT_EQ(unescapeJson(about), facts.about);
}

// The probe's about text has quotes, a tab, UTF-8 and a lone Latin-1 byte; its "Swatch" pin belongs to
// the GUI object, so the positions after it are one less than the indexes.
TEST_F(InfoTest, ProbeShowsEscapesPositionsAndKinds) {
    const ModhostResult json = run({"info", PROBE_PATH, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    // Malformed JSON makes parse throw, which fails the test, so this line also checks the syntax
    // of the whole output.
    const nlohmann::json probe = nlohmann::json::parse(json.out);
    // The lone Latin-1 byte comes back as U+00A9, in UTF-8.
    EXPECT_EQ(probe["about"], "Test module\n\"quoted\"\tand caf\xc3\xa9 and \xc2\xa9 Latin-1");
    EXPECT_EQ(probe["flags"], 0);
    EXPECT_EQ(probe["sdkVersion"], 2230);
    EXPECT_EQ(probe["kinds"], nlohmann::json::parse("[1]"));
    // Whole objects are compared: the order of keys does not matter, but a missing or an
    // additional key fails.
    EXPECT_EQ(probe["pins"][4],
              nlohmann::json::parse(R"({"index":4,"name":"Count","direction":"in","kind":"int",)"
                                    R"("default":null,"list":null,"flags":0})"));
    // A default is the text the module declares, hence the string "1" even for a bool pin.
    EXPECT_EQ(probe["pins"][5],
              nlohmann::json::parse(R"({"index":5,"name":"Flag","direction":"in","kind":"bool",)"
                                    R"("default":"1","list":null,"flags":0})"));
    // The escapes as written: a JSON escape for the quote and the tab, \u00a9 for the Latin-1 byte.
    EXPECT_THAT(json.out, HasSubstr(R"(\"quoted\"\tand caf)"
                                    "\xc3\xa9"
                                    R"( and \u00a9 Latin-1")"));

    // Columns are as wide as their longest entry plus two blanks, so these rows are narrower than
    // Korvelle's. A longer pin name in the probe would shift them all.
    const ModhostResult text = run({"info", PROBE_PATH});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("kinds:        1\n"));
    // The leading line break ties the match to the start of a row. Swatch has no position, so
    // index 6 sits at position 5 and index 8 at 7.
    EXPECT_THAT(text.out, HasSubstr("\n1      -    Swatch  in   int    0x400   -        -\n"));
    EXPECT_THAT(text.out, HasSubstr("\n6      5    Label   in   text   0x8400  \"probe\"  -\n"));
    EXPECT_THAT(text.out, HasSubstr("\n8      7    Clock   out  audio  0x0     -        -\n"));
}

}  // namespace
