#pragma once

#include <string>
#include <string_view>

namespace restore {

// A Firebird connection string as the logical data root holds it: the server's part (protocol,
// host, port) and the path as that server names it. Every form Firebird takes for a host:
// host:path, host/port:path, [IPv6]:path, inet://host[:port]/path (and inet4, inet6, wnet),
// xnet://path, and \\host\path on Windows. A one-letter prefix before the colon is a Windows
// drive, and anything else is a path of this machine (no server).
struct ConnectionString {
    std::u16string serverPart;  // everything before the path, separators included; empty: local
    std::u16string host;        // as written, IPv6 brackets included; empty for xnet and local
    std::u16string port;        // port or service name, empty when none
    std::u16string path;        // the server's own name of the place

    bool namesAServer() const { return !serverPart.empty(); }
    // The connection string again, exactly as it was parsed.
    std::u16string text() const { return serverPart + path; }
    // The same server's service manager ("localhost:service_mgr", "host/3050:service_mgr",
    // "inet://host:3050/service_mgr").
    std::u16string serviceManager() const;
};

ConnectionString parseConnectionString(std::u16string_view text);

}  // namespace restore
