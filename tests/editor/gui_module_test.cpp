// The editor towards the host: construction, opening with and without restore, pin changes, the
// "open" message, colours and the file name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_pins.h"
#include "gui_fake_host.h"
#include "node_text.h"

namespace {

using Call = GuiFakeHost::Call;

std::string repeated(const std::string& item, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += item;
    return text;
}

// "SetPinValue 4 8", "SetPinText 15 Envelope001.qv8", "SetPinList 5 ..." for the pin-writing calls.
std::vector<std::string> pinWrites(const std::vector<Call>& calls) {
    std::vector<std::string> writes;
    for (const Call& call : calls) {
        const std::string pin = std::to_string(call.index);
        // Both numbers are printed because the pin decides which one counts: "SetPinValue 11 0
        // 1.000000" carries its value in opt, "SetPinValue 5 7 0.000000" in value.
        if (call.opcode == SE_GUI_SET_PIN_VALUE)
            writes.push_back("SetPinValue " + pin + " " + std::to_string(call.value) + " " +
                             std::to_string(call.opt));
        if (call.opcode == SE_GUI_SET_PIN_TEXT) writes.push_back("SetPinText " + pin + " " + call.text);
        if (call.opcode == SE_GUI_SET_PIN_LIST) writes.push_back("SetPinList " + pin + " " + call.text);
    }
    return writes;
}

TEST(GuiModule, ConstructionAsksForPanelSizeAndSetting) {
    GuiFakeHost host;
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].opcode, SE_GUI_SET_PANEL_SIZE);
    EXPECT_EQ(host.calls[0].index, 100);
    EXPECT_EQ(host.calls[0].value, 60);
    EXPECT_EQ(host.calls[1].opcode, SE_GUI_PANEL_SETTING);
    EXPECT_EQ(host.calls[1].index, 1);
    const GuiModule& editor = host.editor();
    EXPECT_EQ(editor.audioSampleRate, 44100.0f);
    EXPECT_EQ(editor.zoom, 1.0f);
    EXPECT_EQ(editor.draggedNode, -1);
    EXPECT_EQ(editor.seenWidth, 100);
    // A fixed starting value, not one derived from the colours: the shade rule would give 0x3C3CC8
    // for the construction colours.
    EXPECT_EQ(editor.shadeColour, 0xB4B4C8u);
}

TEST(GuiModule, OpeningANewEditorWritesItsValuesIntoThePins) {
    GuiFakeHost host;
    // With reports off, the log holds only what initialise writes by itself. With them on, the
    // report of the "nodes" text would add "EnvParams" writes.
    host.reportSetsBack = false;
    host.calls.clear();
    host.editor().initialise(false);
    // The whole list is compared, so the order and number of writes count too. Colours appear in
    // decimal: 140 is 0x00008C and 5668339 is 0x567DF3.
    const std::vector<std::string> expected = {
        "SetPinValue 2 8 0.000000",
        "SetPinValue 3 0 0.000000",
        "SetPinValue 4 8 0.000000",
        "SetPinValue 5 7 0.000000",
        "SetPinValue 6 0 0.000000",
        "SetPinValue 7 0 0.000000",
        "SetPinText 15 Envelope001.qv8",
        "SetPinList 15 qv8",
        "SetPinValue 16 140 0.000000",
        "SetPinValue 17 14737632 0.000000",
        "SetPinValue 18 5668339 0.000000",
        "SetPinValue 19 56550 0.000000",
        "SetPinValue 11 0 1.000000",
        "SetPinValue 12 0 0.000000",
        "SetPinList 5 1=0,2=1,3=2,4=3,5=4,6=5,7=6,8=7",
        "SetPinList 4 1=0,2=1,3=2,4=3,5=4,6=5,7=6,None=8",
        // The "nodes" pin is empty: the default text goes to it, and no report comes back here.
        "SetPinText 10 " + std::string(nodetext::defaultNodes),
    };
    EXPECT_EQ(pinWrites(host.calls), expected);
    const std::vector<Call> resolves = host.callsOf(SE_GUI_RESOLVE_FILE_NAME);
    ASSERT_EQ(resolves.size(), 1u);
    // The call's value is the room in the name buffer, in UTF-16 units, and not the length of the
    // name.
    EXPECT_EQ(resolves[0].value, 300);
    EXPECT_EQ(resolves[0].text, "Envelope001.qv8");
    EXPECT_EQ(std::string(host.editor().filePath), "Envelope001.qv8");
    EXPECT_EQ(std::string(host.editor().fileTitle), "Envelope001.qv8");
    // The colours read back from the pins derive the shade.
    EXPECT_EQ(host.editor().shadeColour, 0x3C3CC8u);
}

TEST(GuiModule, ReportOfTheDefaultNodesTextBuildsEnvParams) {
    GuiFakeHost host;
    // Reports are on here, so the default text written to the "nodes" pin comes back as a pin
    // change while initialise still runs, and that change is what sends "EnvParams".
    host.editor().initialise(false);
    EXPECT_EQ(host.text(editorpin::nodes), nodetext::defaultNodes);
    const std::vector<std::string> envParams = host.textsSentTo(editorpin::envParams);
    ASSERT_FALSE(envParams.empty());
    // One pair for each of the eight stages: the level reached, 0, then 4410. Default nodes lie
    // 0.1 s apart, which is 4410 samples at 44100 a second; a stage that keeps its level gives its
    // length here instead of a rate.
    EXPECT_EQ(envParams.back(), repeated("0.,4410,", 8));
    EXPECT_EQ(host.text(editorpin::envParams), repeated("0.,4410,", 8));
    // The pins hold the editor's values, read back into the editor.
    EXPECT_EQ(host.intValue(editorpin::endSeg), 7);
    EXPECT_EQ(host.editor().shape.endSeg, 7);
    EXPECT_EQ(host.floatValue(editorpin::horizZoom), 1.0f);
}

TEST(GuiModule, RestoringReadsThePinsAsTheyAre) {
    GuiFakeHost host;
    host.setInt(editorpin::modulatedSeg, 3);
    host.setInt(editorpin::modulationType, 1);
    host.setInt(editorpin::sustainSeg, 0x10002);  // read as its low 16 bits
    host.setInt(editorpin::endSeg, 4);
    host.setInt(editorpin::invert, 1);
    host.setInt(editorpin::ampMod, 1);
    host.setFloat(editorpin::horizZoom, -2.0f);  // taken as it comes when opening
    host.setFloat(editorpin::horizScrollOffset, 12.5f);
    host.setInt(editorpin::backgroundRgb, 0xFFFFFF);
    host.setInt(editorpin::lineRgb, 0x567DF3);
    host.setInt(editorpin::textRgb, 0x010203);
    host.setInt(editorpin::nodeRgb, 0x040506);
    host.setText(editorpin::nodes, "(0,0)(2,10)(3,5)(4,5)(5,5)(6,0)(7,0)(8,0)(9,0)");
    host.calls.clear();
    host.editor().initialise(true);

    const GuiModule& editor = host.editor();
    EXPECT_EQ(editor.shape.modulatedSeg, 3);
    EXPECT_EQ(editor.shape.modulationType, 1);
    EXPECT_EQ(editor.shape.sustainSeg, 2);
    EXPECT_EQ(editor.shape.endSeg, 4);
    EXPECT_EQ(editor.shape.invert, 1);
    EXPECT_EQ(editor.shape.ampMod, 1);
    EXPECT_EQ(editor.zoom, -2.0f);
    EXPECT_EQ(editor.scrollOffset, 12.5f);
    EXPECT_EQ(editor.textColour, 0x010203u);
    EXPECT_EQ(editor.nodeColour, 0x040506u);
    EXPECT_EQ(editor.shadeColour, 0xC3C3C3u);  // a white background above the line colour darkens
    // Text units are a tenth of the node's coordinates and y runs downwards: (2,10) becomes x = 2
    // * 10 = 20 and y = 100 - 10 * 10 = 0.
    EXPECT_EQ(editor.shape.nodePoints[1].x, 20.0f);
    EXPECT_EQ(editor.shape.nodePoints[1].y, 0.0f);
    // Only the lists are written, and "EnvParams" from the restored nodes.
    for (const Call& call : host.calls) EXPECT_NE(call.opcode, SE_GUI_SET_PIN_VALUE);
    ASSERT_EQ(host.textsSentTo(editorpin::envParams).size(), 1u);
    // The first stage climbs from level 0 to 1 over 2 text units, 2 * 4410 = 8820 samples, so its
    // rate is 1 / 8820 = 1.133787e-004. The 0.5 after it is the next stage's target, from node
    // (3,5). The exponent has three digits.
    EXPECT_EQ(host.textsSentTo(editorpin::envParams)[0].substr(0, 21), "1.,1.133787e-004,0.5,");
    // A restored text is read but not sent again, so the pin keeps the text exactly as it was
    // stored.
    EXPECT_TRUE(host.textsSentTo(editorpin::nodes).empty());
    // No file name: nothing to resolve.
    EXPECT_TRUE(host.callsOf(SE_GUI_RESOLVE_FILE_NAME).empty());
    EXPECT_EQ(editor.fileName, "");
}

TEST(GuiModule, BlackBackgroundAndLineKeepTheShadeUntilAColourPinChanges) {
    GuiFakeHost host;
    host.setInt(editorpin::textRgb, 0x111111);
    host.editor().initialise(true);
    // The zeros come from the host, whose pins start at 0; the construction colours have been
    // replaced by them.
    EXPECT_EQ(host.editor().backgroundColour, 0u);
    EXPECT_EQ(host.editor().lineColour, 0u);
    EXPECT_EQ(host.editor().textColour, 0x111111u);
    // Opening leaves the shade alone when background and line are both 0, although the other
    // colours are taken over.
    EXPECT_EQ(host.editor().shadeColour, 0xB4B4C8u);
    // A pin report derives the shade without that exception. The sums are equal, which lightens,
    // so each channel becomes 0 + 60 = 0x3C.
    host.change(editorpin::lineRgb);
    EXPECT_EQ(host.editor().shadeColour, 0x3C3C3Cu);
}

struct ShadeCase {
    uint32_t background;
    uint32_t line;
    uint32_t shade;
};

// The channel sums of background and line decide the direction: a background sum above the line's
// takes 60 from each channel, otherwise 60 is added. For the first case the sums are 140 and 86 +
// 125 + 243 = 454, so 0x00008C lightens to 0x3C3CC8. Red is the lowest byte. Darkening stops at 0,
// but lightening wraps within its channel.
TEST(GuiModule, ShadeColourFollowsBackgroundAndLine) {
    const ShadeCase cases[] = {
        {0x00008C, 0x567DF3, 0x3C3CC8},      // construction colours: red 200, green 60, blue 60
        {0xFA0000, 0xFFFFFF, 0x363C3C},      // blue 250 wraps past 255 to 54
        {0xFFFFFF, 0x567DF3, 0xC3C3C3},      // a lighter background darkens by 60
        {0x102030, 0x000000, 0x000000},      // darkening stops at 0
        {0x808080, 0x808080, 0xBCBCBC},      // equal sums lighten
        {0xFF000000, 0x00000000, 0x3C3C3C},  // the byte above the colour is no channel
    };
    for (const ShadeCase& c : cases) {
        // A new host for each case, so no shade or colour carries over from the case before.
        GuiFakeHost host;
        host.setInt(editorpin::backgroundRgb, static_cast<int32_t>(c.background));
        host.setInt(editorpin::lineRgb, static_cast<int32_t>(c.line));
        host.change(editorpin::backgroundRgb);
        // The first report may still pair the new background with the old line colour; only after
        // this second one are both in the editor.
        host.change(editorpin::lineRgb);
        EXPECT_EQ(host.editor().shadeColour, c.shade) << std::hex << c.background << " " << c.line;
    }
}

TEST(GuiModule, PinChangesReachTheirMembers) {
    GuiFakeHost host;
    host.editor().initialise(false);
    GuiModule& editor = host.editor();

    struct Change {
        int32_t pin;
        int32_t value;
        int redraws;
    };
    // The rows run in order on one editor, and the two load rows depend on it: the 1 has to arrive
    // before the 0 for the load to run. The last column is the number of redraws the report itself
    // causes.
    const Change changes[] = {{editorpin::modulatedSeg, 5, 0},
                              {editorpin::modulationType, 1, 0},
                              {editorpin::invert, 1, 0},
                              {editorpin::ampMod, 1, 0},
                              {editorpin::sustainSeg, 3, 1},
                              {editorpin::textRgb, 0x123456, 1},
                              {editorpin::nodeRgb, 0x654321, 1},
                              {editorpin::save, 0, 0},
                              {editorpin::load, 1, 0},
                              {editorpin::load, 0, 1},  // the release runs the load (cancelled here)
                              {1, 5, 0}};
    for (const Change& c : changes) {
        host.setInt(c.pin, c.value);
        // The log keeps growing through the loop, so redraws are measured as a difference around
        // the single report.
        const int before = host.redraws();
        host.change(c.pin);
        EXPECT_EQ(host.redraws() - before, c.redraws) << "pin " << c.pin;
    }
    // Only the report is sent, since setting a value on pin 25 would throw in the host.
    host.change(25);  // no such pin: nothing happens
    EXPECT_EQ(editor.shape.modulatedSeg, 5);
    EXPECT_EQ(editor.shape.modulationType, 1);
    EXPECT_EQ(editor.shape.invert, 1);
    EXPECT_EQ(editor.shape.ampMod, 1);
    EXPECT_EQ(editor.shape.sustainSeg, 3);
    EXPECT_EQ(editor.textColour, 0x123456u);
    EXPECT_EQ(editor.nodeColour, 0x654321u);
}

TEST(GuiModule, EndSegChangeRebuildsEnvParams) {
    GuiFakeHost host;
    host.editor().initialise(false);
    // Opening has already sent "EnvParams" at least once, so the check below counts from here.
    const size_t before = host.textsSentTo(editorpin::envParams).size();
    host.setInt(editorpin::endSeg, 1);
    host.change(editorpin::endSeg);
    ASSERT_EQ(host.textsSentTo(editorpin::envParams).size(), before + 1);
    // endSeg counts from 0, so 1 keeps stages 0 and 1. The six stages after it are still written,
    // with length 0, so the text holds eight pairs whatever the end stage is.
    EXPECT_EQ(host.textsSentTo(editorpin::envParams).back(), repeated("0.,4410,", 2) + repeated("0.,0,", 6));
    EXPECT_EQ(host.editor().shape.endSeg, 1);
}

TEST(GuiModule, ZoomAtOrBelowZeroBecomesOneAndIsWrittenBack) {
    // -0.0 compares equal to 0, so it has to be replaced as well, though its bits differ.
    for (const float zoom : {0.0f, -0.0f, -3.0f}) {
        GuiFakeHost host;
        host.setFloat(editorpin::horizZoom, zoom);
        host.change(editorpin::horizZoom);
        EXPECT_EQ(host.editor().zoom, 1.0f);
        // The written 1 is itself reported back at once. It is above zero, so it causes no further
        // write and the exchange ends there.
        EXPECT_EQ(host.floatValue(editorpin::horizZoom), 1.0f);
    }
    GuiFakeHost host;
    host.setFloat(editorpin::horizZoom, 2.5f);
    host.setFloat(editorpin::horizScrollOffset, 40.0f);
    host.change(editorpin::horizZoom);
    host.change(editorpin::horizScrollOffset);
    EXPECT_EQ(host.editor().zoom, 2.5f);
    EXPECT_EQ(host.editor().scrollOffset, 40.0f);
    // Values that are accepted are not echoed to the host; an echo for each accepted value would
    // be reported back and start the next one.
    EXPECT_TRUE(host.callsOf(SE_GUI_SET_PIN_VALUE).empty());
}

TEST(GuiModule, FileNameChangesResolveOnlyANewName) {
    GuiFakeHost host;
    // The host's answer differs from the pin's text, which shows that the title follows the pin
    // while the path follows the answer.
    host.resolvedName = u"/patches/Lead.qv8";
    host.setText(editorpin::fileName, "Lead.qv8");
    host.change(editorpin::fileName);
    EXPECT_EQ(host.editor().fileName, "Lead.qv8");
    EXPECT_EQ(std::string(host.editor().fileTitle), "Lead.qv8");
    EXPECT_EQ(std::string(host.editor().filePath), "/patches/Lead.qv8");
    // The same name reported again is recognised by comparison with fileName, so the host is not
    // asked a second time.
    host.change(editorpin::fileName);
    EXPECT_EQ(host.callsOf(SE_GUI_RESOLVE_FILE_NAME).size(), 1u);
}

TEST(GuiModule, FileNamesTravelToTheHostAndBackUnchanged) {
    // Any bytes, valid UTF-8 or not, come back as they went when the host leaves the name alone.
    for (const std::string name : {"Envelope001.qv8", "Flöte \xE2\x99\xAA.qv8", "bad\xFF\xC3.qv8"}) {
        GuiFakeHost host;
        // resolvedName stays empty, so the host hands the buffer back untouched. The name still
        // passes through UTF-16 and back, and that conversion must be reversible even for bytes
        // such as FF, which never occur in UTF-8.
        host.setText(editorpin::fileName, name);
        host.change(editorpin::fileName);
        EXPECT_EQ(std::string(host.editor().filePath), name);
    }
}

TEST(GuiModule, FileNameTooLongForTheTitleIsRefusedNotCut) {
    GuiFakeHost host;
    // 259 bytes and the terminating NUL fill 260 exactly: the longest name that is accepted.
    host.setText(editorpin::fileName, std::string(259, 'a'));
    host.change(editorpin::fileName);
    EXPECT_EQ(std::string(host.editor().filePath), std::string(259, 'a'));
    host.setText(editorpin::fileName, std::string(260, 'b'));
    host.change(editorpin::fileName);
    // The refused name is still remembered in full, but title and path are emptied, so neither
    // shows the earlier file or a shortened name that could belong to another one.
    EXPECT_EQ(host.editor().fileName, std::string(260, 'b'));
    EXPECT_EQ(std::string(host.editor().fileTitle), "");
    EXPECT_EQ(std::string(host.editor().filePath), "");
    // The one call is for the 259-byte name; the longer one is refused before the host is asked.
    EXPECT_EQ(host.callsOf(SE_GUI_RESOLVE_FILE_NAME).size(), 1u);
}

TEST(GuiModule, ResolvedPathTooLongForFilePathIsRefused) {
    GuiFakeHost host;
    // As UTF-16 this is only 150 units and fits the host's buffer of 300, so the refusal comes
    // from the conversion back to bytes.
    host.resolvedName = std::u16string(150, u'\u00E9');  // 300 bytes in UTF-8: no room for the NUL
    host.setText(editorpin::fileName, "x.qv8");
    host.change(editorpin::fileName);
    EXPECT_EQ(std::string(host.editor().filePath), "");
}

TEST(GuiModule, OpenMessageSetsTheRateForTheNextEnvParams) {
    GuiFakeHost host;
    GuiModule& editor = host.editor();
    const float rate = 48000.0f;
    // The index argument carries the block's size in bytes, here 4 for one float, and the value
    // argument the four-character message id.
    editor.plug()->guiDispatch(editor.plug(), SE_GUI_EV_MESSAGE_FROM_AUDIO, 4, SE_FOURCC('o', 'p', 'e', 'n'),
                               const_cast<float*>(&rate), 0);
    EXPECT_EQ(editor.audioSampleRate, 48000.0f);
    EXPECT_TRUE(host.textsSentTo(editorpin::envParams).empty()) << "nothing is rebuilt on arrival";
    // Works without initialise, because the constructor's shape already holds the default nodes.
    // At 48000 a second their spacing of 0.1 s is 4800 samples.
    editor.buildEnvParams();
    EXPECT_EQ(host.textsSentTo(editorpin::envParams).back(), repeated("0.,4800,", 8));
}

TEST(GuiModule, OtherMessagesAndShortOpenBlocksAreIgnored) {
    GuiFakeHost host;
    GuiModule& editor = host.editor();
    const float rate = 96000.0f;
    // Each of the three calls breaks one condition, the id, the size or the pointer, and the rate
    // must stay at its construction value after all of them.
    editor.onAudioMessage(SE_FOURCC('s', 'a', 'v', 'e'), 4, &rate);
    editor.onAudioMessage(SE_FOURCC('o', 'p', 'e', 'n'), 2, &rate);  // too short to hold a float
    editor.onAudioMessage(SE_FOURCC('o', 'p', 'e', 'n'), 4, nullptr);
    EXPECT_EQ(editor.audioSampleRate, 44100.0f);
}

TEST(GuiModule, OwnNodesSendIsNotReadBack) {
    GuiFakeHost host;
    host.editor().initialise(false);
    GuiModule& editor = host.editor();
    // x = 5 is 0.5 in the text, and y = 0 is the top of the panel, level 10.
    editor.shape.nodePoints[1] = {5, 0};
    const size_t envParamsBefore = host.textsSentTo(editorpin::envParams).size();
    editor.sendNodes();
    // "EnvParams" first, then "nodes"; the report of pin 10 that comes back at once is ignored.
    const std::vector<Call> texts = host.callsOf(SE_GUI_SET_PIN_TEXT);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2].index, editorpin::envParams);
    EXPECT_EQ(texts.back().index, editorpin::nodes);
    // Exactly one more: had the reported "nodes" text been parsed, "EnvParams" would have been
    // sent a second time.
    EXPECT_EQ(host.textsSentTo(editorpin::envParams).size(), envParamsBefore + 1);
    // Node 0 has y = 100, which is written as a negative zero; its sign is part of the expected
    // text. Each number has five decimals.
    EXPECT_EQ(host.text(editorpin::nodes).substr(0, 36), "(0.00000,-0.00000)(0.50000,10.00000)");
    // The flag must be down again after the send, otherwise later "nodes" changes from the host
    // would be ignored as well.
    EXPECT_FALSE(editor.sendingNodes);
}

TEST(GuiModule, NodesChangesFromTheHostAreParsedAndDrawn) {
    GuiFakeHost host;
    host.editor().initialise(false);
    const int redraws = host.redraws();
    const size_t envParams = host.textsSentTo(editorpin::envParams).size();
    host.setText(editorpin::nodes, "(5,2.5)");
    host.change(editorpin::nodes);
    // 5 * 10 = 50 across, and 100 - 2.5 * 10 = 75 down.
    EXPECT_EQ(host.editor().shape.nodePoints[0].x, 50.0f);
    EXPECT_EQ(host.editor().shape.nodePoints[0].y, 75.0f);
    // A text with fewer than nine nodes still counts as complete when its last node is closed, so
    // "EnvParams" follows.
    EXPECT_EQ(host.textsSentTo(editorpin::envParams).size(), envParams + 1);
    EXPECT_EQ(host.redraws(), redraws + 1);
    // A cut text changes its nodes but sends no "EnvParams"; the panel is still redrawn.
    host.setText(editorpin::nodes, "(1,2)(3");
    host.change(editorpin::nodes);
    // The first node was closed before the text broke off, so it is already in the shape: 1 * 10 =
    // 10.
    EXPECT_EQ(host.editor().shape.nodePoints[0].x, 10.0f);
    EXPECT_EQ(host.textsSentTo(editorpin::envParams).size(), envParams + 1);
    EXPECT_EQ(host.redraws(), redraws + 2);
}

}  // namespace
