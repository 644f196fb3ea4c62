#ifndef BX_OBJECT_WITH_REFERENCE_H
#define BX_OBJECT_WITH_REFERENCE_H

#include <cstdint>
#include <wx/event.h>
#include <wx/string.h>

#include "Library/Object/bxEvents.h"
#include "Library/Object/bxObject.h"

// Registration-ordered list of the handlers that follow an object. Most
// objects have no referrer or exactly one (the list view that shows them),
// so one handler is kept inline and only more need a heap array.
class bxReferrerList
{
public:
    bxReferrerList() = default;
    bxReferrerList(const bxReferrerList&) = delete;
    bxReferrerList& operator=(const bxReferrerList&) = delete;
    ~bxReferrerList() { Clear(); }

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    wxEvtHandler* operator[](size_t i) const { return Data()[i]; }
    bool Contains(const wxEvtHandler* handler) const;
    void Append(wxEvtHandler* handler);
    bool RemoveFirst(const wxEvtHandler* handler);
    void Clear();

private:
    wxEvtHandler* const* Data() const { return m_Capacity > 1 ? m_Many : &m_One; }
    wxEvtHandler** Data() { return m_Capacity > 1 ? m_Many : &m_One; }

    union {
        wxEvtHandler* m_One = nullptr;
        wxEvtHandler** m_Many;
    };
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 1;
};

// A model object that views can follow: registered referrers receive the
// object's notifications as command events.
class bxObjectWithReference : public bxObject
{
public:
    bxObjectWithReference() = default;
    bxObjectWithReference(const bxObjectWithReference&) = delete;
    bxObjectWithReference& operator=(const bxObjectWithReference&) = delete;
    ~bxObjectWithReference() override;

    // Synchronous delivery to every handler registered when the call begins.
    virtual void NotifyReferences(wxEventType eventType, void* clientData, int code, wxString text);
    // Queued delivery through each referrer's pending-event queue.
    virtual void PostToReferences(wxEventType eventType, void* clientData, int code, wxString text);

    void AddReference(wxEvtHandler* handler);
    bool RemoveReference(wxEvtHandler* handler);
    void RemoveAllReferences();
    size_t GetReferenceCount() const { return m_References.size(); }
    bool HasReference(const wxEvtHandler* handler) const { return m_References.Contains(handler); }

protected:
    wxCommandEvent MakeNotification(wxEventType eventType, void* clientData, int code,
                                    const wxString& text);
    void DeliverToReferences(wxEventType eventType, void* clientData, int code, const wxString& text);

private:
    bxReferrerList m_References;

    wxDECLARE_DYNAMIC_CLASS(bxObjectWithReference);
};

#endif
