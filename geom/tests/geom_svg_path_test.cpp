#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "geom/svg_path.h"

namespace brendosta::geom {
namespace {

Path parse_ok(std::string_view d) {
    auto r = parse_svg_path(d);
    EXPECT_TRUE(r) << d << ": " << (r ? "" : r.error().message);
    return r ? *r : Path{};
}

TEST(GeomSvgPath, ReadsCommandsIntoElements) {
    struct Case {
        const char* data;
        const char* written;
    };
    const Case cases[] = {
        {"M10 20 L30 40", "M10,20 L30,40"},
        {"m10 20 l5 5 5 5", "M10,20 L15,25 L20,30"},  // repeated relative lines
        {"M1 2 3 4 5 6", "M1,2 L3,4 L5,6"},           // a move's extra pairs are lines
        {"m1 2 3 4", "M1,2 L4,6"},
        {"M0 0 H10 V5 h-3 v-1", "M0,0 L10,0 L10,5 L7,5 L7,4"},
        {"M0 0 C1 1 2 2 3 3 S5 5 6 6", "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6"},  // S reflects the last control
        {"M0 0 S1 1 2 0", "M0,0 C0,0 1,1 2,0"},                            // no curve before: no reflection
        {"M0 0 Q1 1 2 0 T4 0", "M0,0 Q1,1 2,0 Q3,-1 4,0"},
        {"M0 0 L1 1 T2 0", "M0,0 L1,1 Q1,1 2,0"},
        {"M0 0 q1 1 2 0 t2 0 t2 0", "M0,0 Q1,1 2,0 Q3,-1 4,0 Q5,1 6,0"},
        {"M0 0 L5 0 Z l1 1", "M0,0 L5,0 Z L1,1"},  // after a close, relative to the subpath start
        {"M1.5.5-2e1.5", "M1.5,0.5 L-20,0.5"},     // compact numbers
        {"M-.5+.25e1", "M-0.5,2.5"},
        {"  \n\tM 1 , 2  z  ", "M1,2 Z"},
        {"M0 0zm1 1", "M0,0 Z M1,1"},
        {"M0 0 A0 5 0 0 1 10 0", "M0,0 L10,0"},  // a zero radius draws a line
        {"M0 0 A5 5 0 0 1 0 0", "M0,0"},         // an arc to its own start draws nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_svg_path(parse_ok(c.data)), c.written) << c.data;
    EXPECT_TRUE(parse_ok("").empty());
    EXPECT_TRUE(parse_ok("   ").empty());
}

TEST(GeomSvgPath, ArcsWithCompactFlags) {
    // Flags need no separators: "0 01" is large 0, sweep 0, then x = 1; "a5,5 0 1110,0".
    Path compact = parse_ok("M0 0a5 5 0 0010 0");
    Path spaced = parse_ok("M0 0 a5 5 0 0 0 10 0");
    EXPECT_EQ(compact, spaced);
    Path flags = parse_ok("M0 0a5,5 0 1110,0");
    EXPECT_EQ(flags, parse_ok("M0 0 a 5 5 0 1 1 10 0"));
    // The half circle from (0,0) to (10,0) with sweep 0 turns counter-clockwise on screen, through +y.
    auto box = bounding_box(spaced);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->y0, 0, 1e-12);
    EXPECT_NEAR(box->y1, 5, 0.01);
    EXPECT_EQ(std::get<CubicTo>(spaced.els.back()).p, (Point{10, 0}));
    // Rotation in degrees; relative end point.
    Path rotated = parse_ok("M10 10 a20 10 90 0 1 0 40");
    auto rb = bounding_box(rotated);
    ASSERT_TRUE(rb);
    EXPECT_NEAR(rb->x1, 20, 0.01);  // rotated a quarter turn, the 10-radius axis is horizontal
    EXPECT_EQ(std::get<CubicTo>(rotated.els.back()).p, (Point{10, 50}));
}

TEST(GeomSvgPath, ArcsAndRelativeCommandsRoundTrip) {
    const char* data =
        "M10 10 h20 v10 a10 10 0 0 1 -10 10 q-5 5 -10 0 t-5 -5 c0 -5 5 -10 10 -10 s5 5 0 10 l-2 2 z "
        "m40 0 A15 8 30 1 0 70 30 Z";
    Path p = parse_ok(data);
    std::string text = to_svg_path(p);
    Path again = parse_ok(text);
    EXPECT_EQ(again, p);  // shortest round-trip numbers read back bit for bit
    EXPECT_EQ(to_svg_path(again), text);
    EXPECT_EQ(text.substr(0, 22), "M10,10 L30,10 L30,20 C");
}

TEST(GeomSvgPath, WritesShortestNumbers) {
    Path p;
    p.move_to({0.1, -3.25});
    p.line_to({1e21, 1e-7});
    p.quad_to({-0.0, 2}, {10.5, 0});
    p.close();
    EXPECT_EQ(to_svg_path(p), "M0.1,-3.25 L1000000000000000000000,0.0000001 Q-0,2 10.5,0 Z");
    EXPECT_EQ(to_svg_path(Path{}), "");
}

TEST(GeomSvgPath, RefusesBadDataAsAWhole) {
    struct Case {
        const char* data;
        std::size_t offset;
    };
    const Case cases[] = {
        {"L10 10", 0},  // must begin with a move
        {"10 10", 0},
        {"M10", 3},                   // missing y
        {"M10 10 L", 8},              // command without arguments
        {"M10 10 X5 5", 7},           // unknown command
        {"M10 10 Z 5 5", 9},          // numbers after a close
        {"M1e 2", 1},                 // exponent without digits
        {"M1 2 A5 5 0 2 0 3 3", 12},  // flag must be 0 or 1
        {"M1 2,", 5},                 // trailing comma
        {"M1 2 L3 4,,5 6", 10},
        {"M0,0,L1,1", 5},  // no comma before a command
        {"M1e999 0", 1},   // out of range
        {"M. 1", 1},
    };
    for (const Case& c : cases) {
        auto r = parse_svg_path(c.data);
        ASSERT_FALSE(r) << c.data;
        EXPECT_EQ(r.error().offset, c.offset) << c.data;
        EXPECT_NE(r.error().message.find("invalid SVG path data at offset"), std::string::npos);
    }
}

TEST(GeomSvgPath, NumbersAtTheEdgesOfTheRange) {
    // Too small reads as zero; a relative step past the largest double is an error, not an infinity.
    EXPECT_EQ(to_svg_path(parse_ok("M1e-400 2")), "M0,2");
    auto far = parse_svg_path("M1e308 0 l1e308 0");
    ASSERT_FALSE(far);
    EXPECT_NE(far.error().message.find("out of range"), std::string::npos);
    EXPECT_FALSE(parse_svg_path("M1e308 0 h1e308"));
    EXPECT_FALSE(parse_svg_path("M0 -1e308 v-1e308"));
}

TEST(GeomSvgPath, HugeArcsStayFewCubics) {
    // A few bytes must not become thousands of cubics: below a billionth of the radius the tolerance
    // no longer tightens.
    Path p = parse_ok("M0 0 A1e15 1e15 0 1 1 1 0");
    EXPECT_LE(p.els.size(), 40u);
    EXPECT_EQ(std::get<CubicTo>(p.els.back()).p, (Point{1, 0}));
}

// Random paths of every element kind and number size.
Path random_path(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> exp(-12, 20);
    std::uniform_real_distribution<double> unit(-1, 1);
    auto num = [&] { return unit(rng) * std::pow(10.0, exp(rng)); };
    auto pt = [&] { return Point{num(), num()}; };
    Path p;
    p.move_to(pt());
    int n = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < n; ++i) {
        switch (kind(rng)) {
            case 0:
                p.move_to(pt());
                break;
            case 1:
                p.line_to(pt());
                break;
            case 2:
                p.quad_to(pt(), pt());
                break;
            case 3:
                p.cubic_to(pt(), pt(), pt());
                break;
            default:
                p.close();
                break;
        }
    }
    return p;
}

TEST(GeomSvgPath, WriteThenReadIsExact) {
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        Path p = random_path(rng);
        std::string text = to_svg_path(p);
        auto back = parse_svg_path(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(*back, p) << text;
    }
}

TEST(GeomSvgPath, ArbitraryBytesNeverCrashOrLoop) {
    // Mostly the grammar's own characters, so that many inputs get deep before they fail; whatever
    // reads must write and read back to the same path.
    const std::string alphabet = "MmLlHhVvCcSsQqTtAaZz0123456789011..--+eE  ,,\n";
    std::mt19937 rng(3);
    int read = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string data = i % 2 ? "M" : "";
        int len = std::uniform_int_distribution<int>(0, 48)(rng);
        for (int k = 0; k < len; ++k) {
            data += rng() % 16 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        }
        auto r = parse_svg_path(data);
        if (!r) {
            EXPECT_LE(r.error().offset, data.size());
            continue;
        }
        ++read;
        auto again = parse_svg_path(to_svg_path(*r));
        ASSERT_TRUE(again) << data;
        ASSERT_EQ(*again, *r) << data;
    }
    EXPECT_GT(read, 100);
}

}  // namespace
}  // namespace brendosta::geom
