// The settings file is the one input a user may edit by hand. Whatever it
// holds, reading must not crash, and whatever reads back must write back in
// the fixed one-line ASCII form and read again as the same record. The seed
// nested 100,000 deep makes libFuzzer allow inputs that large, so that deep
// nesting stays within the fuzzer's reach.
#include "classes/settings_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QString reason;
    const auto record = kestrune::settings_from_text(text, &reason);
    if (!record)
        return 0;
    (void)kestrune::record_text(*record, "download_directory");
    (void)kestrune::record_flag(*record, "audio_only");
    // What a download worker keeps is a copy; copying is where a deep record
    // would overflow the stack.
    (void)kestrune::settings_in_use(*record);

    const QByteArray written = kestrune::settings_to_text(*record);
    for (const char c : written) {
        if (c < 0x20 || c > 0x7e)
            std::abort(); // the writer must produce pure printable ASCII
    }
    const auto again = kestrune::settings_from_text(written, nullptr);
    if (!again || kestrune::settings_to_text(*again) != written)
        std::abort();
    return 0;
}
