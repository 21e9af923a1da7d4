// Unique parts are named as spreadsheet columns: A..Z, AA..ZZ, AAA.., one
// distinct name of capital letters for every index the model allows.
#include "model/ModelError.h"
#include "model/UniquePartName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(UniquePartName, RunsFromAToZThenOnWithTwoAndThreeLetters)
{
    struct Case {
        int index;
        const char* name;
    };
    for (const Case& c :
         {Case{0, "A"}, Case{1, "B"}, Case{25, "Z"}, Case{26, "AA"}, Case{27, "AB"}, Case{51, "AZ"}, Case{52, "BA"},
          Case{701, "ZZ"}, Case{702, "AAA"}, Case{703, "AAB"}, Case{18277, "ZZZ"}, Case{18278, "AAAA"}, Case{-1, "?"}})
        EXPECT_EQ(UniquePartName(c.index), c.name) << c.index;
}

TEST(UniquePartName, EveryIndexTheModelAllowsHasItsOwnNameOfCapitals)
{
    std::set<std::string> names;
    for (int i = 0; i < kMaxParts; ++i) {
        const std::string name = UniquePartName(i);
        ASSERT_FALSE(name.empty());
        for (char c : name)
            ASSERT_TRUE(c >= 'A' && c <= 'Z') << i << " " << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kMaxParts));
}
