/*
 * Feeds keys with made-up times to the catcher that picks scanned UIDs out of ordinary typing.
 * Each key is either passed on, held back because it may belong to a scan, or completes one. Held
 * keys that turn out to be typing come back later, through a following key's result or after a
 * pause. Time is a plain millisecond count handed in by the test, so no test has to wait.
 */
#include <gtest/gtest.h>

#include <string>

#include "Library/Controls/bxScanCatcher.h"

namespace {

// What the focused control gets and which scans are seen, for keys typed
// gapMs apart.
struct Seen {
    std::wstring Passed;
    std::wstring Scans;
};

// Advances the caller's clock by gapMs before each key, so that afterwards now is the time of the
// last key.
Seen Type(bxScanCatcher& catcher, const std::wstring& keys, long gapMs, long& now)
{
    Seen seen;
    for (wchar_t key : keys) {
        now += gapMs;
        if (key == L'\n') {
            // Enter does not go through Feed: the catcher is asked whether it belongs to a scan,
            // and if not it reaches the control.
            if (!catcher.CatchesEnter(now))
                seen.Passed += L'\n';
            continue;
        }
        const bxScanCatcher::Result result = catcher.Feed(key, now);
        // Released keys were typed before the current one, so they must be added first to keep the
        // order.
        seen.Passed += result.Release;
        if (result.What == bxScanCatcher::Action::Pass)
            seen.Passed += key;
        if (result.What == bxScanCatcher::Action::Done)
            seen.Scans += result.Value + L";";
    }
    return seen;
}

TEST(ScanCatcher, AScanIsCaughtWholeAndTypingGoesThrough)
{
    struct Case {
        const char* What;
        std::wstring Keys;
        long GapMs;
        std::wstring Passed;
        std::wstring Scans;
    } cases[] = {
        {"a scan with its Enter", L"UID: 12AB-00C0FFEE\n", 5, L"", L"12AB-00C0FFEE;"},
        {"a label with text around the UID", L"S/N 7 UID: 12AB-00C0FFEE Model X\n", 5, L"S/N 7 ", L"12AB-00C0FFEE;"},
        {"typing that starts like the marker", L"Unit 4\n", 60, L"Unit 4\n", L""},
        {"the marker typed by hand, slowly", L"UID: 1", 400, L"UID: 1", L""},
        {"two scans", L"UID: 0001-00000001\nUID: 0001-00000002\n", 5, L"", L"0001-00000001;0001-00000002;"},
        {"a U just before a scan", L"UUID: 0001-00000001\n", 5, L"U", L"0001-00000001;"},
    };
    // In the label case the text and Enter after the UID are swallowed too, leaving just "S/N 7 ".
    // In "UUID: " the first U is given back once the second U starts the marker.
    for (const Case& c : cases) {
        bxScanCatcher catcher(L"UID: ", 13, 300);
        long now = 100000;
        const Seen seen = Type(catcher, c.Keys, c.GapMs, now);
        // What is still held after the typing stopped is given back then.
        const std::wstring late = catcher.TakeHeldAfterPause(now + 1000);
        EXPECT_EQ(seen.Passed + late, c.Passed) << c.What;
        EXPECT_EQ(seen.Scans, c.Scans) << c.What;
    }
}

TEST(ScanCatcher, KeysHeldAreGivenBackOnlyAfterThePause)
{
    bxScanCatcher catcher(L"UID: ", 13, 300);
    EXPECT_EQ(catcher.Feed(L'U', 1000).What, bxScanCatcher::Action::Catch);
    // 200 ms after the key the pause of 300 ms is not over; at 1400 it is.
    EXPECT_EQ(catcher.TakeHeldAfterPause(1200), L"") << "a scanner's next key may still come";
    EXPECT_EQ(catcher.TakeHeldAfterPause(1400), L"U");
    EXPECT_EQ(catcher.TakeHeldAfterPause(1500), L"") << "given back once";
}

} // namespace
