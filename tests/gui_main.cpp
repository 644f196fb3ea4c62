#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include "tests/gui_support.h"

namespace {

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// A failed toolkit assertion fails the test at hand instead of opening a
// dialog that nobody answers.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << file << ":" << line << " " << func << ": " << cond << " " << msg;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp());
    wxSetAssertHandler(FailOnAssert);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 1;
    // The tests drive an active event loop themselves (see gui_support.h).
    wxEventLoop loop;
    wxEventLoopActivator activator(&loop);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
