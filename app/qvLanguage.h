#ifndef QV_LANGUAGE_H
#define QV_LANGUAGE_H

// The program's texts in the user's language: the toolkit's translations
// with the program's catalog ("qavlon-riq.mo"), looked for beside the
// program (a build tree), where it is installed and in the system's
// folder, and the toolkit's own texts (stock buttons). Called once, before
// the first window or note is made.
void qvUseUserLanguage();

extern const char* const qvCATALOG_NAME;

class bxProperty;
class wxString;
// Whether shown dates follow a locale the user chose (not the plain C or
// POSIX one, under which they stay ISO, as the log has them).
bool qvDatesFollowLocale();
// A cell as the user reads it: a note's date or time, or a fixture's first
// or last note, as the user's locale writes it (when dates follow one), a
// fixture's fault state in the user's language; any other cell as it is.
wxString qvShownCell(const bxProperty& property, const wxString& text);

#endif
