#ifndef BX_SCAN_CATCHER_H
#define BX_SCAN_CATCHER_H

#include <string>

// Tells a scanned label from typing, key by key: a scanner types a marker
// ("UID: "), then a value of fixed length, then Enter, all within a few
// milliseconds a key. The keys of a scan are caught (they must not reach
// whatever has the focus); keys held back while they might begin a scan are
// given back when they turn out to be typing.
class bxScanCatcher
{
public:
    enum class Action {
        Pass,  // the key goes on to where it was going (after Release)
        Catch, // the key belongs to a scan, so far
        Done,  // the scan's value is complete (Value); the key is caught
    };
    struct Result {
        Action What = Action::Pass;
        std::wstring Release; // keys held back that are typing after all, to be given back first
        std::wstring Value;   // with Done
    };

    bxScanCatcher(std::wstring marker, size_t valueLength, long keyGapMs)
        : m_Marker(std::move(marker)), m_ValueLength(valueLength), m_KeyGapMs(keyGapMs)
    {
    }

    // A typed character at time nowMs.
    Result Feed(wchar_t key, long nowMs);
    // Enter, pressed at nowMs: caught when it ends a scan.
    bool CatchesEnter(long nowMs);
    // Keys held back that no key followed within the gap: typing, to be
    // given back now (empty when none are held or the gap is not over).
    std::wstring TakeHeldAfterPause(long nowMs);
    long GetKeyGapMs() const { return m_KeyGapMs; }

private:
    enum class State { Idle, Marker, Value, Rest };
    Result Begin(wchar_t key, std::wstring release);

    std::wstring m_Marker;
    size_t m_ValueLength;
    long m_KeyGapMs;
    State m_State = State::Idle;
    std::wstring m_Held;
    std::wstring m_Value;
    long m_LastKeyMs = 0;
};

#endif
