#ifndef QV_RDM_UID_H
#define QV_RDM_UID_H

#include <wx/string.h>

// The program's form "7A70-FFFFFF00" of an RDM UID written in one of the
// usual notations: "7a70:ffffff00" (as common RDM tools print it), twelve
// digits without separator, any case, a "0x" prefix. Empty when the text is
// no RDM UID in such a notation.
wxString qvNormalizeRdmUid(const wxString& text);

#endif
