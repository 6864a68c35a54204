// Sizes in words, in decimal units as the desktop gives them.
#include "support/data_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace q32 {
namespace {

TEST(SizeText, DecimalUnitsWithOneDigitAfterThePoint) {
    const std::vector<std::pair<std::uint64_t, const char*>> cases = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.0 kB"},
        {1049, "1.0 kB"},
        {1050, "1.1 kB"}, // half a tenth rounds up
        {999'949, "999.9 kB"},
        {999'950, "1.0 MB"}, // not "1000.0 kB"
        {4'194'305, "4.2 MB"},
        {10'485'832, "10.5 MB"},
        {268'435'457, "268.4 MB"},
        {0x7FFFFFFE, "2.1 GB"},
        {3'221'225'472, "3.2 GB"},
        {1'500'000'000'000, "1.5 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(sizeText(bytes), text) << bytes;
}

} // namespace
} // namespace q32
