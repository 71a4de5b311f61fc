// The maker's addresses, kept in one place: the credit line, the About box and the
// read-me all show these.
#pragma once

#include "corvelle_version.h"

#include <string>

constexpr const char* kMakerWebAddress = "www.corvelle.example";
constexpr const char* kMakerSupportMail = "support@corvelle.example";
// The name and version the About box shows and a mail to the maker is about.
constexpr const char* kProductTitle = "Corvelle " CORVELLE_VERSION;

// The link the About box opens for the web address.
std::string web_link();
// "mailto:" the support address, with the product title in double quotes as subject.
// The subject is percent-encoded: some mail programs refuse raw quotes and blanks.
std::string mail_link();
// Every byte but letters, digits and "-._~" as %XX (upper-case hex).
std::string percent_encode(const char* text);
