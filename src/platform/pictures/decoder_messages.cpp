#include "decoder_messages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

#ifdef MARLENBY_HAVE_LIBTIFF
#include <tiffio.h>
#endif

namespace platform {

namespace {

thread_local bool t_decoding = false;
QtMessageHandler g_nextHandler = nullptr;

void dropDecoderMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (t_decoding)
        return;
    if (g_nextHandler)
        g_nextHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

void silenceDecoderMessages()
{
    static const bool installed = [] {
        g_nextHandler = qInstallMessageHandler(dropDecoderMessages);
#ifdef MARLENBY_HAVE_LIBTIFF
        // Qt's TIFF plugin leaves libtiff's own handlers in place.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
#endif
        return true;
    }();
    (void)installed;
}

DecodingScope::DecodingScope() : m_outer(t_decoding)
{
    t_decoding = true;
}

DecodingScope::~DecodingScope()
{
    t_decoding = m_outer;
}

} // namespace platform
