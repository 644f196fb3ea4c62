/*
 * Runs a small state machine over the keys: idle, in the marker, in the value, at rest after it.
 * Feed moves it on; a pause or a wrong marker key goes through Begin, which hands back what was
 * held and tries the key as a new start. CatchesEnter and TakeHeldAfterPause then settle what the
 * last keys left open.
 */
#include "Library/Controls/bxScanCatcher.h"

bxScanCatcher::Result bxScanCatcher::Begin(wchar_t key, std::wstring release)
{
    Result result;
    result.Release = std::move(release);
    m_Held.clear();
    m_Value.clear();
    if (!m_Marker.empty() && key == m_Marker[0]) {
        m_Held = key;
        m_State = m_Marker.size() == 1 ? State::Value : State::Marker;
        result.What = Action::Catch;
    } else {
        m_State = State::Idle;
    }
    return result;
}

bxScanCatcher::Result bxScanCatcher::Feed(wchar_t key, long nowMs)
{
    const bool inTime = nowMs - m_LastKeyMs <= m_KeyGapMs;
    m_LastKeyMs = nowMs;
    // A pause ends whatever was going on: what was held was typed.
    if (!inTime && m_State != State::Idle) {
        // In Rest the value was already delivered, so nothing is given back.
        const std::wstring held = m_State == State::Rest ? std::wstring() : m_Held + m_Value;
        return Begin(key, held);
    }
    switch (m_State) {
    case State::Idle:
        return Begin(key, std::wstring());
    case State::Marker:
        // The wrong key may itself start a marker: with "UID: ", typing "UU" releases the first U
        // and holds the second.
        if (key != m_Marker[m_Held.size()])
            return Begin(key, m_Held);
        m_Held += key;
        if (m_Held.size() == m_Marker.size())
            m_State = State::Value;
        return Result{Action::Catch, {}, {}};
    case State::Value:
        m_Value += key;
        if (m_Value.size() < m_ValueLength)
            return Result{Action::Catch, {}, {}};
        m_State = State::Rest;
        return Result{Action::Done, {}, m_Value};
    case State::Rest:
        // Keys after the full value, still within the gap, are swallowed.
        return Result{Action::Catch, {}, {}};
    }
    return Result();
}

bool bxScanCatcher::CatchesEnter(long nowMs)
{
    const bool endsScan = m_State == State::Rest && nowMs - m_LastKeyMs <= m_KeyGapMs;
    if (m_State == State::Rest)
        m_State = State::Idle;
    m_LastKeyMs = nowMs;
    return endsScan;
}

std::wstring bxScanCatcher::TakeHeldAfterPause(long nowMs)
{
    if ((m_State != State::Marker && m_State != State::Value) || nowMs - m_LastKeyMs <= m_KeyGapMs)
        return std::wstring();
    const std::wstring held = m_Held + m_Value;
    m_Held.clear();
    m_Value.clear();
    m_State = State::Idle;
    return held;
}
