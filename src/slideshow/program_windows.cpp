#include "program_windows.h"

#include "collection/mychoice.h"
#include "frm_main.h"
#include "launcher/form1.h"
#include "launcher/qhelp.h"

namespace slideshow {

void defineWindows()
{
    platform::defineForm<launcher::Form1>();
    platform::defineForm<launcher::Qhelp>();
    platform::defineForm<collection::Mychoice>();
    platform::defineForm<FrmMain>();
}

} // namespace slideshow
