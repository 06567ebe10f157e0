/*
 * Checks the text helpers the notices and dialogs lean on: strict UTF-8 conversion, trimming,
 * wrapping at words, and the rounding of MulDiv. Each test stands alone and compares results with
 * literal values, mostly from small tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Text.h"
#include "prompt/DialogTables.h"

namespace {

TEST(Utf8, RoundTripsEveryPlane) {
    // One character for each UTF-8 length, from one byte to four; the last is a surrogate pair in
    // UTF-16.
    const std::u16string text = u"aá\u20AC\U0001F600";
    const auto bytes = platform::toUtf8(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "a\xC3\xA1\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(platform::fromUtf8(*bytes), text);
}

TEST(Utf8, RefusesWhatHasNoFaithfulForm) {
    EXPECT_FALSE(platform::toUtf8(std::u16string(1, u'\xD800')));
    EXPECT_FALSE(platform::fromUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(platform::fromUtf8("\xED\xA0\x80"));  // encoded surrogate
    EXPECT_FALSE(platform::fromUtf8("\xE2\x82"));      // cut short
}

TEST(Trimmed, RemovesBlanksAndControlCharactersOnly) {
    EXPECT_EQ(platform::trimmed(u"\x01\t a b \r\n\x1f"), u"a b");
    // A no-break space is not among the blanks, so it stays at both ends.
    EXPECT_EQ(platform::trimmed(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");
    EXPECT_EQ(platform::trimmed(u"    "), u"");
}

struct WrapCase {
    const char16_t* line;
    std::size_t width;
    std::vector<std::u16string> expected;
};

// A console's notice broken where a reader expects it: between words, never inside one.
TEST(WrappedAtWords, BreaksBetweenWordsOnly) {
    // The sentence has 30 characters: width 30 keeps it whole, 29 breaks it, and 0 means no limit.
    // The mark counts towards the width: "cc dd" alone would fit in 5, but "> cc dd" takes 7.
    const WrapCase cases[] = {
        {u"Zálohu nelze obnovit bez chyb.", 0, {u"Zálohu nelze obnovit bez chyb."}},
        {u"Zálohu nelze obnovit bez chyb.", 30, {u"Zálohu nelze obnovit bez chyb."}},
        {u"Zálohu nelze obnovit bez chyb.", 29, {u"Zálohu nelze obnovit bez", u"> chyb."}},
        {u"aa bb cc dd", 5, {u"aa bb", u"> cc", u"> dd"}},
        // A path longer than the line stands whole on one of its own.
        {u"do /var/lib/firebird/data/talux.gdb hotovo", 10,
         {u"do", u"> /var/lib/firebird/data/talux.gdb", u"> hotovo"}},
        {u"", 10, {u""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::wrappedAtWords(c.line, c.width, u"> "), c.expected)
            << platform::toUtf8Lossy(c.line) << " at " << c.width;
    }
}

struct MulDivCase {
    int n, u, d, expected;
};

TEST(MulDiv, RoundsHalvesAwayFromZeroAsWin32Does) {
    // 10*7/4 is 17.5 and gives 18, -7*1/2 is -3.5 and gives -4; a divisor of zero gives -1.
    const MulDivCase cases[] = {{8, 6, 4, 12}, {10, 7, 4, 18}, {7, 1, 2, 4},    {-7, 1, 2, -4},
                                {5, 1, 2, 3},  {50, 5, 4, 63}, {14, 13, 8, 23}, {1, 1, 0, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(prompt::MulDiv(c.n, c.u, c.d), c.expected) << c.n << "*" << c.u << "/" << c.d;
    }
}

}  // namespace
