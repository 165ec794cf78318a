// The parameter name directory's lookups of element and parameter numbers by name.
#include "mem_names.h"

#include "mem_desc_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameDirectory, EveryElementIsFoundByItsName)
{
    // The loop below trusts this count, so a different one stops the test here.
    ASSERT_EQ(GetDirectoryElementCount(), 530u);
    for (uint32_t i = 0; i < 530; ++i) {
        const char* name = GetElementName(i);
        ASSERT_NE(name, nullptr);
        // Getting back the same number also proves that names are unique: with two equal names, at
        // least one of them would resolve to the other's number.
        EXPECT_EQ(FindElementByName(name), int32_t(i)) << name;
        for (uint32_t p = 0; p < GetDirectoryParameterCount(i); ++p)
            EXPECT_EQ(FindParameterByName(i, GetParameterName(i, p)), int32_t(p));
    }
}

// A null parameter tests the element alone, and -1 in either number means that the name must not
// be found.
struct Lookup {
    const char* element;
    const char* parameter;
    int32_t elementNumber;
    int32_t parameterNumber;
};

class NamedParameters : public ::testing::TestWithParam<Lookup> { };

TEST_P(NamedParameters, ResolveToTheirNumbers)
{
    const Lookup& c = GetParam();
    EXPECT_EQ(FindElementByName(c.element), c.elementNumber);
    // A missing element has the number -1, which as uint32_t would become a huge index, so the
    // parameter lookup is skipped.
    if (c.elementNumber >= 0 && c.parameter) {
        EXPECT_EQ(FindParameterByName(uint32_t(c.elementNumber), c.parameter), c.parameterNumber);
    }
}

// The failing rows are near misses: kEQ1f against kEQ1F shows that case counts, and
// kMeterEffectSigmaX that a longer name does not match on its beginning. The effect parameters are
// numbered in sequence, with kEffectParam1 at 11 and kEffectParam32 at 42.
INSTANTIATE_TEST_SUITE_P(Table, NamedParameters,
    ::testing::Values(Lookup { "kEffect", "kEffectType", 127, 10 },
        Lookup { "kEffect", "kEffectParam1", 127, 11 },
        Lookup { "kEffect", "kEffectParam32", 127, 42 },
        Lookup { "kBackupKeySelect", "kKeySelectSelCh", 305, 16 },
        Lookup { "kBackupKeySelect", "kKeySelectStereoB", 305, 31 },
        Lookup { "kBackupKeySelect", "kKeySelectEff", 305, 36 },
        Lookup { "kPatchInInput", "kPatchIn", 138, 0 },
        Lookup { "kHX530", "kHX530Phantom1", 161, 29 }, Lookup { "kInputEQ", "kEQ1F", 60, 9 },
        Lookup { "kMixFader", "kFader", 77, 0 },
        Lookup { "kBackupNavigation", "kNavigationKey", 294, 1 },
        Lookup { "kInputEQ", "kEQ1f", 60, -1 }, Lookup { "kinputeq", nullptr, -1, 0 },
        Lookup { "", nullptr, -1, 0 }, Lookup { "kMeterEffectSigmaX", nullptr, -1, 0 }));

TEST(NameDirectory, OddArgumentsFindNothing)
{
    EXPECT_EQ(FindElementByName(nullptr), -1);
    EXPECT_EQ(FindParameterByName(530, "kFader"), -1);
    EXPECT_EQ(FindParameterByName(kInputFader, nullptr), -1);
    EXPECT_EQ(FindParameterByName(kInputFader, "kMixFader"), -1)
        << "a name is looked up within its element";
    EXPECT_EQ(GetElementName(530), nullptr);
    // The fader has parameter 0 alone, so 1 is already past its end and gives null, like an
    // element number past 529.
    EXPECT_EQ(GetParameterName(kInputFader, 1), nullptr);
    EXPECT_EQ(GetDirectoryParameterCount(kMeterEffectSigma), 16u);
    EXPECT_EQ(GetDirectoryParameterCount(kEffect), 43u);
    EXPECT_EQ(GetDirectoryParameterCount(0xFFFFFFFF), 0u);
}

TEST(NameDirectory, GeneratedNumbersMatchTheDirectory)
{
    // The constants are compiled into the callers while the names are looked up at run time. If
    // the two drifted apart, a lookup by name would reach a different value than the constant
    // does.
    EXPECT_EQ(FindElementByName("kBackupLibrary"), int32_t(kBackupLibrary));
    EXPECT_EQ(FindParameterByName(kBackupLibrary, "kLibEditUndoNum"), int32_t(kLibEditUndoNum));
    EXPECT_EQ(
        FindParameterByName(kBackupKeySelect, "kKeySelectPreview"), int32_t(kKeySelectPreview));
    EXPECT_EQ(kMemElementCount, 530);
}

} // namespace
