#pragma once

// Silence for what image decoders say about the files they read: the
// program keeps no log and skips a picture it cannot read without a word.

namespace platform {

// Drops, from now on, the messages that image decoders write while a
// DecodingScope is open on the calling thread, and TIFF's messages at any
// time (libtiff writes them to standard error by itself); other messages go
// on to the handler that was installed before. Call once, before other
// threads run; later calls change nothing.
void silenceDecoderMessages();

// Marks the calling thread as decoding a picture while it lives.
class DecodingScope {
public:
    DecodingScope();
    ~DecodingScope();
    DecodingScope(const DecodingScope &) = delete;
    DecodingScope &operator=(const DecodingScope &) = delete;

private:
    bool m_outer;
};

} // namespace platform
