// Drawing a plot with cairo: strips of channels over time, their axes, and the X/Y figure.
#include "plot_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cairo_canvas.h"
#include "errors.h"

namespace {

// Turns gathered PlotData into the bytes of a PNG. plotLayout() comes first: it divides the
// picture into strips, axes and an optional X/Y square, or refuses a size that is too small. Its
// timeWidth must also be the column count of the PlotData, because drawChannel() puts column c on
// pixel c. plotPng() then has paintPlot() draw the strips from top to bottom, the markers over
// them and the X/Y figure last, all through one Painter. Strips and figure share Frame, which maps
// values to pixels, and drawFrame(), which draws grid and labels.
constexpr int32_t titleHeight = 52;  // the heading, then the first channel's name
constexpr int32_t bottomAxis = 44;
constexpr int32_t leftAxis = 70;
constexpr int32_t rightMargin = 20;
constexpr int32_t xyGap = 84;     // room for the figure's value labels
constexpr int32_t stripGap = 30;  // room for the next channel's name
constexpr int32_t defaultTimeWidth = 820;
constexpr int32_t leastStrip = 40;
constexpr const char* fontFace = "Liberation Sans";

struct Colour {
    double r, g, b;
};

// Channel colours that stay apart in print and for common colour blindness.
constexpr Colour palette[] = {{0.12, 0.37, 0.75}, {0.85, 0.40, 0.12}, {0.18, 0.62, 0.31}, {0.70, 0.15, 0.18},
                              {0.48, 0.31, 0.75}, {0.55, 0.43, 0.12}, {0.12, 0.62, 0.62}, {0.77, 0.24, 0.55}};
constexpr Colour ink{0.15, 0.15, 0.15};
constexpr Colour frameColour{0.62, 0.62, 0.62};
constexpr Colour gridColour{0.91, 0.91, 0.91};
constexpr Colour zeroColour{0.72, 0.72, 0.72};
constexpr Colour markerColour{0.78, 0.12, 0.55};  // the session's events

// Strips get lower as channels are added, so the picture grows more slowly than their number: four
// channels take 560 pixels without gaps, five take 450.
int32_t defaultStripHeight(int32_t channels) {
    if (channels <= 4) return 140;
    return channels <= 8 ? 90 : 60;
}

// An axis from `low` to `high` with ticks every `step`, starting at `firstTick`.
struct Axis {
    double low = 0.0, high = 1.0, step = 0.2, firstTick = 0.0;
};

// Rounds span / ticks to 1, 2, 5 or 10 times a power of ten, so the number of ticks only comes
// near `ticks`. A span of 2.24 with 4 ticks gives raw 0.56, magnitude 0.1 and normal 5.6, hence a
// step of 0.5. Both arguments must be above zero, or the logarithm has no usable value.
double niceStep(double span, double ticks) {
    const double raw = span / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    const double factor = normal < 1.5 ? 1.0 : normal < 3.0 ? 2.0 : normal < 7.0 ? 5.0 : 10.0;
    return factor * magnitude;
}

// The order counts: zero is drawn in, then an empty range is widened, then the margin is added, so
// niceStep() gets a span above zero. Values from 0.5 to 1.0 start at 0, while values from 10 to 11
// keep their own range.
Axis axisFor(double low, double high, double ticks, bool pad) {
    // Zero stays on the axis unless the values sit far from it, so levels read as levels.
    if (low > 0.0 && low < 2.0 * (high - low)) low = 0.0;
    // The same for negative values: -1.0 to -0.5 is extended up to 0, -11 to -10 is left alone.
    if (high < 0.0 && -high < 2.0 * (high - low)) high = 0.0;
    // Written as a negation so that a NaN bound lands here too and ends as -1 to 1. A constant 0.5
    // gives 0 to 0.5, a constant 0 gives -1 to 1.
    if (!(high > low)) {  // one value all along: from zero to it, or around zero
        low = std::min(low, 0.0), high = std::max(high, 0.0);
        if (!(high > low)) low = -1.0, high = 1.0;
    }
    // Six percent on each side keeps the peaks off the outline: -1 to 1 becomes -1.12 to 1.12.
    if (pad) {
        const double margin = (high - low) * 0.06;
        low -= margin, high += margin;
    }
    Axis axis{low, high, niceStep(high - low, ticks), 0.0};
    // The first multiple of the step at or above `low`: -1.12 / 0.5 is -2.24, rounded up to -2, so
    // the ticks start at -1.0. Without the 1e-9, a `low` on a multiple could lose its tick to a
    // rounding error.
    axis.firstTick = std::ceil(low / axis.step - 1e-9) * axis.step;
    return axis;
}

// The step sets the decimals: 0.5 gets one, 20 gets none. The 1e-9 keeps a step of 0.001, whose
// logarithm may come out just under -3, from getting four.
std::string tickText(double value, double step) {
    const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    if (std::abs(value) < step * 1e-6) value = 0.0;  // no "-0"
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Owns an image surface and its context, white at the start. Drawing functions share the context
// through cr(), so colour, font and line width stay as last set and each user sets what it needs
// first.
class Painter {
public:
    Painter(int32_t width, int32_t height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
          cr_(cairo_create(surface_)) {
        // cairo_create() on a failed surface returns a context in an error state, not null, so
        // this one check covers both objects.
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw RunError("cairo cannot make the plot");
        colour({1.0, 1.0, 1.0});
        cairo_paint(cr_);
    }
    ~Painter() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // A copy would release the surface and context twice.
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    cairo_t* cr() { return cr_; }
    void colour(Colour c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }

    // Text with its left edge (align 0), centre (0.5) or right edge (1) at x and its baseline at y.
    void text(const std::string& words, double x, double y, double align, double size = 12.0,
              bool bold = false) {
        cairo_select_font_face(cr_, fontFace, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        // The extents follow the font in force, so face and size must be set before measuring.
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, words.c_str(), &extents);
        // A text 40 pixels wide at x = 100 starts at 100, 80 or 60 for align 0, 0.5 or 1.
        cairo_move_to(cr_, std::round(x - extents.x_advance * align), std::round(y));
        cairo_show_text(cr_, words.c_str());
    }
    void line(double x0, double y0, double x1, double y1) {
        cairo_move_to(cr_, x0, y0);
        cairo_line_to(cr_, x1, y1);
        // Stroking also clears the path, so the next line starts afresh.
        cairo_stroke(cr_);
    }

    std::string png() {
        cairo_surface_flush(surface_);
        std::string bytes;
        // cairo delivers the PNG in pieces. The lambda captures nothing, so that it converts to
        // the C function pointer cairo takes; the string travels as `closure`.
        const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        };
        if (cairo_surface_write_to_png_stream(surface_, append, &bytes) != CAIRO_STATUS_SUCCESS)
            throw RunError("cairo cannot encode the plot as PNG");
        return bytes;
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A rectangle of the picture with an axis across and one up.
struct Frame {
    double left, top, width, height;
    Axis across, up;
    // Divides by the axis's span, so `high` must differ from `low`. Values outside the axis map
    // outside the frame; the callers that draw curves clip them.
    double x(double value) const { return left + (value - across.low) / (across.high - across.low) * width; }
    // Pixel rows count downward, so the value is taken off the bottom edge: with top 52, height
    // 140 and an axis from -1 to 1, 0 lands at 122 and 1 at 52.
    double y(double value) const { return top + height - (value - up.low) / (up.high - up.low) * height; }
};

// Grid, zero line and outline of a frame; labels on the left always, below only when `labelsBelow`.
void drawFrame(Painter& painter, const Frame& frame, bool labelsBelow) {
    cairo_t* cr = painter.cr();
    cairo_set_line_width(cr, 1.0);
    const double bottom = frame.top + frame.height, right = frame.left + frame.width;
    // Adding the step again and again gathers rounding errors; the small allowance keeps a tick
    // that belongs exactly on the upper end.
    for (double v = frame.up.firstTick; v <= frame.up.high + 1e-9 * frame.up.step; v += frame.up.step) {
        // A line one pixel wide fills a single row only when its centre lies at a half, else it
        // blurs over two.
        const double y = std::round(frame.y(v)) + 0.5;
        painter.colour(std::abs(v) < frame.up.step * 1e-6 ? zeroColour : gridColour);
        painter.line(frame.left, y, right, y);
        painter.colour(ink);
        painter.text(tickText(v, frame.up.step), frame.left - 7, y + 4, 1.0, 11.0);
    }
    for (double t = frame.across.firstTick; t <= frame.across.high + 1e-9 * frame.across.step;
         t += frame.across.step) {
        const double x = std::round(frame.x(t)) + 0.5;
        painter.colour(gridColour);
        painter.line(x, frame.top, x, bottom);
        painter.colour(frameColour);
        painter.line(x, bottom, x, bottom + 4);
        if (labelsBelow) {
            painter.colour(ink);
            painter.text(tickText(t, frame.across.step), x, bottom + 17, 0.5, 11.0);
        }
    }
    // Drawn after the grid, whose lines would otherwise cover it.
    painter.colour(frameColour);
    cairo_rectangle(cr, std::round(frame.left) + 0.5, std::round(frame.top) + 0.5, std::round(frame.width),
                    std::round(frame.height));
    cairo_stroke(cr);
}

// The channel's line: through every sample, or through each pixel column's first, lowest, highest and
// last value, so that a long stream keeps its peaks.
void drawChannel(Painter& painter, const PlotData& data, const PlotChannel& channel, const Frame& frame,
                 double samplePeriod, Colour colour) {
    cairo_t* cr = painter.cr();
    // Paired with the restore at the end, which lifts the clip again for whatever is drawn next.
    cairo_save(cr);
    cairo_rectangle(cr, frame.left, frame.top, frame.width + 1, frame.height + 1);
    cairo_clip(cr);
    painter.colour(colour);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // False makes the next point start a new stretch, so values that are not finite leave a gap
    // and are not bridged by a line.
    bool open = false;
    const auto to = [&](double x, double y) {
        if (open)
            cairo_line_to(cr, x, y);
        else
            cairo_move_to(cr, x, y), open = true;
    };
    if (data.perSample()) {
        // Each sample holds its value for its sample period, as a DAC's output would.
        for (size_t i = 0; i < channel.samples.size(); ++i) {
            const float value = channel.samples[i];
            if (!std::isfinite(value)) {
                open = false;
                continue;
            }
            // `samplePeriod` is in the axis's unit: at 1000 Hz on a millisecond axis, sample 3
            // runs from 3 to 4. Its end is the next sample's start, which makes the join between
            // them vertical.
            to(frame.x(static_cast<double>(i) * samplePeriod), frame.y(value));
            to(frame.x(static_cast<double>(i + 1) * samplePeriod), frame.y(value));
        }
    } else {
        for (size_t c = 0; c < channel.columns.size(); ++c) {
            const PlotColumn& column = channel.columns[c];
            if (!column.used) {
                open = false;
                continue;
            }
            // The half aims at the middle of the pixel.
            const double x = frame.left + static_cast<double>(c) + 0.5;
            // Entering at the first value and leaving at the last joins neighbouring columns where
            // the signal passes between them.
            to(x, frame.y(column.first));
            to(x, frame.y(column.low));
            to(x, frame.y(column.high));
            to(x, frame.y(column.last));
        }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawNameTag(Painter& painter, const std::string& name, double x, double y, Colour colour) {
    painter.colour(colour);
    painter.text(name, x, y, 0.0, 12.0, true);
}

// Needs a pair in `data`, with channel numbers that exist: neither is checked here. paintPlot()
// tests for the pair before the call.
void drawXyFigure(Painter& painter, const PlotData& data, const PlotLayout& layout) {
    const XyPair pair = *data.xy();
    const PlotChannel& xChannel = data.channels()[static_cast<size_t>(pair.x)];
    const PlotChannel& yChannel = data.channels()[static_cast<size_t>(pair.y)];
    // Each axis gets its own range, so the same level on both channels may have different lengths
    // across and up.
    const Frame frame{static_cast<double>(layout.xyLeft),
                      static_cast<double>(layout.stripsTop),
                      static_cast<double>(layout.xySide),
                      static_cast<double>(layout.xySide),
                      axisFor(xChannel.low, xChannel.high, 5.0, true),
                      axisFor(yChannel.low, yChannel.high, 5.0, true)};
    drawFrame(painter, frame, true);
    cairo_t* cr = painter.cr();
    cairo_save(cr);
    cairo_rectangle(cr, frame.left, frame.top, frame.width + 1, frame.height + 1);
    cairo_clip(cr);
    painter.colour(palette[4]);
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const auto& points = data.xyPoints();
    for (size_t i = 0; i < points.size(); ++i) {
        const double x = frame.x(points[i].first), y = frame.y(points[i].second);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    // A path of one point strokes nothing, so a single point is given a segment a tenth of a pixel
    // long.
    if (points.size() == 1) cairo_line_to(cr, frame.x(points[0].first) + 0.1, frame.y(points[0].second));
    cairo_stroke(cr);
    if (!points.empty()) {  // where the figure starts
        painter.colour(palette[2]);
        cairo_arc(cr, frame.x(points[0].first), frame.y(points[0].second), 3.5, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
    }
    // The labels below lie outside the clipped frame and would not show before this.
    cairo_restore(cr);
    const double bottom = frame.top + frame.height;
    painter.colour(ink);
    painter.text("X/Y figure", frame.left, frame.top - 8, 0.0, 12.0, true);
    painter.colour(ink);
    painter.text("across: " + xChannel.name + "   up: " + yChannel.name, frame.left + frame.width,
                 frame.top - 8, 1.0, 11.0);
    painter.text(xChannel.name + " \u2192", frame.left + frame.width, bottom + 34, 1.0, 11.0);
}

}  // namespace

// A width of 0 sizes the picture from its parts; any other width fixes the picture and the parts
// share it. `channels` must be at least 1, as it divides the height. Two channels by default make
// strips of 140 + 30 + 140 = 310 and a picture of 910 x 406.
PlotLayout plotLayout(PlotSize size, int32_t channels, bool withXy) {
    PlotLayout layout;
    layout.timeLeft = leftAxis;
    layout.stripsTop = titleHeight;
    layout.stripGap = stripGap;
    const int32_t gaps = stripGap * (channels - 1);
    if (size.width == 0) {
        layout.stripHeight = defaultStripHeight(channels);
        layout.timeWidth = defaultTimeWidth;
        const int32_t strips = layout.stripHeight * channels + gaps;
        // One channel's strip of 140 still gets a figure of 300, which is why the height below
        // takes the larger of the two.
        layout.xySide = withXy ? std::clamp(strips, 300, 460) : 0;
        layout.width = leftAxis + layout.timeWidth + rightMargin + (withXy ? xyGap + layout.xySide : 0);
        layout.height = titleHeight + std::max(strips, layout.xySide) + bottomAxis;
    } else {
        layout.width = size.width;
        layout.height = size.height;
        const int32_t strips = size.height - titleHeight - bottomAxis;
        // The division drops the remainder: three channels in a height of 500 have 404 - 60 = 344
        // pixels, so 114 each, and two stay empty at the bottom.
        layout.stripHeight = (strips - gaps) / channels;
        const int32_t across = size.width - leftAxis - rightMargin;
        // The figure takes two fifths of the width, but never more than the strips' height. A
        // width of 1000 leaves 826 to share: 330 for the figure, 496 for time, if the height
        // allows it.
        layout.xySide = withXy ? std::min(strips, (across - xyGap) * 2 / 5) : 0;
        layout.timeWidth = across - (withXy ? xyGap + layout.xySide : 0);
        const int32_t leastHeight = titleHeight + bottomAxis + leastStrip * channels + gaps;
        const int32_t leastWidth = leftAxis + rightMargin + 100 + (withXy ? xyGap + 80 : 0);
        if (layout.stripHeight < leastStrip || layout.timeWidth < 100 || (withXy && layout.xySide < 80))
            throw UsageError("--size: " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                             " is too small for " + std::to_string(channels) + " channel" +
                             (channels == 1 ? "" : "s") + (withXy ? " and an X/Y figure" : "") +
                             " (at least " + std::to_string(leastWidth) + "x" + std::to_string(leastHeight) +
                             ")");
    }
    // Set even without a figure; it means something only while xySide is above 0.
    layout.xyLeft = leftAxis + layout.timeWidth + xyGap;
    return layout;
}

namespace {

// The session's events: a thin line through every strip at the event's sample, its label at the top of
// the first strip; labels closer than their width to the one before go a line lower (three lines).
void drawMarkers(Painter& painter, const PlotData& data, const PlotLayout& layout, const Axis& time, double unit,
                 double bottom) {
    cairo_t* cr = painter.cr();
    const double left = layout.timeLeft;
    const double width = layout.timeWidth;
    // Where the latest label of each row ends; the start value leaves every row free.
    double lineEnds[3] = {-1e9, -1e9, -1e9};
    for (const PlotMarker& marker : data.markers()) {
        // The same unit as the time axis, seconds or milliseconds, or the mark would miss its
        // sample.
        const double t = static_cast<double>(marker.sample) / data.sampleRate() * unit;
        const double x = std::round(left + (t - time.low) / (time.high - time.low) * width) + 0.5;
        cairo_set_line_width(cr, 1.0);
        painter.colour(markerColour);
        painter.line(x, layout.stripsTop, x, bottom);
        // The same face and size text() uses for the label below, so the measured width is the
        // drawn one.
        cairo_select_font_face(cr, fontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 9.0);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, marker.label.c_str(), &extents);
        // Right of the line, or left of it near the axis's end.
        const bool leftOfLine = x + 3 + extents.x_advance > left + width;
        const double start = leftOfLine ? x - 3 - extents.x_advance : x + 3;
        // Takes the first row whose last label ends at least 4 pixels earlier: after an end at
        // 200, a label starting at 203 goes lower and one at 204 stays. The third row takes what
        // fits in neither of the others.
        int row = 0;
        while (row < 2 && start < lineEnds[row] + 4) ++row;
        lineEnds[row] = start + extents.x_advance;
        painter.text(marker.label, leftOfLine ? x - 3 : x + 3, layout.stripsTop + 11 + 10 * row, leftOfLine ? 1.0 : 0.0,
                     9.0);
    }
}

std::string paintPlot(const PlotData& data, const PlotLayout& layout, const std::string& title) {
    Painter painter(layout.width, layout.height);
    cairo_t* cr = painter.cr();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    painter.colour(ink);
    painter.text(title, layout.timeLeft, 20, 0.0, 14.0, true);

    // The time axis is in seconds; a stream shorter than 0.1 s is shown in milliseconds.
    const double seconds = static_cast<double>(std::max<int64_t>(data.frames(), 1)) / data.sampleRate();
    const bool inMilliseconds = seconds < 0.1;
    const double unit = inMilliseconds ? 1000.0 : 1.0;
    // Built without axisFor(), so it starts at 0 and has no margin: the samples fill the strip's
    // whole width. It aims at a tick every 90 pixels: 2.5 s over 820 pixels gives a raw step of
    // 0.27, rounded to 0.2.
    const Axis time{0.0, seconds * unit, niceStep(seconds * unit, layout.timeWidth / 90.0), 0.0};
    const auto& channels = data.channels();
    double bottom = layout.stripsTop;
    for (size_t c = 0; c < channels.size(); ++c) {
        const PlotChannel& channel = channels[c];
        // With the default height and gap the strips lie 170 pixels apart, so the third starts at
        // 52 + 340 = 392.
        const double top = layout.stripsTop + static_cast<double>(c) * (layout.stripHeight + layout.stripGap);
        const Frame frame{static_cast<double>(layout.timeLeft),
                          top,
                          static_cast<double>(layout.timeWidth),
                          static_cast<double>(layout.stripHeight),
                          time,
                          axisFor(channel.low, channel.high, layout.stripHeight / 35.0, true)};
        const bool last = c + 1 == channels.size();
        drawFrame(painter, frame, last);
        // The palette has eight colours; a ninth channel starts over with the first.
        const Colour colour = palette[c % std::size(palette)];
        // A channel without a finite sample still gets its frame and name.
        if (channel.anyFinite) drawChannel(painter, data, channel, frame, unit / data.sampleRate(), colour);
        drawNameTag(painter, channel.name, frame.left, top - 7, colour);
        bottom = top + layout.stripHeight;
    }
    // After the strips, so the marks lie over the curves and `bottom` has reached the last strip's
    // lower edge.
    drawMarkers(painter, data, layout, time, unit, bottom);
    painter.colour(ink);
    painter.text(inMilliseconds ? "time (ms)" : "time (s)", layout.timeLeft + layout.timeWidth, bottom + 34,
                 1.0, 11.0);
    // The layout must have room for the figure and the data must hold a pair, which drawXyFigure()
    // reads unchecked.
    if (layout.xySide > 0 && data.xy()) drawXyFigure(painter, data, layout);
    return painter.png();
}

}  // namespace

std::string plotPng(const PlotData& data, const PlotLayout& layout, const std::string& title) {
    // The Painter is gone once this returns, so its context holds no font when the caches are
    // released.
    std::string png = paintPlot(data, layout, title);
    CairoCanvas::releaseSharedCaches();  // the font caches would otherwise outlive every picture
    return png;
}
