// The time bar's shapes against the worked example and its edge cases, then the raster.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "core/focus_store.h"
#include "core/scoped_tz.h"
#include "draw/font.h"
#include "records/time_bar.h"
#include "records_data.h"

namespace {

using namespace records_test;
using records::BarDot;
using records::BarLine;
using records::BarRect;
using records::BarShape;
using records::BarText;

// The tests tell shapes apart by these colours. Red is a record that reached its plan and also the
// now line, pink a record short of its plan, dark red a finished task. Light grey is the grid and
// the band, dark grey the hours outside work, white the clock label and mid grey the hour numbers.
const draw::Rgba kRed{0xFF, 0x60, 0x60, 255};
const draw::Rgba kPink{0xFF, 0xD0, 0xD0, 255};
const draw::Rgba kDarkRed{0xAA, 0x00, 0x00, 255};
const draw::Rgba kLight{0xC0, 0xC0, 0xC0, 255};
const draw::Rgba kDark{0x75, 0x75, 0x75, 255};
const draw::Rgba kWhite{0xFF, 0xFF, 0xFF, 255};
const draw::Rgba kGrey{0x80, 0x80, 0x80, 255};

// Every clock label five characters of 6 pixels: the placement tests need no font.
double fixed_width(std::string_view s) { return 6.0 * static_cast<double>(s.size()); }

// The working day's bounds are stored as tuples of hour, minute and second.
Value hms(int h, int m, int s) { return Value::tuple({Value(h), Value(m), Value(s)}); }

// The defaults give an empty day with work from 9:00 to 18:00, so a test names only the parts it
// varies.
records::TimeBarInput input(int width, double now, Value records = Value::list(), Value tasks = Value::list()) {
    return {width, now, hms(9, 0, 0), hms(18, 0, 0), records, tasks};
}

template <class T>
std::vector<T> all_of(const std::vector<BarShape>& shapes) {
    // Copies the shapes of one type and keeps their order, so an index into the result still
    // follows the drawing order.
    std::vector<T> out;
    for (const BarShape& s : shapes)
        if (const T* t = std::get_if<T>(&s)) out.push_back(*t);
    return out;
}

// Rectangles of the lower band in one colour, in drawing order.
std::vector<draw::Box> band_rects(const std::vector<BarShape>& shapes, draw::Rgba color) {
    // The top edge of 12.5 separates the band's rectangles from the grid columns, which begin at 0
    // and share the light colour. The exact comparison works because 12.5 has an exact binary
    // form.
    std::vector<draw::Box> out;
    for (const BarRect& r : all_of<BarRect>(shapes))
        if (r.color == color && r.box.y0 == 12.5) out.push_back(r.box);
    return out;
}

// White is used for no other text, so the colour is enough to pick the clock label out from the
// hour numbers.
std::optional<BarText> clock_label(const std::vector<BarShape>& shapes) {
    for (const BarText& t : all_of<BarText>(shapes))
        if (t.color == kWhite) return t;
    return std::nullopt;
}

// Expected x values are written with two decimals, such as 416.67 for 416.666…, hence the wider
// tolerance. The y values are exact in the tests.
void expect_box(const draw::Box& got, double x0, double y0, double x1, double y1, const std::string& what) {
    EXPECT_NEAR(got.x0, x0, 0.005) << what;
    EXPECT_NEAR(got.y0, y0, 1e-9) << what;
    EXPECT_NEAR(got.x1, x1, 0.005) << what;
    EXPECT_NEAR(got.y1, y1, 1e-9) << what;
}

// Pins the zone so that local midnight, the left end of the bar, is the moment from which at()
// counts.
class TimeBarTest : public testing::Test {
protected:
    ScopedTz utc{"UTC"};
};

TEST_F(TimeBarTest, TheWorkedExampleInDrawingOrder) {
    // Both records begin at 10:00 with a plan of 25 minutes, but the second stopped after 20. They
    // overlap, so the order in which they are drawn matters.
    const Value records = Value::list({finished(at(10), 1500), finished(at(10), 1200)});
    const Value tasks = Value::list({task("写周报", "已完成", "2024-03-01T16:45:30")});
    const auto shapes = records::time_bar_shapes(input(960, at(14, 30), records, tasks), fixed_width);

    // 12 grid columns, the band, two dark rectangles, two records, 24 numbers, clock, dot, line.
    ASSERT_EQ(shapes.size(), 12u + 3 + 2 + 24 + 1 + 1 + 1);
    // One index walks through the whole list, so a missing, extra or misplaced shape breaks the
    // checks after it. std::get also throws when the shape has another type.
    size_t i = 0;
    for (int k = 0; k < 12; ++k, ++i) {
        const auto& r = std::get<BarRect>(shapes.at(i));
        EXPECT_EQ(r.color, kLight);
        // At 960 pixels an hour is 40 wide. Columns stand at every second hour, from 80k to 80k +
        // 40, over the full height.
        expect_box(r.box, 80.0 * k, 0, 80.0 * k + 40, 25, "grid " + std::to_string(k));
    }
    // The light band comes after the grid and before the dark parts, because later shapes paint
    // over earlier ones.
    const auto band = std::get<BarRect>(shapes.at(i++));
    EXPECT_EQ(band.color, kLight);
    expect_box(band.box, 0, 12.5, 960, 25, "band");
    const auto before = std::get<BarRect>(shapes.at(i++));
    const auto after = std::get<BarRect>(shapes.at(i++));
    EXPECT_EQ(before.color, kDark);
    EXPECT_EQ(after.color, kDark);
    // 9:00 is 9 × 40 = 360 and 18:00 is 18 × 40 = 720.
    expect_box(before.box, 0, 12.5, 360, 25, "before work");
    expect_box(after.box, 720, 12.5, 960, 25, "after work");

    const auto ran_plan = std::get<BarRect>(shapes.at(i++));
    EXPECT_EQ(ran_plan.color, kRed);
    // 10:00 lies at 400, and 25 minutes add 25 / 60 × 40 = 16.67.
    expect_box(ran_plan.box, 400, 12.5, 416.67, 25, "25 of 25 minutes");
    // Records keep the order of the list, so the pink mark is painted over the first 13.33 pixels
    // of the red one.
    const auto stopped = std::get<BarRect>(shapes.at(i++));
    EXPECT_EQ(stopped.color, kPink);
    expect_box(stopped.box, 400, 12.5, 413.33, 25, "stopped at 20 minutes");

    for (int h = 0; h < 24; ++h, ++i) {
        const auto& t = std::get<BarText>(shapes.at(i));
        EXPECT_EQ(t.text, std::to_string(h));
        EXPECT_EQ(t.color, kGrey);
        // Each number stands 5 pixels to the right of the start of its hour.
        EXPECT_DOUBLE_EQ(t.top_left.x, 40.0 * h + 5) << h;
        EXPECT_DOUBLE_EQ(t.top_left.y, 0) << h;
    }
    // The same rule by a fixed index: past 17 rectangles and 14 numbers comes hour 14, at 14 × 40
    // + 5.
    EXPECT_DOUBLE_EQ(std::get<BarText>(shapes.at(12 + 3 + 2 + 14)).top_left.x, 565);

    const auto clock = std::get<BarText>(shapes.at(i++));
    EXPECT_EQ(clock.text, "14:30");
    EXPECT_EQ(clock.color, kWhite);
    // The now line is at 14.5 × 40 = 580, and the label starts 5 pixels to its right, in the lower
    // half.
    EXPECT_DOUBLE_EQ(clock.top_left.x, 585);
    EXPECT_DOUBLE_EQ(clock.top_left.y, 12.5);

    const auto dot = std::get<BarDot>(shapes.at(i++));
    EXPECT_EQ(dot.color, kDarkRed);
    // 16:45:30 is 16.7583 hours, which is 670.33 pixels. The dot is 6 pixels across and centred
    // there.
    expect_box(dot.box, 670.33 - 3, 16.5, 670.33 + 3, 22.5, "done at 16:45:30");

    // The now line comes last and spans the full height, so nothing hides it.
    const auto line = std::get<BarLine>(shapes.at(i++));
    EXPECT_EQ(line.color, kRed);
    EXPECT_DOUBLE_EQ(line.width, 2);
    EXPECT_DOUBLE_EQ(line.from.x, 580);
    EXPECT_DOUBLE_EQ(line.to.x, 580);
    EXPECT_DOUBLE_EQ(line.from.y, 0);
    EXPECT_DOUBLE_EQ(line.to.y, 25);
}

TEST_F(TimeBarTest, AWidthOfZeroOrLessGivesNothing) {
    EXPECT_TRUE(records::time_bar_shapes(input(0, at(12)), fixed_width).empty());
    EXPECT_TRUE(records::time_bar_shapes(input(-5, at(12)), fixed_width).empty());
}

// Two dark rectangles are expected in each case, even where one has no width. One runs from
// midnight to the start of work, the other from the end of work to midnight.
TEST_F(TimeBarTest, WorkingDayBounds) {
    struct Case {
        Value start, end;
        double dark_until, dark_from;  // x1 of the first dark rectangle, x0 of the second
    };
    // Bounds convert at 40 pixels an hour, so 8:30 gives 340 and 17:45:30 gives 710.33. A list
    // serves as well as a tuple, and a fractional hour of 7.5 gives 300. In the inverted case the
    // two rectangles overlap between 360 and 720.
    const Case cases[] = {
        {hms(9, 0, 0), hms(18, 0, 0), 360, 720},
        {hms(18, 0, 0), hms(9, 0, 0), 720, 360},    // inverted: dark everywhere
        {hms(0, 0, 0), hms(18, 0, 0), 0, 720},      // first rectangle of zero width
        {hms(9, 0, 0), hms(0, 0, 0), 360, 0},       // the whole band dark
        {hms(8, 30, 0), hms(17, 45, 30), 340, 710.33},
        {Value::list({Value(7.5), Value(0), Value(0)}), hms(18, 0, 0), 300, 720},
        {Value("broken"), Value::tuple({Value(1)}), 360, 720},  // unreadable: the defaults
    };
    for (const Case& c : cases) {
        records::TimeBarInput in = input(960, at(12));
        in.start_work_time = c.start;
        in.end_work_time = c.end;
        const auto dark = band_rects(records::time_bar_shapes(in, fixed_width), kDark);
        ASSERT_EQ(dark.size(), 2u) << c.start.debug_string();
        expect_box(dark[0], 0, 12.5, c.dark_until, 25, c.start.debug_string());
        expect_box(dark[1], c.dark_from, 12.5, 960, 25, c.end.debug_string());
    }
}

// The colour compares end minus start with the plan. The duration slot only decides whether there
// is a mark at all.
TEST_F(TimeBarTest, RecordColoursAndSpans) {
    struct Case {
        std::string what;
        Value record;
        std::optional<draw::Box> box;  // none: no mark
        draw::Rgba color{};
    };
    const double x10 = 400;
    // The second case has 1500 in its duration slot but ran 1499.5 s against a plan of 1500, so it
    // is pink. With a plan of 0 a single minute is already red. A zero length still gives a mark,
    // of no width, while a negative one gives none.
    const Case cases[] = {
        {"plan reached exactly", finished(at(10), 1500), draw::Box{x10, 12.5, 416.67, 25}, kRed},
        {"half a second short", record(at(10), Value(at(10) + 1499.5), Value(1500)), draw::Box{x10, 12.5, 416.66, 25}, kPink},
        {"past the plan", record(at(10), Value(at(10) + 1500.5), Value(1800)), draw::Box{x10, 12.5, 416.67, 25}, kRed},
        {"forward timing", finished(at(10), 60, Value(0)), draw::Box{x10, 12.5, 400.67, 25}, kRed},
        {"duration slot 0", record(at(10), Value(at(11)), Value(0)), std::nullopt},
        {"duration slot 0.0", record(at(10), Value(at(11)), Value(0.0)), std::nullopt},
        {"zero length", record(at(10), Value(at(10)), Value(1500)), draw::Box{x10, 12.5, x10, 25}, kPink},
        {"end before start", record(at(10), Value(at(9)), Value(1500)), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto shapes = records::time_bar_shapes(input(960, at(14), Value::list({c.record})), fixed_width);
        std::vector<BarRect> marks;
        // The now line is red as well, but it is a BarLine and so does not get in among these
        // rectangles.
        for (const BarRect& r : all_of<BarRect>(shapes))
            if (r.color == kRed || r.color == kPink) marks.push_back(r);
        // Without an expected box there must be no mark, and marks[0] below would not exist.
        if (!c.box) {
            EXPECT_TRUE(marks.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(marks.size(), 1u) << c.what;
        EXPECT_EQ(marks[0].color, c.color) << c.what;
        expect_box(marks[0].box, c.box->x0, c.box->y0, c.box->x1, c.box->y1, c.what);
    }
}

// Today's records come from GetTodayFocusedTomatos, so midnight is decided there: these run the two
// together.
TEST_F(TimeBarTest, RecordsAcrossMidnight) {
    // It ended today but began yesterday, and the start decides: GetTodayFocusedTomatos leaves it
    // out.
    const Value stored = Value::list({finished(at(0) - 600, 1800)});  // 23:50 to 00:20
    Value running = record(at(0) - 600, Value(), Value(3000), items({"写周报"}), Value(3000));
    const double now = at(0, 30);
    struct Case {
        std::string what;
        Value curr;
        size_t marks;
    };
    // The stored record is passed in both cases, so the single mark of the second one belongs to
    // the running record.
    for (const Case& c : {Case{"finished before midnight", core::new_idle_record(), 0},
                          Case{"still running", running, 1}}) {
        // This call also gives the running record the current time as its end, which the bar needs
        // to draw it.
        const Value today = core::GetTodayFocusedTomatos(stored, c.curr, now);
        records::TimeBarInput in = input(960, now, today);
        const auto pink = band_rects(records::time_bar_shapes(in, fixed_width), kPink);
        ASSERT_EQ(pink.size(), c.marks) << c.what;
        // The start 10 minutes before midnight falls at -6.67: the shapes are not clipped at the
        // left edge. The end at 0:30 is 20.
        if (c.marks) expect_box(pink[0], -6.67, 12.5, 20, 25, c.what);  // 40 of 50 planned minutes
    }
}

// The plan is 25 minutes. Half a second before it the mark is pink, and from 10:25:00 on it stays
// red, also when the period overruns.
TEST_F(TimeBarTest, ARunningCountdownTurnsRedAtItsPlan) {
    Value curr = record(at(10), Value(), Value(1500), items({"写周报"}), Value(1500));
    for (const auto& [now, color] : {std::pair{at(10, 24, 59.5), kPink}, std::pair{at(10, 25), kRed},
                                     std::pair{at(10, 40), kRed}}) {
        const Value today = core::GetTodayFocusedTomatos(Value::list(), curr, now);
        const auto shapes = records::time_bar_shapes(input(960, now, today), fixed_width);
        // On failure the message shows the seconds since the start, not an epoch time.
        EXPECT_EQ(band_rects(shapes, color).size(), 1u) << now - at(10);
    }
}

// The label goes 5 pixels right of the now line unless it would end beyond the bar. Then it ends 5
// pixels left of the line, which puts its start at the line minus 35.
TEST_F(TimeBarTest, TheClockLabelFlipsAtTheRightEdge) {
    struct Case {
        int width;
        double now;
        std::string text;
        double x;
    };
    // Labels are 30 pixels wide here.
    const Case cases[] = {
        {960, at(14, 30), "14:30", 585},
        {960, at(23, 7, 30), "23:07", 930},            // ends exactly at the edge: stays right
        {960, at(23, 7, 31), "23:07", 925.0111 - 35},  // one second later it would pass it
        {600, at(23, 59), "23:59", 599.5833 - 35},
        {600, at(0, 0, 30), "00:00", 5.2083},
        {30, at(23), "23:00", 28.75 - 35},             // left of the line and cut, never moved
    };
    for (const Case& c : cases) {
        const auto label = clock_label(records::time_bar_shapes(input(c.width, c.now), fixed_width));
        ASSERT_TRUE(label) << c.text;
        EXPECT_EQ(label->text, c.text);
        EXPECT_NEAR(label->top_left.x, c.x, 1e-3) << c.text << " at width " << c.width;
    }
}

TEST_F(TimeBarTest, DotsForTasksDoneToday) {
    Value archived = task("归档", "已完成", "2024-03-01T08:00:00");
    // Hiding a task does not take its dot away, so this row must still be counted.
    archived[core::C_SHOW_HIDE] = Value("hide");
    // A row of two slots has no end slot to read. It must be passed over without reaching beyond
    // its end.
    Value short_row = Value::list({Value("旧格式"), Value("已完成")});
    const Value tasks = Value::list({
        task("done", "已完成", "2024-03-01T16:45:30"),
        task("midnight", "已完成", "2024-03-01T00:00:00"),  // not after midnight
        task("reopened", "待处理", "2024-03-01T10:00:00"),
        task("cancelled", "已取消", "2024-03-01T10:00:00"),
        task("yesterday", "已完成", "2024-02-29T23:00:00"),
        task("garbled", "已完成", "2024-03-01Tlunch"),
        task("no end", "已完成", ""),
        archived,
        short_row,
    });
    const auto dots = all_of<BarDot>(records::time_bar_shapes(input(960, at(20), Value::list(), tasks), fixed_width));
    // Only the first task and the archived one remain. A garbled time drops its row, and so does
    // an end at exactly midnight.
    ASSERT_EQ(dots.size(), 2u);
    expect_box(dots[0].box, 670.33 - 3, 16.5, 670.33 + 3, 22.5, "16:45:30");
    // The dots follow the order of the tasks, not of the clock: 8:00, at 8 × 40 = 320, comes
    // second.
    expect_box(dots[1].box, 320 - 3, 16.5, 320 + 3, 22.5, "archived, 08:00");
}

// On a change of daylight saving time the axis still counts 24 hours from midnight, so marks stand
// an hour away from the hour number their clock time names.
TEST(TimeBarDst, MarksFollowElapsedTimeNotTheClock) {
    // A POSIX rule written out in full, so the test needs no zone database: summer time runs from
    // the last Sunday of March to the last Sunday of October.
    ScopedTz berlin{"CET-1CEST,M3.5.0,M10.5.0/3"};
    struct Case {
        std::string what;
        double now;  // epoch seconds
        std::string date;
        double now_x, done_x;  // done at 16:45:30 local
    };
    // At 40 pixels an hour, 13.5 hours give 540 and 15.5 give 620. The task at 16:45:30 local is
    // 15.7583 hours after midnight in spring and 17.7583 in autumn, so its dot stands at 630.33 or
    // 710.33, where an ordinary day has 670.33.
    const Case cases[] = {
        // 2024-03-31: 23:00 UTC the evening before; 14:30 CEST is 12:30 UTC, 13.5 hours on.
        {"spring forward", 1711888200, "2024-03-31", 540, 630.33},
        // 2024-10-27: 22:00 UTC the evening before; 14:30 CET is 13:30 UTC, 15.5 hours on.
        {"fall back", 1730035800, "2024-10-27", 620, 710.33},
    };
    for (const Case& c : cases) {
        const Value tasks = Value::list({task("写周报", "已完成", c.date + "T16:45:30")});
        const records::TimeBarInput in{960, c.now, hms(9, 0, 0), hms(18, 0, 0), Value::list(), tasks};
        const auto shapes = records::time_bar_shapes(in, fixed_width);
        const auto line = all_of<BarLine>(shapes);
        ASSERT_EQ(line.size(), 1u);
        EXPECT_NEAR(line[0].from.x, c.now_x, 1e-9) << c.what;
        // The label's text still shows the local clock, although the line has moved away from that
        // hour.
        EXPECT_EQ(clock_label(shapes)->text, "14:30") << c.what;
        // The hour numbers come before the clock among the texts, so index 14 is the number 14. It
        // stays at 565 on both days.
        EXPECT_DOUBLE_EQ(all_of<BarText>(shapes).at(14).top_left.x, 565) << c.what;
        const auto dots = all_of<BarDot>(shapes);
        ASSERT_EQ(dots.size(), 1u) << c.what;
        EXPECT_NEAR((dots[0].box.x0 + dots[0].box.x1) / 2, c.done_x, 0.005) << c.what;
    }
}

// ---- Raster

class TimeBarRasterTest : public TimeBarTest {
protected:
    // render() takes its font from the loaded set, so the fonts are loaded once before the first
    // test of this suite.
    static void SetUpTestSuite() { draw::load_fonts(); }

    static draw::Canvas render(const records::TimeBarInput& in) {
        const draw::Font& font = draw::fonts().font_bar;
        // The same font measures the label for placement and then draws it, so the choice of side
        // rests on the real text width.
        const auto shapes = records::time_bar_shapes(in, [&](std::string_view s) { return font.advance(s); });
        return records::render_time_bar(shapes, in.width, font);
    }

    // Whether some pixel of the box (inclusive) satisfies the test.
    template <class F>
    static bool any_pixel(const draw::Canvas& c, int x0, int y0, int x1, int y1, F test) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (test(c.pixel(x, y))) return true;
        return false;
    }
};

// Lets a failed comparison print readable colours. The casts make the channels print as numbers,
// not as characters.
std::string str(draw::Rgba p) {
    std::ostringstream out;
    out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
    return out.str();
}

TEST_F(TimeBarRasterTest, PixelsAtShapeCentresAndOnTheBackground) {
    // The records lie apart here, unlike in the worked example, so each colour has pixels of its
    // own to probe.
    const Value records = Value::list({finished(at(10), 1500), finished(at(12), 1200)});
    const Value tasks = Value::list({task("写周报", "已完成", "2024-03-01T16:45:30")});
    const draw::Canvas bar = render(input(960, at(14, 30), records, tasks));
    ASSERT_EQ(bar.width(), 960);
    ASSERT_EQ(bar.height(), 25);

    struct Probe {
        std::string what;
        int x, y;
        draw::Rgba expected;
    };
    // The band starts at 12.5, so probes at y 8 or less see the grid or the background and those
    // at 19 or 20 see the band. The now line is 2 wide around 580 and fills pixels 579 and 580.
    // Pixel 582 is back in the grid column of hour 14.
    const Probe probes[] = {
        {"background of an odd hour", 60, 8, records::kBarBackground},
        {"background at the right edge", 959, 0, records::kBarBackground},
        {"grid column of hour 0", 30, 8, kLight},
        {"grid column of hour 22", 919, 8, kLight},
        {"dark before work", 200, 20, kDark},
        {"dark after work", 800, 20, kDark},
        {"working day", 500, 20, kLight},
        {"red record", 408, 20, kRed},
        {"pink record", 486, 20, kPink},  // 12:00 to 12:20: 480 to 493.33
        {"done-today dot", 670, 19, kDarkRed},
        {"now line, left half", 579, 8, kRed},
        {"now line, right half", 580, 20, kRed},
        {"beside the now line", 582, 4, kLight},
    };
    for (const Probe& p : probes) EXPECT_EQ(str(bar.pixel(p.x, p.y)), str(p.expected)) << p.what;
}

TEST_F(TimeBarRasterTest, TextsLandWhereTheirShapesSay) {
    const draw::Canvas bar = render(input(960, at(14, 30)));
    // The limit of 0xB0 keeps out the light grey behind the number, which is 0xC0.
    auto grey_ink = [](draw::Rgba p) { return p.a == 255 && p.r < 0xB0 && p.r == p.g && p.g == p.b; };
    // Antialiased stems of a 12-pixel font may cover no pixel fully: anything clearly above the grey.
    auto white_ink = [](draw::Rgba p) { return p.a == 255 && p.r > 0xD8 && p.g > 0xD8 && p.b > 0xD8; };
    // The box ends at 578, one pixel before the now line.
    EXPECT_TRUE(any_pixel(bar, 565, 0, 578, 12, grey_ink)) << "hour number 14";
    EXPECT_TRUE(any_pixel(bar, 586, 13, 620, 24, white_ink)) << "clock label right of the line";
    // The label must be on one side only, so the same band left of the line is searched as well.
    EXPECT_FALSE(any_pixel(bar, 540, 13, 577, 24, white_ink)) << "nothing white left of the line";

    const draw::Canvas late = render(input(600, at(23, 59)));
    // The line is at 599.58, so the flipped label ends near 594.58, and the box stops there.
    EXPECT_TRUE(any_pixel(late, 560, 13, 594, 24, white_ink)) << "flipped label left of the line";
}

TEST_F(TimeBarRasterTest, AnInvertedWorkingDayShowsNoLightBand) {
    records::TimeBarInput in = input(960, at(3));
    in.start_work_time = hms(18, 0, 0);
    in.end_work_time = hms(9, 0, 0);
    const draw::Canvas bar = render(in);
    // The row at the bottom lies in the band. The points cover both dark rectangles and their
    // overlap, and stay clear of the now line at 120 and the label to its right.
    for (int x : {1, 300, 500, 700, 958}) EXPECT_EQ(str(bar.pixel(x, 24)), str(kDark)) << x;
}

}  // namespace
