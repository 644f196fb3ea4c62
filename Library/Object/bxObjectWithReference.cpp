/*
 * Keeps the handlers that follow an object and sends them its notifications as wxCommandEvents, at
 * once or queued. The list holds no handler, one, or a tagged heap block within a single word, and
 * AddReference keeps it free of duplicates. Immediate delivery copies the list before calling
 * anyone, and destroying the object sends bxEVT_OBJECT_DELETED before the list is cleared. The
 * handlers themselves are not owned.
 */
#include "Library/Object/bxObjectWithReference.h"

#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(bxObjectWithReference, bxObject);

bool bxReferrerList::Contains(const wxEvtHandler* handler) const
{
    const size_t count = size();
    for (size_t i = 0; i < count; ++i)
        if (Data()[i] == handler)
            return true;
    return false;
}

// One raw allocation holds the header and the handler slots behind it, so a single ::operator
// delete frees both.
bxReferrerList::Many* bxReferrerList::NewMany(uint32_t capacity)
{
    void* block = ::operator new(sizeof(Many) + capacity * sizeof(wxEvtHandler*));
    auto* many = static_cast<Many*>(block);
    many->Count = 0;
    many->Capacity = capacity;
    return many;
}

void bxReferrerList::Append(wxEvtHandler* handler)
{
    if (m_Word == 0) {
        m_One = handler;
        return;
    }
    Many* many = IsMany() ? ManyPart() : nullptr;
    // Leaving the single-handler form gives a block of two; full blocks then double, to 4 and 8.
    if (!many || many->Count == many->Capacity) {
        const uint32_t count = static_cast<uint32_t>(size());
        Many* grown = NewMany(count * 2);
        for (uint32_t i = 0; i < count; ++i)
            grown->Items()[i] = Data()[i];
        grown->Count = count;
        if (many)
            ::operator delete(many);
        // Written only after the copy, because m_One shares this word. Bit 0 is free for the tag
        // since block addresses are aligned.
        m_Word = reinterpret_cast<uintptr_t>(grown) | 1;
        many = grown;
    }
    many->Items()[many->Count++] = handler;
}

// Later handlers move down one place, which keeps registration order. A block shrunk to one
// handler stays a block; only an empty one is freed.
bool bxReferrerList::RemoveFirst(const wxEvtHandler* handler)
{
    if (!IsMany()) {
        if (m_Word == 0 || m_One != handler)
            return false;
        m_Word = 0;
        return true;
    }
    Many* many = ManyPart();
    wxEvtHandler** items = many->Items();
    for (uint32_t i = 0; i < many->Count; ++i) {
        if (items[i] != handler)
            continue;
        for (uint32_t j = i + 1; j < many->Count; ++j)
            items[j - 1] = items[j];
        // An empty list must have a zero word: Append tests for that to choose the single-handler
        // form.
        if (--many->Count == 0)
            Clear();
        return true;
    }
    return false;
}

void bxReferrerList::Clear()
{
    if (IsMany())
        ::operator delete(ManyPart());
    m_Word = 0;
}

bxObjectWithReference::~bxObjectWithReference()
{
    // Subclass parts are gone already: only the base delivery takes part.
    DeliverToReferences(bxEVT_OBJECT_DELETED, nullptr, -1, wxString());
    m_References.Clear();
}

// Null and handlers already listed are ignored, so one RemoveReference undoes any number of adds.
void bxObjectWithReference::AddReference(wxEvtHandler* handler)
{
    if (handler && !m_References.Contains(handler))
        m_References.Append(handler);
}

bool bxObjectWithReference::RemoveReference(wxEvtHandler* handler)
{
    return handler && m_References.RemoveFirst(handler);
}

void bxObjectWithReference::RemoveAllReferences()
{
    m_References.Clear();
}

wxCommandEvent bxObjectWithReference::MakeNotification(wxEventType eventType, void* clientData,
                                                       int code, const wxString& text)
{
    wxCommandEvent event(eventType, -1);
    event.SetEventObject(this);
    event.SetClientData(clientData);
    event.SetInt(code);
    event.SetString(text);
    return event;
}

void bxObjectWithReference::DeliverToReferences(wxEventType eventType, void* clientData, int code,
                                                const wxString& text)
{
    const size_t count = m_References.size();
    if (count == 0)
        return;
    // Deliver over a copy, so that referrers may come and go during
    // delivery; a pool tells its few referrers of every note a load reads,
    // so a short list is copied without the heap.
    constexpr size_t Few = 4;
    wxEvtHandler* few[Few];
    std::vector<wxEvtHandler*> many;
    wxEvtHandler** handlers = few;
    if (count > Few) {
        many.resize(count);
        handlers = many.data();
    }
    for (size_t i = 0; i < count; ++i)
        handlers[i] = m_References[i];
    // One event object serves all the handlers in turn, so what one changes in it, the next sees.
    wxCommandEvent event = MakeNotification(eventType, clientData, code, text);
    for (size_t i = 0; i < count; ++i)
        handlers[i]->ProcessEvent(event);
}

void bxObjectWithReference::NotifyReferences(wxEventType eventType, void* clientData, int code,
                                             wxString text)
{
    DeliverToReferences(eventType, clientData, code, text);
}

void bxObjectWithReference::PostToReferences(wxEventType eventType, void* clientData, int code,
                                             wxString text)
{
    if (m_References.empty())
        return;
    wxCommandEvent event = MakeNotification(eventType, clientData, code, text);
    // AddPendingEvent queues a copy for each handler, so the local event may go. clientData is
    // copied as a bare pointer and must stay valid until delivery.
    for (size_t i = 0; i < m_References.size(); ++i)
        m_References[i]->AddPendingEvent(event);
}
