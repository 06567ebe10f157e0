/*
 * Splits a data root into the server's part and the path on that server, trying the URL protocols
 * first, then the Windows network form, then host:path. Text that fits none of them comes back
 * whole in path, with serverPart empty, and that emptiness is what namesAServer tests. Each split
 * keeps its separators in serverPart, so serverPart + path gives the input again.
 */
#include "restore/plan/ConnectionString.h"

#include "platform/Paths.h"
#include "platform/Text.h"

namespace restore {
namespace {

constexpr std::u16string_view kProtocols[] = {u"inet://", u"inet4://", u"inet6://", u"wnet://",
                                              u"xnet://"};

// host[:port] of a URL form, up to the "/" that starts the path.
ConnectionString parseUrl(std::u16string_view text, size_t afterProtocol, bool hasHost) {
    ConnectionString c;
    if (!hasHost) {
        c.serverPart = std::u16string(text.substr(0, afterProtocol));
        c.path = std::u16string(text.substr(afterProtocol));
        return c;
    }
    size_t hostEnd = afterProtocol;
    if (hostEnd < text.size() && text[hostEnd] == u'[') {
        const size_t close = text.find(u']', hostEnd);
        hostEnd = close == std::u16string_view::npos ? text.size() : close + 1;
    }
    const size_t slash = text.find(u'/', std::min(hostEnd, text.size()));
    // No "/" after the host: no place on that server, so no connection string at all.
    if (slash == std::u16string_view::npos) {
        c.path = std::u16string(text);
        return c;
    }
    const std::u16string_view hostAndPort = text.substr(afterProtocol, slash - afterProtocol);
    const size_t colon = hostAndPort.find(u':', hostEnd - afterProtocol);
    c.host = std::u16string(hostAndPort.substr(0, colon));
    if (colon != std::u16string_view::npos) c.port = std::u16string(hostAndPort.substr(colon + 1));
    c.serverPart = std::u16string(text.substr(0, slash + 1));
    c.path = std::u16string(text.substr(slash + 1));
    return c;
}

}  // namespace

ConnectionString parseConnectionString(std::u16string_view text) {
    for (const std::u16string_view protocol : kProtocols) {
        if (text.size() >= protocol.size() &&
            platform::equalsIgnoringAsciiCase(text.substr(0, protocol.size()), protocol)) {
            return parseUrl(text, protocol.size(), protocol != u"xnet://");
        }
    }
    ConnectionString c;
    // \\host\path: the Windows networking form.
    if (platform::kNetworkPathsNameAHost && text.size() > 2 && text[0] == u'\\' && text[1] == u'\\') {
        // The host must be non-empty and end in a backslash; otherwise the text falls through to
        // the checks below, where its leading backslash leaves an empty host and makes it local.
        const size_t slash = text.find(u'\\', 2);
        if (slash != std::u16string_view::npos && slash > 2) {
            c.host = std::u16string(text.substr(2, slash - 2));
            c.serverPart = std::u16string(text.substr(0, slash + 1));
            c.path = std::u16string(text.substr(slash + 1));
            return c;
        }
    }
    // host:path, host/port:path, [IPv6]:path, [IPv6]/port:path.
    size_t hostEnd = 0;
    if (!text.empty() && text.front() == u'[') {
        const size_t close = text.find(u']');
        if (close == std::u16string_view::npos) {
            c.path = std::u16string(text);
            return c;
        }
        hostEnd = close + 1;
    } else {
        hostEnd = text.find_first_of(u":/\\");
        if (hostEnd == std::u16string_view::npos) hostEnd = text.size();
    }
    const size_t colon = text.find(u':', hostEnd);
    const std::u16string_view host = text.substr(0, hostEnd);
    // In host/3050:/db the host ends at index 4 and the colon stands at 9, so the port is the four
    // characters between them.
    const bool portFollows = hostEnd < text.size() && text[hostEnd] == u'/';
    // A path of this machine: no host, a drive letter, or a colon that does not end host[/port].
    if (host.size() < 2 || colon == std::u16string_view::npos ||
        (colon != hostEnd && !portFollows)) {
        c.path = std::u16string(text);
        return c;
    }
    const std::u16string_view port =
        portFollows ? text.substr(hostEnd + 1, colon - hostEnd - 1) : std::u16string_view();
    // A separator inside the would-be port means an ordinary relative path with a colon further
    // on, such as data/sub/x:y, so it stays local.
    if (portFollows && (port.empty() || port.find_first_of(u"/\\") != std::u16string_view::npos)) {
        c.path = std::u16string(text);
        return c;
    }
    c.host = std::u16string(host);
    c.port = std::u16string(port);
    c.serverPart = std::u16string(text.substr(0, colon + 1));
    c.path = std::u16string(text.substr(colon + 1));
    return c;
}

std::u16string ConnectionString::serviceManager() const {
    // serverPart already ends in its separator, so the service name can follow it directly.
    if (!namesAServer()) return u"service_mgr";
    return serverPart + u"service_mgr";
}

}  // namespace restore
