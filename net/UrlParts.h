#pragma once
// An address split once into its scheme and the rest, from which each caller
// asks its own question (the engine takes http, https and ftp, the desktop
// shell http and https only); and the host, port and path of an address as
// the direct client connects to them.
#include "text/Text.h"

namespace lumiq {

enum class UrlScheme { None, Http, Https, Ftp, Other };

struct ParsedUrl {
  UrlScheme scheme = UrlScheme::None;  // None: no "scheme://" at the start
  Text rest;                           // what follows "://"

  bool IsWeb() const { return scheme == UrlScheme::Http || scheme == UrlScheme::Https; }
  bool IsSecure() const { return scheme == UrlScheme::Https; }
  bool IsFtp() const { return scheme == UrlScheme::Ftp; }
};

// The scheme is matched in any case; the rest is kept as it was written.
ParsedUrl ParseUrl(std::string_view address);

// The host, lower-cased; with `keepPort` any ":port" stays on it.
Text UrlHost(std::string_view address, bool keepPort = false);
// The port after the host's last ":", else 443 for https and 80 otherwise.
long UrlPort(std::string_view address);
// The path with any query, as sent in the request line; "/" when there is none.
Text UrlPath(std::string_view address);

}  // namespace lumiq
