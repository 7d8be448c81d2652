#include "program_windows.h"

#include "collection/mychoice.h"
#include "frm_main.h"
#include "launcher/form1.h"
#include "launcher/qhelp.h"

#include <memory>

namespace slideshow {
namespace {

template <class W> void define()
{
    platform::Forms::define(QString::fromLatin1(W::kName), [] { return std::make_unique<W>(); });
}

} // namespace

void defineWindows()
{
    define<launcher::Form1>();
    define<launcher::Qhelp>();
    define<collection::Mychoice>();
    define<FrmMain>();
}

} // namespace slideshow
