// Chained listings read from files of any bytes: the reader must never read
// outside a line, every name is 12 characters, no more names come than the
// file has lines, and a named next listing comes from a header line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/file_services.h"
#include "console/keys.h"
#include "platform/term_headless.h"
#include "platform/terminal.h"
#include "tools/reconcile_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        OpenConsole(ConsoleKind::Headless);
        headless::SetHandOver(
            [] { headless::PushKey(std::string(1, static_cast<char>(Key::Enter))); });
        return true;
    }();
    (void)ready;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream("CHAIN.FMS", std::ios::binary | std::ios::trunc) << bytes;

    const ChainedListing chained = ReadChainedListing("CHAIN.FMS");
    if (!chained.opened || chained.error != 0) std::abort();
    if (static_cast<long long>(chained.names.size()) > CountLines("CHAIN.FMS", 4096)) std::abort();
    if (chained.link == ChainLink::Named &&
        (bytes.empty() || bytes[0] != '\\' || chained.nextName.empty()))
        std::abort();

    // The same bytes as one listing line, under both rules.
    ListedName name;
    for (NameRules rules : {NameRules::Plain, NameRules::Chained})
        if (NameOfLine(bytes, rules, name) && ListedNameText(name).size() != ListedNameWidth)
            std::abort();
    std::string next;
    (void)NextChainName(bytes, next);
    return 0;
}
