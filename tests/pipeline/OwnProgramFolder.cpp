// Every process of these tests writes its log into a program folder of its own
// before its first test runs: the build folder, where the log would open
// otherwise, is shared by every test process running at the same time.
#include "pipeline/PipelineTestApp.h"

#include <gtest/gtest.h>

namespace {

class OwnProgramFolder : public ::testing::Environment {
public:
    void SetUp() override { pipeline_test::TestApp(); }
};

[[maybe_unused]] ::testing::Environment* const g_OwnProgramFolder =
    ::testing::AddGlobalTestEnvironment(new OwnProgramFolder);

}  // namespace
