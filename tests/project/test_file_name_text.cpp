/*
 * Checks that textOfFileName turns UTF-8 file names into one-byte Latin-1 text. Characters up to
 * U+00FF become their single byte, each character beyond Latin-1 becomes one question mark, and
 * each byte that is not part of a well-formed sequence becomes its own question mark.
 */
#include "project/file_name_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextOfFileName, UtfEightCharactersBecomeLatinOneOrAQuestionMark) {
    struct Case {
        const char* what;
        std::string name;
        std::string text;
    };
    // The overlong slash gives two marks, not one, because its lead byte and its continuation byte
    // are each refused on their own, like the lone bytes in the cases above.
    const Case cases[] = {
        {"ASCII", "exam 2001", "exam 2001"},
        {"Latin-1 letters",
         "Pr\xc3\xbc"
         "fung \xc3\x9f \xc3\xa9",
         "Pr\xfc"
         "fung \xdf \xe9"},
        {"the ends of Latin-1", "\xc2\x80\xc3\xbf", "\x80\xff"},
        {"beyond Latin-1", "\xc4\x80 \xd0\xb6 \xe2\x82\xac \xf0\x9f\x98\x80", "? ? ? ?"},
        {"a lone Latin-1 byte",
         "Pr\xfc"
         "fung",
         "Pr?fung"},
        {"a lead byte cut off at the end", "exam\xc3", "exam?"},
        {"a lead byte before ASCII", "\xc3x", "?x"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"an overlong slash", "\xc0\xaf", "??"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOfFileName(c.name), c.text) << c.what;
    }
}

} // namespace
