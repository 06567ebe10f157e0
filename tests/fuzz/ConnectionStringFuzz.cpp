// Any logical data root: the parts put together give the string back, a server's part ends where
// its path begins, and the service manager is named on the same server.
#include "FuzzSupport.h"
#include "restore/plan/ConnectionString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = utf16From(data, size);
    const restore::ConnectionString c = restore::parseConnectionString(text);
    FUZZ_CHECK(c.text() == text);
    if (c.namesAServer()) {
        FUZZ_CHECK(c.serverPart.find(c.host) != std::u16string::npos);
        FUZZ_CHECK(c.serviceManager() == c.serverPart + u"service_mgr");
        // Parsed again, the service manager's name stays on the same server.
        const restore::ConnectionString service = restore::parseConnectionString(c.serviceManager());
        FUZZ_CHECK(service.serverPart == c.serverPart);
        FUZZ_CHECK(service.path == u"service_mgr");
    } else {
        FUZZ_CHECK(c.host.empty() && c.port.empty() && c.path == text);
    }
    return 0;
}
