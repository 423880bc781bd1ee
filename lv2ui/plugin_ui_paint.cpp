// The UI's picture: the editor's panel, the button strip under it, and over them the UI's own notices
// and a message box drawn when the desktop has no program to show one. All in the drawing table's calls.
#include <algorithm>

#include "plugin_ui.h"

namespace lv2ui {

namespace {

// Both the step between lines and the measure for the notice and box backgrounds, so text and
// background grow together.
constexpr int32_t lineHeight = 13;
constexpr uint32_t noticeColour = 0x000000, boxColour = 0xD4D0C8, boxTitleColour = 0x6A240A;
constexpr uint32_t boxTextColour = 0x000000, boxButtonColour = 0xB0B0B0;

// Measures in the font selected on the table at that moment, so a Font must be alive before text
// is measured or wrapped.
int32_t textWidth(SEDrawingTable* table, const std::string& text) {
    SEDrawSize size{};
    table->getTextExtent(table->context, text.c_str(), static_cast<int32_t>(text.size()), &size);
    return size.cx;
}

// A font selected on the table for as long as this lives.
class Font {
public:
    // Keeps the object that was selected before, so that the destructor can put it back.
    explicit Font(SEDrawingTable* table) : table_(table) {
        font_ = table->createFont(table->context, "Arial", -11);
        old_ = table->selectObject(table->context, font_);
        table->setBkMode(table->context, SE_BK_TRANSPARENT);
    }
    ~Font() {
        // The old font goes back first, so that the font being deleted is no longer the selected
        // one.
        table_->selectObject(table_->context, old_);
        table_->deleteObject(table_->context, font_);
    }
    // A copy would restore and delete the same font a second time.
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

private:
    SEDrawingTable* table_;
    SEDrawObject font_, old_;
};

void fill(SEDrawingTable* table, const SEDrawRect& rect, uint32_t colour) {
    const SEDrawObject brush = table->createSolidBrush(table->context, colour);
    table->fillRect(table->context, &rect, brush);
    table->deleteObject(table->context, brush);
}

void textLines(SEDrawingTable* table, const std::vector<std::string>& lines, int32_t x, int32_t y) {
    for (const std::string& line : lines) {
        table->textOut(table->context, x, y, line.c_str(), static_cast<int32_t>(line.size()));
        y += lineHeight;
    }
}

}  // namespace

// Fills a line word by word, measuring the joined text each time, and starts a new line when the
// next word no longer fits. Runs of blanks shrink to one, because the empty words between them are
// skipped.
std::vector<std::string> PluginUi::wrapped(SEDrawingTable* table, const std::string& text, int32_t width) {
    // Broken at blanks and line ends; a word wider than the line is broken between characters.
    std::vector<std::string> lines;
    std::string line;
    const auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    // The last word ends at text.size(), which sets at one past it and ends the loop. With at
    // equal to the size, after a final line end, the word is just empty.
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find_first_of(" \n", at), text.size());
        std::string word = text.substr(at, end - at);
        while (!word.empty()) {
            const std::string joined = line.empty() ? word : line + " " + word;
            if (textWidth(table, joined) <= width) {
                line = joined;
                word.clear();
            } else if (!line.empty()) {
                // The word is kept and tried again on the empty line, so the branch below is
                // reached only by a word too wide for a whole line.
                flush();
            } else {
                // Starting at one character guarantees progress even when the width holds none, so
                // the loop ends. With room for four letters, "abcdefghij" gives "abcd" and "efgh",
                // and "ij" stays open for the words that follow.
                size_t fits = 1;
                while (fits < word.size() && textWidth(table, word.substr(0, fits + 1)) <= width) ++fits;
                line = word.substr(0, fits);
                word.erase(0, fits);
                if (!word.empty()) flush();
            }
        }
        // A line end closes the line even when it is empty, so "a\n\nb" gives three lines.
        if (end < text.size() && text[end] == '\n') flush();
        at = end + 1;
    }
    // Empty text still gives one empty line, so callers can count on at least one.
    if (!line.empty() || lines.empty()) flush();
    return lines;
}

// Draws a whole new picture from back to front on each call and hands the canvas to the caller.
std::unique_ptr<CairoCanvas> PluginUi::paint(int32_t width, int32_t height) {
    auto canvas = std::make_unique<CairoCanvas>(width, height, trace_, 0);
    SEDrawingTable* table = canvas->table();
    // Until the editor has opened, the panel stays unpainted and the waiting notice is shown,
    // unless notice_ holds a message of its own.
    if (opened_) gui_->guiDispatch(gui_, SE_GUI_EV_PAINT, 0, reinterpret_cast<intptr_t>(table), &panel_, 0);
    paintButtons(table, width, height);
    const std::string text = opened_ ? notice_ : (notice_.empty() ? waitingNotice : notice_);
    if (!text.empty()) {
        // Along the top, as many lines as the panel's width needs.
        const Font font(table);
        // Three pixels of margin on each side; the minimum of 1 keeps the width positive in a tiny
        // window.
        const std::vector<std::string> lines = wrapped(table, text, std::max(width - 6, 1));
        // Two lines make a bar of 2 * 13 + 4 = 30 pixels, with 2 above and 2 below the text.
        fill(table, {0, 0, width, static_cast<int32_t>(lines.size()) * lineHeight + 4}, noticeColour);
        table->setTextColor(table->context, 0xFFFFFF);
        textLines(table, lines, 3, 2);
    }
    // Comes last so that the box covers the notice as well as the panel.
    if (box_) paintBox(table, width, height);
    return canvas;
}

void PluginUi::paintBox(SEDrawingTable* table, int32_t width, int32_t height) const {
    // A box in the middle: its caption in a title bar, the text wrapped, an OK button; any click
    // dismisses it.
    const Font font(table);
    // At most 300 wide, otherwise 4 pixels clear of each side: a width of 200 gives 192, a width
    // of 400 gives 300.
    const int32_t boxWidth = std::clamp(width - 8, 1, 300);
    const std::vector<std::string> lines = wrapped(table, box_->text, std::max(boxWidth - 12, 1));
    // Title, text and button row. Two lines give 18 + 26 + 30 = 74: the text starts at 20 and ends
    // at 46, and the button runs from 52 to 68.
    const int32_t boxHeight = 18 + static_cast<int32_t>(lines.size()) * lineHeight + 30;
    // A box taller than the window starts at the top edge, so its caption stays in view and the
    // bottom is cut off instead.
    const int32_t left = (width - boxWidth) / 2, top = std::max((height - boxHeight) / 2, 0);
    fill(table, {left, top, left + boxWidth, top + boxHeight}, boxColour);
    fill(table, {left, top, left + boxWidth, top + 16}, boxTitleColour);
    table->setTextColor(table->context, 0xFFFFFF);
    table->textOut(table->context, left + 4, top + 2, box_->caption.c_str(),
                   static_cast<int32_t>(box_->caption.size()));
    // The caption was drawn in white; the text and the OK label need the dark colour.
    table->setTextColor(table->context, boxTextColour);
    textLines(table, lines, left + 6, top + 20);
    const int32_t buttonTop = top + boxHeight - 22, buttonLeft = left + (boxWidth - 50) / 2;
    fill(table, {buttonLeft, buttonTop, buttonLeft + 50, buttonTop + 16}, boxButtonColour);
    table->textOut(table->context, buttonLeft + 18, buttonTop + 2, "OK", 2);
}

// The strip runs from the panel's lower edge to the bottom of the window. buttonAt() finds clicks
// on these same buttons, so both must agree on the layout.
void PluginUi::paintButtons(SEDrawingTable* table, int32_t width, int32_t height) const {
    if (buttons_.empty()) return;
    fill(table, {0, panel_.height, width, height}, stripColour);
    const Font font(table);
    table->setTextColor(table->context, labelColour);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // One gap before each button: the first starts at buttonGap, the third at three gaps plus
        // two button widths.
        const int32_t left = buttonGap + static_cast<int32_t>(i) * (buttonWidth + buttonGap);
        fill(table, {left, panel_.height + 2, left + buttonWidth, panel_.height + stripHeight - 2}, buttonColour);
        const std::string& label = buttons_[i].label;
        table->textOut(table->context, left + 6, panel_.height + 3, label.c_str(),
                       static_cast<int32_t>(label.size()));
    }
}

}  // namespace lv2ui
