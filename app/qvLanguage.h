#ifndef QV_LANGUAGE_H
#define QV_LANGUAGE_H

// The program's texts in the user's language: the toolkit's translations
// with the program's catalog ("qavlon-riq.mo"), looked for beside the
// program (a build tree), where it is installed and in the system's
// folder, and the toolkit's own texts (stock buttons). Called once, before
// the first window or note is made.
void qvUseUserLanguage();

extern const char* const qvCATALOG_NAME;

#endif
