// The window caption: the project name is kept, and shown after the product
// name only when a main window exists.
#include "pipeline/PipelineTestApp.h"

#include <gtest/gtest.h>

namespace {

TEST(AppTitle, NameIsStoredAndShownOnlyWithAMainWindow)
{
    App& app = pipeline_test::TestApp();

    app.SetTitle("headless.ktr");  // nothing attached at all
    EXPECT_EQ(app.ProjectName(), "headless.ktr");

    testing_support::RecordingFrontEnd frontEnd;
    app.SetTitle("song.ktr");
    EXPECT_EQ(app.ProjectName(), "song.ktr");
    EXPECT_EQ(frontEnd.m_Caption, "");  // before the main window: stored only

    frontEnd.m_HasMainWindow = true;
    app.SetTitle(nullptr);  // keeps the name, refreshes the caption
    EXPECT_EQ(app.ProjectName(), "song.ktr");
    EXPECT_EQ(frontEnd.m_Caption, "Kantrix v1.0 - song.ktr");

    app.SetTitle("other.ktr");
    EXPECT_EQ(frontEnd.m_Caption, "Kantrix v1.0 - other.ktr");

    const std::string longName(300, 'n');
    app.SetTitle(longName.c_str());
    EXPECT_EQ(app.ProjectName(), longName);
    EXPECT_EQ(frontEnd.m_Caption, "Kantrix v1.0 - " + std::string(255 - 15, 'n'));
}

}  // namespace
