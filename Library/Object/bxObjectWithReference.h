#ifndef BX_OBJECT_WITH_REFERENCE_H
#define BX_OBJECT_WITH_REFERENCE_H

#include <cstdint>
#include <wx/event.h>
#include <wx/string.h>

#include "Library/Object/bxEvents.h"
#include "Library/Object/bxObject.h"

// Registration-ordered list of the handlers that follow an object, in one
// word. Most objects have no referrer or exactly one (the list view that
// shows them): that one is kept in the word itself, and only more need a
// heap block, whose address is kept with the low bit set.
class bxReferrerList
{
public:
    bxReferrerList() = default;
    bxReferrerList(const bxReferrerList&) = delete;
    bxReferrerList& operator=(const bxReferrerList&) = delete;
    ~bxReferrerList() { Clear(); }

    size_t size() const { return IsMany() ? ManyPart()->Count : (m_Word != 0 ? 1 : 0); }
    bool empty() const { return size() == 0; }
    wxEvtHandler* operator[](size_t i) const { return Data()[i]; }
    bool Contains(const wxEvtHandler* handler) const;
    void Append(wxEvtHandler* handler);
    bool RemoveFirst(const wxEvtHandler* handler);
    void Clear();

private:
    // The heap block: this header, then Capacity handlers.
    struct Many {
        uint32_t Count;
        uint32_t Capacity;
        wxEvtHandler** Items() { return reinterpret_cast<wxEvtHandler**>(this + 1); }
    };
    static Many* NewMany(uint32_t capacity);

    bool IsMany() const { return (m_Word & 1) != 0; }
    Many* ManyPart() const { return reinterpret_cast<Many*>(m_Word & ~uintptr_t(1)); }
    wxEvtHandler* const* Data() const { return IsMany() ? ManyPart()->Items() : &m_One; }

    // The one handler, or the tagged address of the heap block.
    union {
        wxEvtHandler* m_One;
        uintptr_t m_Word = 0;
    };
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
