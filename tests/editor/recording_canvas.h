// A drawing table for the editor's tests: it records every call as a line of text, with the pen a line is
// drawn with and the font and colour a text is drawn in, and keeps the objects' selection as GDI does.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "se_abi.h"

class RecordingCanvas {
public:
    // Text extents answer this many pixels per character, and the font's height as the height.
    static constexpr int32_t charWidth = 5;

    RecordingCanvas();
    RecordingCanvas(const RecordingCanvas&) = delete;  // the table points at this object
    RecordingCanvas& operator=(const RecordingCanvas&) = delete;
    SEDrawingTable* table() { return &table_; }
    void* deviceContext() { return &table_; }

    // Every call, in order: "brush 0x00008C -> 1", "fillRect 0 0 201 101 brush 0x00008C",
    // "pen dashDot 0x00DCE6 -> 3", "select 3 -> 101", "delete 3", "moveTo 1 0",
    // "lineTo 30 50 solid 0x567DF3", "polyline 16,96 21,96 21,101 16,101 16,96 solid 0x00DCE6",
    // "textColour 0xE0E0E0", "bkMode 1", "textAlign 0", "text 20 86 \"STAGES: 8\" font -9 0xE0E0E0",
    // "extent \"...\" -> 120x9".
    std::vector<std::string> log;
    // The lines of the log that start with `prefix`.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    // Objects made and not deleted (the stock pen and font excluded).
    int liveObjects() const;
    // Deletions of an object while it was selected.
    int deletedWhileSelected = 0;

private:
    struct Object {
        enum Kind { pen, brush, font } kind;
        std::string description;  // "solid 0x567DF3", "font -9"
        uint32_t colour = 0;
        bool stock = false;
    };

    static RecordingCanvas& of(void* context) { return *static_cast<RecordingCanvas*>(context); }
    SEDrawObject add(Object object);
    std::string penText() const;

    static SEDrawObject createSolidBrush(void* context, uint32_t colour);
    static int32_t fillRect(void* context, const SEDrawRect* rect, SEDrawObject brush);
    static SEDrawObject createPen(void* context, int32_t style, int32_t width, uint32_t colour);
    static SEDrawObject createFont(void* context, const char* face, int32_t height);
    static SEDrawObject selectObject(void* context, SEDrawObject object);
    static int32_t deleteObject(void* context, SEDrawObject object);
    static int32_t moveTo(void* context, int32_t x, int32_t y, SEDrawPoint* previous);
    static int32_t lineTo(void* context, int32_t x, int32_t y);
    static int32_t polyline(void* context, const SEDrawPoint* points, int32_t count);
    static uint32_t setTextColor(void* context, uint32_t colour);
    static int32_t setBkMode(void* context, int32_t mode);
    static uint32_t setTextAlign(void* context, uint32_t alignment);
    static int32_t textOut(void* context, int32_t x, int32_t y, const char* text, int32_t length);
    static int32_t getTextExtent(void* context, const char* text, int32_t length, SEDrawSize* size);

    SEDrawingTable table_{};
    std::map<SEDrawObject, Object> objects_;
    SEDrawObject nextHandle_ = 1;
    SEDrawObject pen_ = 0;
    SEDrawObject font_ = 0;
    SEDrawObject brush_ = 0;
    SEDrawPoint position_{0, 0};
    uint32_t textColour_ = 0;
    int32_t bkMode_ = SE_BK_OPAQUE;
    uint32_t align_ = 0;
};

// "0x00008C": a colour as the log writes it.
std::string colourText(uint32_t colour);
