// The table of the readers of this build.
#include "exporter/readers/BuiltReaders.h"

#include "exporter/readers/InvoiceReader.h"

namespace tessaly::readers {

std::span<const ReaderEntry> BuiltReaders() {
    static const ReaderEntry kReaders[] = {
        {"GetInvoices", &GetInvoices},
    };
    return kReaders;
}

}  // namespace tessaly::readers
