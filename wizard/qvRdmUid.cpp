/*
 * Strips outer whitespace, prefix and separator in turn, then rebuilds the text only if exactly
 * twelve hex digits remain.
 */
#include "wizard/qvRdmUid.h"

namespace {

bool IsHexDigit(wxUniChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

wxString qvNormalizeRdmUid(const wxString& text)
{
    wxString rest = text;
    rest.Trim(true).Trim(false);
    if (rest.StartsWith("0x") || rest.StartsWith("0X"))
        rest = rest.Mid(2);
    // Needs the prefix gone, since index 4 counts from the first digit.
    if (rest.length() == 13 && (rest[4] == ':' || rest[4] == '-'))
        rest = rest.Left(4) + rest.Mid(5);
    if (rest.length() != 12)
        return wxString();
    // Stray separators end here: "7a:70ffffff0" has twelve characters but fails at ':'.
    for (wxUniChar c : rest)
        if (!IsHexDigit(c))
            return wxString();
    rest.MakeUpper();
    return rest.Left(4) + "-" + rest.Mid(4);
}
