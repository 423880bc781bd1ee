// The URIDs the plug-in uses, mapped once when it is made.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

namespace lv2adapter {

// Messages between the plug-in and its UI: a data block of the kit (id and bytes) as an atom object.
#define SE_LV2_MESSAGE_URI "urn:se-kit:lv2#Message"
// The two properties of such an object. Plug-in and UI meet only through these strings, which the
// host maps to the same numbers for both, so a changed string has to change on both sides.
#define SE_LV2_MESSAGE_ID_URI "urn:se-kit:lv2#id"
#define SE_LV2_MESSAGE_DATA_URI "urn:se-kit:lv2#data"

// Plain numbers that can be compared with the types and keys of incoming atoms without a string
// lookup. They start at 0, which LV2 reserves as no URID, so an unmapped set matches no valid
// type. map must run before the first use.
struct Uris {
    LV2_URID atomBlank = 0, atomObject = 0, atomSequence = 0, atomFloat = 0, atomDouble = 0, atomInt = 0,
             atomLong = 0, atomBool = 0, atomString = 0, atomPath = 0, atomChunk = 0, atomUrid = 0;
    LV2_URID midiEvent = 0;
    LV2_URID timePosition = 0, timeBeatsPerMinute = 0;
    LV2_URID patchSet = 0, patchGet = 0, patchProperty = 0, patchValue = 0;
    LV2_URID maxBlockLength = 0, nominalBlockLength = 0;
    LV2_URID logError = 0, logWarning = 0, logNote = 0;
    LV2_URID message = 0, messageId = 0, messageData = 0;

    // The host's map feature must be present, as it is used without a test. Inside the method the
    // name map means this parameter, not the method.
    void map(const LV2_URID_Map* map) {
        auto m = [map](const char* uri) { return map->map(map->handle, uri); };
        // LV2 has deprecated Blank in favour of Object, but older writers still send it, so both
        // are mapped.
        atomBlank = m(LV2_ATOM__Blank);
        atomObject = m(LV2_ATOM__Object);
        atomSequence = m(LV2_ATOM__Sequence);
        atomFloat = m(LV2_ATOM__Float);
        atomDouble = m(LV2_ATOM__Double);
        atomInt = m(LV2_ATOM__Int);
        atomLong = m(LV2_ATOM__Long);
        atomBool = m(LV2_ATOM__Bool);
        atomString = m(LV2_ATOM__String);
        atomPath = m(LV2_ATOM__Path);
        atomChunk = m(LV2_ATOM__Chunk);
        atomUrid = m(LV2_ATOM__URID);
        midiEvent = m(LV2_MIDI__MidiEvent);
        timePosition = m(LV2_TIME__Position);
        timeBeatsPerMinute = m(LV2_TIME__beatsPerMinute);
        patchSet = m(LV2_PATCH__Set);
        patchGet = m(LV2_PATCH__Get);
        patchProperty = m(LV2_PATCH__property);
        patchValue = m(LV2_PATCH__value);
        maxBlockLength = m(LV2_BUF_SIZE__maxBlockLength);
        nominalBlockLength = m(LV2_BUF_SIZE__nominalBlockLength);
        logError = m(LV2_LOG__Error);
        logWarning = m(LV2_LOG__Warning);
        logNote = m(LV2_LOG__Note);
        message = m(SE_LV2_MESSAGE_URI);
        messageId = m(SE_LV2_MESSAGE_ID_URI);
        messageData = m(SE_LV2_MESSAGE_DATA_URI);
    }
};

}  // namespace lv2adapter
