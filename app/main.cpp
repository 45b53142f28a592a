// The program's entry point: the toolkit starts MyApp.
#include "app/MyApp.h"

wxIMPLEMENT_APP(MyApp);
