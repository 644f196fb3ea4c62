#ifndef QV_TEXT_H
#define QV_TEXT_H

#include <libintl.h>
#include <string>

// Texts shown to people that are made without the toolkit (reports,
// labels, the command-line tools' messages), in the user's language: the
// program's gettext catalog "qavlon-riq". Without a bound catalog (or in
// English) each text is itself.
#define QV_(text) dgettext("qavlon-riq", text)
// Marks a text for the catalog that is kept as it is and translated where shown.
#define QV_NOOP(text) text
#define QV_PLURAL(one, many, count) dngettext("qavlon-riq", one, many, static_cast<unsigned long>(count))

// Binds the catalog's folder: locale/ beside the program (a build tree),
// else ../share/locale from it (an installed tree), else the system's.
// A command-line tool calls it first, with setlocale(LC_ALL, "") done.
void qvBindTextCatalog();

// Whether dates and times are shown as the user's locale writes them; under
// the C or POSIX locale (C.UTF-8 included) they stay ISO.
bool qvTimesFollowLocale();
// A note's ISO date ("2026-12-31") or time ("03:08:28") as the C library's
// time locale writes it ("31.12.2026"); unchanged when times do not follow
// the locale, or when it is not such a text.
std::string qvLocalDate(const std::string& isoDate);
std::string qvLocalTime(const std::string& isoTime);

#endif
