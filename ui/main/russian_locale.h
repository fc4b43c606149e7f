#pragma once

namespace kirlator::ui {

// The program speaks Russian whatever the user's locale: numbers, sizes and dates as
// well as Qt's own texts. Qt's file dialog formats sizes and dates with the system
// locale, not the default one, and Qt reads the system locale from the environment
// (LC_ALL, LC_NUMERIC, LC_TIME, LC_MESSAGES, LANG...) once, at its first use. Called
// first thing in main, before the application object exists, this has Qt read Russian
// there and then puts the environment back as it was, so that the C library, the
// character set and any program started from here keep the user's settings. It also
// makes Russian the default locale.
void UseRussianSystemLocale();

// Qt's own texts (dialog buttons, the file dialog's labels and columns, context menus)
// in Russian, where Qt's translations are installed. Needs the application object;
// the translations stay for the rest of the run.
void InstallRussianQtTexts();

}  // namespace kirlator::ui
