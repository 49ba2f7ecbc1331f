/*
 * Works out the day as a list of shapes and then paints that list. time_bar_shapes places
 * everything with one linear scale from local midnight to the bar's width, and appends from back
 * to front: background stripes, working hours, records, texts, finished tasks and the current
 * time. render_time_bar paints in that same order, so moving a block in the first function changes
 * what covers what. The two share no state but the vector, and the text width comes in as a
 * function so that no font is needed for the layout.
 */
#include "records/time_bar.h"

#include <cmath>
#include <ctime>
#include <deque>
#include <iterator>

#include <wx/datetime.h>

#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "records/record_values.h"

namespace records {

namespace {

// Half of 25, so 12.5: the band's edge falls in the middle of a pixel row.
constexpr double kBand = kBarHeight / 2.0;  // the lower band starts here

struct Palette {
    draw::Rgba red = draw::parse_color(core::C_RED);
    draw::Rgba pink = draw::parse_color(core::C_PINK);
    draw::Rgba dark_red = draw::parse_color(core::C_DARK_RED);
    draw::Rgba light_grey = draw::parse_color("#C0C0C0");
    draw::Rgba dark_grey = draw::parse_color("#757575");
    draw::Rgba white = draw::parse_color("#FFFFFF");
    draw::Rgba grey = draw::parse_color("#808080");  // the named colour "grey"
};

const Palette& palette() {
    // Built on the first call and kept, so the colour texts are parsed once and not at every
    // repaint.
    static const Palette p;
    return p;
}

// Seconds after midnight of an (h, m, s) setting; the default when it is not three numbers, so
// a damaged settings file still gives a bar.
double seconds_of_day(const core::Value& hms, double fallback) {
    if (!hms.is_sequence() || hms.size() < 3) return fallback;
    double seconds = 0;
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<double> part = number(hms[i]);
        if (!part) return fallback;
        // Each step moves the sum up one unit of 60: (9, 30, 0) goes 9, 570, 34200.
        seconds = seconds * 60 + *part;
    }
    return seconds;
}

bool is_zero(const core::Value& v) {
    const std::optional<double> n = number(v);
    // A missing or non-numeric duration is not zero, so such a record is still considered for a
    // mark.
    return n && *n == 0;
}

// Epoch seconds of a finished task's actual end, read as the toolkit reads ISO 8601.
std::optional<double> done_moment(const std::string& text) {
    wxDateTime when;
    if (!when.ParseISOCombined(ui::text(text))) return std::nullopt;
    return static_cast<double>(when.GetTicks());
}

}  // namespace

std::vector<BarShape> time_bar_shapes(const TimeBarInput& in, const TextWidth& text_width) {
    if (in.width <= 0) return {};
    // Gathered in a deque, which never moves what it holds: GCC 12 misreads a vector's regrowth
    // over the texts' strings as overlapping copies (-Wrestrict) and the build must stay clean.
    std::deque<BarShape> shapes;
    const Palette& c = palette();
    const double w = in.width;
    const double h = kBarHeight;

    // Light stripes lie on the even hours only; the odd ones show the canvas background between
    // them.
    for (int hour = 0; hour < 24; hour += 2)
        shapes.push_back(BarRect{{w * hour / 24, 0, w * (hour + 1) / 24, h}, c.light_grey});

    const double today_begin = core::local_midnight(static_cast<std::time_t>(std::floor(in.now)));
    // At a width of 1440 one pixel is one minute, so 09:00 lies at 540. A moment before midnight
    // gives a negative x, which is left to the canvas to clip.
    auto x_of = [&](double t) { return w * (t - today_begin) / 24 / 3600; };
    const double now_x = x_of(in.now);

    // Covers the lower half of the stripes, so it has to come after them and before the marks of
    // the band.
    shapes.push_back(BarRect{{0, kBand, w, h}, c.light_grey});
    const double work_start = seconds_of_day(in.start_work_time, 9 * 3600);
    const double work_end = seconds_of_day(in.end_work_time, 18 * 3600);
    // Darkens the time before and after work. With the defaults and a width of 1440 that is 0 to
    // 540 here and 1080 to 1440 in the next rectangle.
    shapes.push_back(BarRect{{0, kBand, w * work_start / 24 / 3600, h}, c.dark_grey});
    shapes.push_back(BarRect{{w * work_end / 24 / 3600, kBand, w, h}, c.dark_grey});

    if (in.today_records.is_sequence()) {
        for (const core::Value& rec : in.today_records.items()) {
            if (is_zero(core::slot(rec, core::C_T_DURATION))) continue;
            const std::optional<double> start = number(core::slot(rec, core::C_T_START));
            const std::optional<double> end = number(core::slot(rec, core::C_T_END));
            // An end before the start (an edited record) spans no time: no mark.
            if (!start || !end || *end < *start) continue;
            const double plan = number(core::slot(rec, core::C_T_PLAN_DURATION)).value_or(0);
            // Pink marks a record that ended short of its plan: 1200 s of a planned 1500 is pink,
            // 1500 of 1500 is red. Without a plan the 0 makes it red.
            const draw::Rgba color = plan > *end - *start ? c.pink : c.red;
            shapes.push_back(BarRect{{x_of(*start), kBand, x_of(*end), h}, color});
        }
    }

    for (int hour = 0; hour < 24; ++hour)
        shapes.push_back(BarText{{w * hour / 24 + 5, 0}, std::to_string(hour), c.grey});

    std::string clock = local_text(in.now, "%H:%M");
    const double clock_width = text_width(clock);
    double clock_x = now_x + 5;
    // Moves the clock to the left of the line when it would run over the right edge: at width 1440
    // with the line at 1420 and a text 30 wide, 1425 + 30 is too far, so it starts at 1385.
    if (clock_x + clock_width > w) clock_x = now_x - clock_width - 5;
    shapes.push_back(BarText{{clock_x, kBand}, std::move(clock), c.white});

    // 19.5 of 25, so a dot reaches from 16.5 to 22.5 and stays inside the lower band.
    const double dot_y = 0.78 * h;
    for (const core::Value& task : tasks_done_today(in.tasks, local_date(in.now))) {
        const std::optional<double> moment = done_moment(core::slot(task, core::C_ACTUAL_END).as_str());
        // Written as a negated comparison, so a moment exactly at midnight is left out as well.
        if (!moment || !(*moment > today_begin)) continue;
        const double x = x_of(*moment);
        shapes.push_back(BarDot{{x - 3, dot_y - 3, x + 3, dot_y + 3}, c.dark_red});
    }

    // Appended last so that the current time stays visible over records and dots.
    shapes.push_back(BarLine{{now_x, 0}, {now_x, h}, 2, c.red});
    // The move iterators hand the text strings over to the vector instead of copying them.
    return {std::make_move_iterator(shapes.begin()), std::make_move_iterator(shapes.end())};
}

draw::Canvas render_time_bar(const std::vector<BarShape>& shapes, int width, const draw::Font& font) {
    draw::Canvas canvas(width, kBarHeight, kBarBackground);
    const draw::Anchor top_left{draw::HAlign::left, draw::VAlign::top};
    for (const BarShape& shape : shapes) {
        // A new kind of BarShape needs its own branch here: without one the chain compiles and the
        // shape is silently left unpainted.
        if (const auto* r = std::get_if<BarRect>(&shape)) canvas.fill_rect(r->box, r->color);
        else if (const auto* d = std::get_if<BarDot>(&shape)) canvas.fill_ellipse(d->box, d->color);
        else if (const auto* t = std::get_if<BarText>(&shape)) canvas.text(t->top_left, t->text, font, t->color, top_left);
        else if (const auto* l = std::get_if<BarLine>(&shape)) canvas.line(l->from, l->to, l->width, l->color);
    }
    return canvas;
}

}  // namespace records
