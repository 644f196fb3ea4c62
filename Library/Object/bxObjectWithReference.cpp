#include "Library/Object/bxObjectWithReference.h"

#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(bxObjectWithReference, bxObject);

bool bxReferrerList::Contains(const wxEvtHandler* handler) const
{
    for (uint32_t i = 0; i < m_Count; ++i)
        if (Data()[i] == handler)
            return true;
    return false;
}

void bxReferrerList::Append(wxEvtHandler* handler)
{
    if (m_Count == m_Capacity) {
        const uint32_t capacity = m_Capacity * 2;
        auto** grown = new wxEvtHandler*[capacity];
        for (uint32_t i = 0; i < m_Count; ++i)
            grown[i] = Data()[i];
        if (m_Capacity > 1)
            delete[] m_Many;
        m_Many = grown;
        m_Capacity = capacity;
    }
    Data()[m_Count++] = handler;
}

bool bxReferrerList::RemoveFirst(const wxEvtHandler* handler)
{
    wxEvtHandler** data = Data();
    for (uint32_t i = 0; i < m_Count; ++i) {
        if (data[i] != handler)
            continue;
        for (uint32_t j = i + 1; j < m_Count; ++j)
            data[j - 1] = data[j];
        --m_Count;
        return true;
    }
    return false;
}

void bxReferrerList::Clear()
{
    if (m_Capacity > 1)
        delete[] m_Many;
    m_One = nullptr;
    m_Count = 0;
    m_Capacity = 1;
}

bxObjectWithReference::~bxObjectWithReference()
{
    // Subclass parts are gone already: only the base delivery takes part.
    DeliverToReferences(bxEVT_OBJECT_DELETED, nullptr, -1, wxString());
    m_References.Clear();
}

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
    if (m_References.empty())
        return;
    // Deliver over a copy, so that referrers may come and go during delivery.
    std::vector<wxEvtHandler*> handlers;
    handlers.reserve(m_References.size());
    for (size_t i = 0; i < m_References.size(); ++i)
        handlers.push_back(m_References[i]);
    wxCommandEvent event = MakeNotification(eventType, clientData, code, text);
    for (wxEvtHandler* handler : handlers)
        handler->ProcessEvent(event);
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
    for (size_t i = 0; i < m_References.size(); ++i)
        m_References[i]->AddPendingEvent(event);
}
