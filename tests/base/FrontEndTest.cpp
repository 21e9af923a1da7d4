#include "base/FrontEnd.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrontEnd, HeadlessMessageBoxesAnswerTheirDefaultButton)
{
    const struct {
        unsigned style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    };
    ASSERT_EQ(CurrentFrontEnd(), nullptr);
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessage(nullptr, c.style, "Kantrix: Confirmation", "Question %d?", 7), c.answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Kantrix: Confirmation: Question 7?\n");
    }
}

TEST(FrontEnd, AnAttachedFrontEndGetsTheFormattedBox)
{
    testing_support::RecordingFrontEnd frontEnd;
    frontEnd.m_Answer = IDNO;
    EXPECT_EQ(ShowMessage(nullptr, MB_YESNO, "Warning", "requested scale <%s> not found...", "x"), IDNO);
    const std::string longText(5000, 'y');
    ShowMessage(nullptr, MB_OK, "Error", "%s", longText.c_str());
    const auto boxes = frontEnd.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Warning");
    EXPECT_EQ(boxes[0].text, "requested scale <x> not found...");
    EXPECT_EQ(boxes[1].text.size(), 1023u);
}

}  // namespace
