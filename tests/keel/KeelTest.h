// What the framework's tests share.
#pragma once

#include "support/LogCapture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;

// A test of this fixture fails if it leaves a record or a core error untaken.
class KeelTest : public testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(log.takeTexts(), Texts{});
        EXPECT_EQ(log.takeCoreErrorTexts(), Texts{});
    }

    LogCapture log;
};

std::string joined(auto const&... values)
{
    std::ostringstream text;
    (text << ... << values);
    return text.str();
}

// Puts the placer of a T, whose layout is fixed, into a status that no step leads to.
template <class T>
void plantStatus(void* placer, std::int32_t status)
{
    std::memcpy(static_cast<std::byte*>(placer) + sizeof(T), &status, sizeof status);
}
