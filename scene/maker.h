// The maker's addresses, kept in one place: the credit line, the About box and the
// read-me all show these.
#pragma once

constexpr const char* kMakerWebAddress = "www.corvelle.example";
constexpr const char* kMakerSupportMail = "support@corvelle.example";
