#include "engine/picture_endings.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

struct EndingCase {
    const char *name; // UTF-8
    bool collected;
};

void PrintTo(const EndingCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class PictureEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(PictureEndingTest, ComparesTheLastFourCharactersLowerCased)
{
    const EndingCase &c = GetParam();
    EXPECT_EQ(engine::hasPictureEnding(QString::fromUtf8(c.name)), c.collected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PictureEndingTest,
    ::testing::Values(
        // The nine endings, in any case.
        EndingCase{"a.JPEG", true}, EndingCase{"a.jpeg", true}, EndingCase{"a.Jpg", true},
        EndingCase{"a.GIF", true}, EndingCase{"a.bmp", true}, EndingCase{"a.tif", true},
        EndingCase{"a.JPE", true}, EndingCase{"a.pic", true}, EndingCase{"a.Tga", true},
        EndingCase{"a.TIFF", true},
        // The two without a dot match at the end of any name, or whole.
        EndingCase{"myjpeg", true}, EndingCase{"jpeg", true}, EndingCase{"tiff", true},
        EndingCase{"x.mytiff", true}, EndingCase{"ÿ.jpg", true},
        // Not a picture ending.
        EndingCase{"a.png", false}, EndingCase{"a.jfif", false}, EndingCase{"a.tiff.txt", false},
        EndingCase{"a.jp", false}, EndingCase{"myjpg", false}, EndingCase{"a.jpg ", false},
        EndingCase{"a.jpeg.", false}, EndingCase{"a.jpę", false}, EndingCase{"ÿpeg", false},
        EndingCase{"a.ＧＩＦ", false},
        // Shorter than four characters: compared whole, never a match.
        EndingCase{".jp", false}, EndingCase{"gif", false}, EndingCase{"", false}),
    [](const auto &info) {
        // "a.JPEG" is case 0_a_JPEG: its index, then its letters and digits.
        std::string name = std::to_string(info.index) + '_';
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace
