/*
 * Splits addresses with plain text searches: ParseUrl classifies the scheme, and UrlHost, UrlPort
 * and UrlPath each cut their piece from the address, UrlPort and UrlPath through UrlHost.
 * Positions from Find and FindLast count from 1, as the resize and substr calls show.
 */
#include "net/UrlParts.h"

#include <cstdlib>

#include "text/TextPieces.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

bool IsSchemeCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

ParsedUrl ParseUrl(std::string_view address) {
  const std::size_t marker = address.find("://");
  // An address starting with "://" has no scheme and gives None.
  if (marker == std::string_view::npos || marker == 0) return {};
  const Text scheme = ToLowerAscii(address.substr(0, marker));
  for (char c : scheme)
    if (!IsSchemeCharacter(c)) return {};
  ParsedUrl parsed;
  parsed.scheme = scheme == "http"    ? UrlScheme::Http
                  : scheme == "https" ? UrlScheme::Https
                  : scheme == "ftp"   ? UrlScheme::Ftp
                                      : UrlScheme::Other;
  parsed.rest = Text(address.substr(marker + 3));
  return parsed;
}

Text UrlHost(std::string_view address, bool keepPort) {
  Text text = ToLowerAscii(address);
  if (text.empty() || text.back() != '/') text += '/';
  std::string_view marker = "https://";
  if (!ParseUrl(text).IsSecure()) {
    marker = "http://";
    if (!Contains(text, "http://")) text = "http://" + text;
  }
  Text host = TextBetween(text, marker, "/");
  if (!keepPort) {
    long colon = Find(host, ":");
    if (colon > 0) host.resize(static_cast<std::size_t>(colon - 1));
  }
  return host;
}

long UrlPort(std::string_view address) {
  Text host = UrlHost(address, true);
  long colon = FindLast(host, ":");
  // For "a.com:8080" colon is 6, and c_str() + 6 starts at "8080".
  if (colon > 0) return std::strtol(host.c_str() + colon, nullptr, 10);
  return ToLowerAscii(Left(address, 5)) == "https" ? 443 : 80;
}

Text UrlPath(std::string_view address) {
  Text host = UrlHost(address);
  // The host is looked for after the scheme, so that a host such as "t" is
  // not found inside "http".
  long schemeEnd = Find(address, "://");
  long from = schemeEnd > 0 ? schemeEnd + 3 : 1;
  long at = Find(address, host, from, true);
  if (at < 0) return "/";
  long slash = Find(address, "/", at + static_cast<long>(host.size()));
  if (slash < 0) return "/";
  return Text(address.substr(static_cast<std::size_t>(slash - 1)));
}

}  // namespace lumiq
