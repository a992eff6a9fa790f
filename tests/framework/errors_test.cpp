// The error object: one pending error whichever way it is reached, shown without blocking.
#include <gtest/gtest.h>

#include "framework_fixture.h"
#include "platform/win32/platlog.h"
#include "platform/win32/useragent.h"

using namespace OrvFDT;

namespace {

TEST(ErrorObject, EveryAccessorReachesTheSamePendingError)
{
    FDTXmtrDoc doc;
    FDTXmtrDoc copy(doc);
    FDTXmtrDoc assigned;
    assigned = doc;
    FDTConfigError* error = doc.GetFDTAppInfo()->GetErrorInstance();
    EXPECT_EQ(GetAppInfo(&doc)->GetErrorInstance(), error);
    EXPECT_EQ(copy.GetFDTAppInfo()->GetErrorInstance(), error);
    EXPECT_EQ(assigned.GetFDTAppInfo()->GetErrorInstance(), error);
    EXPECT_EQ(doc.GetXmtrDoc()->GetFDTAppInfo(), doc.GetFDTAppInfo());
    EXPECT_EQ(GetAppInfo(nullptr), GetDefaultAppInfo());
    EXPECT_NE(FDTXmtrDoc().GetFDTAppInfo(), doc.GetFDTAppInfo());  // another document, another object

    // A failure through the copy is pending on the original.
    BYTE b = 0;
    EXPECT_FALSE(copy.GetVariable("TAGNMB", &b));
    EXPECT_TRUE(error->_IsError());
    EXPECT_NE(error->_GetError().Find("TAGNMB"), -1);
}

TEST(ErrorObject, SetClearAndPendingState)
{
    FDTConfigError e;
    EXPECT_FALSE(e._IsError());
    EXPECT_EQ(e._GetError(), "");
    e._SetError(0, "first", true);
    e._SetError(0, "second", true);
    EXPECT_TRUE(e._IsError());
    EXPECT_EQ(e._GetError(), "second");
    EXPECT_TRUE(e._IsErrorNotWarning());
    e._ClearError();
    EXPECT_FALSE(e._IsError());
    EXPECT_EQ(e._GetError(), "");
    EXPECT_EQ(e.SetCount(), 2);
    EXPECT_EQ(e.ClearCount(), 1);
}

TEST(ErrorObject, DisplayShowsThePendingErrorOnceAndKeepsItPending)
{
    fwtest::DisplayRecorder shown;
    FDTConfigError e;
    e._DisplayError();
    EXPECT_TRUE(shown.shown.empty());  // nothing pending: nothing shown
    EXPECT_EQ(e.DisplayCount(), 0);

    e._SetError(0, "Value 100%s refused %n", true);
    e._DisplayError();
    e._DisplayError();  // a refresh loop showing the same error again
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0], "Value 100%s refused %n");  // the text is data, never a format
    EXPECT_EQ(e.DisplayCount(), 2);
    EXPECT_TRUE(e._IsError());

    e._SetError(0, "Value 100%s refused %n", true);  // the same text set anew is shown again
    e._DisplayError();
    EXPECT_EQ(shown.shown.size(), 2u);
    e._ClearError();
    e._DisplayError();
    EXPECT_EQ(shown.shown.size(), 2u);
}

// A user agent that records the message boxes it is asked and closes them with OK.
class RecordingAgent : public orvplat::UserAgent {
public:
    int MessageBox(const orvplat::MessageBoxRequest& request) override
    {
        boxes.push_back(request);
        return IDOK;
    }
    std::vector<orvplat::MessageBoxRequest> boxes;
};

TEST(ErrorObject, TheDefaultDisplayIsAMessageBoxOfTheUserAgent)
{
    RecordingAgent agent;
    {
        orvplat::ScopedUserAgent scoped(agent);
        FDTConfigError e;
        e._SetError(0, "Parameter \"%d%s\" unknown", true);
        e._DisplayError();
        e._SetError(0, "Only a warning", false);
        e._DisplayError();
    }
    ASSERT_EQ(agent.boxes.size(), 2u);
    EXPECT_EQ(agent.boxes[0].text, "Parameter \"%d%s\" unknown");
    EXPECT_EQ(agent.boxes[0].caption, "Error");
    EXPECT_EQ(agent.boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(agent.boxes[1].type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));

    // Without an agent nothing waits: the box is logged and answered.
    orvplat::ScopedLogCapture log;
    FDTConfigError e;
    e._SetError(0, "Nobody is there", true);
    e._DisplayError();
    EXPECT_TRUE(log.Contains("Nobody is there")) << log.Text();
}

}  // namespace
