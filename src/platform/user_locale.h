// The user's locale for the whole process, but for numbers.
//
// wxGTK keeps GTK from calling setlocale, so without this the process stays in "C" and GTK's own
// choosers (files, folders, fonts) speak English to a Chinese user. Numbers stay in "C", so that
// every file and request is written the same under any locale: the C library's and wxWidgets'
// number formatting (printf, strtod, wxString::Format("%f")) reads LC_NUMERIC, and the report's
// library writes its cells and widths with printf.
#pragma once

namespace platform {

// Takes the locale that the environment names (LC_ALL, LC_*, LANG), with LC_NUMERIC "C"; a locale
// the system lacks, or one whose characters are not UTF-8, leaves every category in "C". Call in main before any other thread starts and
// before the toolkit: setlocale is not safe beside threads that use the locale, and GTK reads
// the language once, at its start.
void take_user_locale();

// The few texts that wxWidgets itself puts on the dialogs it builds over GTK's (the font
// chooser's title) in the user's language, where the system has wxWidgets' translations. Call
// once the application object exists: the translations are found through it.
void use_toolkit_translations();

}  // namespace platform
