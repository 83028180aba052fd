// The shared identifiers compile next to <windows.h> and keep its values.
#include <windows.h>

#include "resource_ids.h"

static_assert(IDOK == 1 && IDCANCEL == 2 && IDYES == 6 && IDNO == 7);
static_assert(WM_JOB_PROGRESS == 1033 && WM_JOB_STARTED == 1034 && WM_JOB_ENDED == 1035 &&
              WM_JOB_FINISHED == 1036);
